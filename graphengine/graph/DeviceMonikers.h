// The monikers of one device category of the system device enumerator, with
// the names each one carries.
#pragma once

#include <functional>
#include <string>

#include "platform/dshow/interfaces.h"

// The moniker, its display name and its "FriendlyName"; named is false when
// one of the two could not be read (that name is then empty). The visitor
// returns false to stop the walk.
using DeviceMonikerVisitor =
    std::function<bool(IMoniker* moniker, const std::string& displayName, const std::string& friendlyName, bool named)>;

// False when the enumerator cannot be created or the category lists nothing.
bool ForEachDeviceMoniker(const GUID& category, DWORD context, const DeviceMonikerVisitor& visit);

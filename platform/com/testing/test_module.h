// The class the test module serves.
#pragma once

#include "platform/com/guid.h"

inline constexpr CLSID CLSID_LyraTestObject = com::MakeGuid("6C2B14E0-51A7-4C43-9F55-2B3D0E9A7C11");

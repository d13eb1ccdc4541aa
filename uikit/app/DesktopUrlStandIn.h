// Stand-in for the desktop's URL opener until the platform library that owns
// it is in the tree: same name and behaviour (http and https only, the
// opener program started with an argument vector, overridable through
// LYRA_URL_OPENER). Drop this file and include the platform's header then.
#pragma once

#include <string>

namespace desktop {

bool OpenUrl(const std::string& url);

}  // namespace desktop

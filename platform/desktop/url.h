// Opening a web address in the user's browser: the desktop's opener
// (xdg-open, or the program LYRA_URL_OPENER names) is started with the
// address as its one argument, through an argument vector and never a shell,
// so no character of the address is interpreted. Only http:// and https://
// addresses with a host and without control characters are opened; anything
// else (file:, a script scheme, an option-like text) is refused. The opener is
// not waited for; its exit is collected in the background.
#pragma once

#include <string>

namespace desktop {

// Whether the address is one OpenUrl would open.
bool IsOpenableUrl(const std::string& url);

// True when the opener was started.
bool OpenUrl(const std::string& url);

}  // namespace desktop

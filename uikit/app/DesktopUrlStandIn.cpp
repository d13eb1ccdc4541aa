/*
 * Checks a web address by its prefix, ignoring case, and starts an opener program on it.
 */
#include "uikit/app/DesktopUrlStandIn.h"

#include <cstdlib>
#include <strings.h>

#include "platform/win32/process.h"

namespace desktop {

bool OpenUrl(const std::string& url) {
  const bool web = strncasecmp(url.c_str(), "http://", 7) == 0 || strncasecmp(url.c_str(), "https://", 8) == 0;
  if (!web || url.find_first_of("\r\n") != std::string::npos) return false;
  const char* opener = std::getenv("LYRA_URL_OPENER");
  const std::string program = opener != nullptr && *opener != '\0' ? opener : "xdg-open";
  const int pid = win32::StartProcess({program, url}, {.searchPath = true, .silent = true});
  win32::ForgetProcess(pid);
  // True means that the opener was started, not that the page was shown.
  return pid > 0;
}

}  // namespace desktop

/*
 * Checks the address first, then starts the opener from the search path and gives up the process
 * id without waiting for it.
 */
#include "platform/desktop/url.h"

#include <cstdlib>
#include <strings.h>

#include "platform/win32/process.h"

namespace desktop {

bool IsOpenableUrl(const std::string& url) {
  size_t rest = 0;
  if (url.size() > 7 && ::strncasecmp(url.c_str(), "http://", 7) == 0)
    rest = 7;
  else if (url.size() > 8 && ::strncasecmp(url.c_str(), "https://", 8) == 0)
    rest = 8;
  else
    return false;
  if (url[rest] == '/') return false;  // no host
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

bool OpenUrl(const std::string& url) {
  if (!IsOpenableUrl(url)) return false;
  const char* program = std::getenv("LYRA_URL_OPENER");
  std::string opener = program && *program ? program : "xdg-open";
  win32::ProcessOptions options;
  options.searchPath = true;
  int pid = win32::StartProcess({opener, url}, options);
  if (pid < 0) return false;
  win32::ForgetProcess(pid);
  return true;
}

}  // namespace desktop

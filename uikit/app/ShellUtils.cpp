/*
 * Decides how a text is to be opened and starts the matching process. Open takes the enclosing
 * quotes off and asks GetScheme: http and https go to the URL opener, other schemes fail, and the
 * rest reaches OpenLocal as a path. The version with parameters runs programs directly and falls
 * back to these routes for addresses and documents. For programs and local files, true tells that
 * a process started, not that it did its work.
 */
#include "uikit/app/ShellUtils.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

#include "platform/win32/process.h"
#include "platform/desktop/url.h"

namespace {

std::string Unquoted(const char* text) {
  std::string s(text);
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  return s;
}

bool Start(const std::vector<std::string>& argv, bool show) {
  // argv must hold at least the program. A name without a slash is looked for in the search path;
  // one with a slash is used as the path itself.
  const int pid = win32::StartProcess(argv, {.searchPath = argv[0].find('/') == std::string::npos, .silent = !show});
  win32::ForgetProcess(pid);
  return pid > 0;
}

bool OpenLocal(const std::string& path) {
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
  const char* opener = std::getenv("LYRA_URL_OPENER");
  // A relative name that starts with a dash would read as an option.
  const std::string argument = path.front() == '-' ? "./" + path : path;
  return Start({opener != nullptr && *opener != '\0' ? opener : "xdg-open", argument}, false);
}

}  // namespace

std::string UShellUtils::GetScheme(const char* text) {
  if (text == nullptr || !std::isalpha(static_cast<unsigned char>(text[0]))) return std::string();
  size_t n = 1;
  while (std::isalnum(static_cast<unsigned char>(text[n])) || text[n] == '+' || text[n] == '-' || text[n] == '.') ++n;
  // One letter before the colon is a drive, not a scheme.
  if (text[n] != ':' || n < 2) return std::string();
  std::string scheme(text, n);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme;
}

bool UShellUtils::Open(const char* pathOrAddress) {
  if (pathOrAddress == nullptr) return false;
  const std::string target = Unquoted(pathOrAddress);
  const std::string scheme = GetScheme(target.c_str());
  if (!scheme.empty()) return (scheme == "http" || scheme == "https") && desktop::OpenUrl(target);
  return OpenLocal(target);
}

bool UShellUtils::Open(const char* file, const char* parameters, bool show) {
  if (file == nullptr) return false;
  const std::string program = Unquoted(file);
  std::vector<std::string> argv = SplitParameters(parameters);
  if (program.empty()) return false;
  if (!GetScheme(program.c_str()).empty()) return argv.empty() && Open(file);
  // A bare name skips this file check and is left to the search path, so a document opens here
  // only when its path has a slash.
  if (program.find('/') != std::string::npos) {
    struct stat st;
    const bool isProgram =
        ::stat(program.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(program.c_str(), X_OK) == 0;
    // A document or folder opens, but takes no parameters.
    if (!isProgram) return argv.empty() && OpenLocal(program);
  }
  argv.insert(argv.begin(), program);
  return Start(argv, show);
}

std::vector<std::string> UShellUtils::SplitParameters(const char* parameters) {
  std::vector<std::string> args;
  if (parameters == nullptr) return args;
  const char* p = parameters;
  for (;;) {
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    if (*p == '\0') break;
    std::string arg;
    bool quoted = false;
    for (; *p != '\0'; ++p) {
      if (!quoted && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) break;
      if (*p == '\\') {
        size_t n = 0;
        while (p[n] == '\\') ++n;
        if (p[n] == '"') {
          // Three backslashes and a quote add one backslash and a literal quote; two add one
          // backslash and leave the quote to open or close a group.
          arg.append(n / 2, '\\');
          p += n;
          if (n % 2 == 1) {
            arg += '"';
            continue;
          }
          --p;  // the quote is handled on the next round
          continue;
        }
        arg.append(n, '\\');
        // Stops on the last backslash of the run, since the loop's own step moves past it.
        p += n - 1;
        continue;
      }
      if (*p == '"') {
        if (quoted && p[1] == '"') {
          arg += '"';
          ++p;
        } else {
          quoted = !quoted;
        }
        continue;
      }
      arg += *p;
    }
    // Added even when empty, so a lone pair of quotes yields one empty argument.
    args.push_back(arg);
  }
  return args;
}

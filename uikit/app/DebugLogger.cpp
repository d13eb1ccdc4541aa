#include "uikit/app/DebugLogger.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "winkit/DirectoryUtils.h"
#include "winkit/IniProfile.h"
#include "winkit/Registry.h"

CDebugLogger* CDebugLogger::sLogger = nullptr;

namespace {

// The log holds what the program did: only its user may read it. Creates
// the file (and its folder) when missing and takes every other user's
// access away from an existing one.
bool PrepareLogFile(const CString& path) {
  if (!UDirectoryUtils::EstablishPath(path)) return false;
  int fd = ::open(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, 0600) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

CString CDebugLogger::GetLogPath() { return CString(UDirectoryUtils::GetUserAppDataDirectory()) + kLogFileName; }

CDebugLogger::CDebugLogger() {
  CRegistry enable(kSection, kEnableValue, nullptr);
  if (enable.GetValue(0) == 1) {
    CString path = GetLogPath();
    if (PrepareLogFile(path)) {
      mLogFile = new CIniProfile;
      mLogFile->SetIniFile(path);
    }
  }
  if (!sLogger) sLogger = this;
}

CDebugLogger::~CDebugLogger() {
  LogText("End Log");
  delete mLogFile;
  mLogFile = nullptr;
  if (sLogger == this) sLogger = nullptr;
}

void CDebugLogger::LogText(const char* text) {
  if (!mLogFile) return;
  ++mLine;
  // One line per entry: line breaks in a text must not make entries of their own.
  std::string line(text ? text : "");
  for (char& c : line)
    if (c == '\r' || c == '\n') c = ' ';
  CRegistry(kSection, mLine, mLogFile).SetTextValue(line.c_str());
}

void CDebugLogger::Log(const char* text) {
  if (sLogger) sLogger->LogText(text);
}

// Numbered text lines in "log.ini" of the per-user data folder, written while
// the registry switch (section "Debug", value "Enable") is 1 at start-up.
// Any code logs through the static Log without holding the logger.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win32/types.h"

class CIniProfile;

class CDebugLogger {
 public:
  CDebugLogger();
  // Logs "End Log".
  virtual ~CDebugLogger();
  CDebugLogger(const CDebugLogger&) = delete;
  CDebugLogger& operator=(const CDebugLogger&) = delete;

  // The next line; nothing when logging is off.
  void LogText(const char* text);
  // LogText on the registered logger; nothing when there is none.
  static void Log(const char* text);

  bool IsEnabled() const { return mLogFile != nullptr; }
  // The log file's path.
  static CString GetLogPath();

  static constexpr const char* kSection = "Debug";
  static constexpr const char* kEnableValue = "Enable";
  static constexpr const char* kLogFileName = "log.ini";

 private:
  CIniProfile* mLogFile = nullptr;
  LONG mLine = 0;
  static CDebugLogger* sLogger;
};

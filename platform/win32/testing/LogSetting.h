// LYRA_LOG for the length of a test: Set switches the suite's log as the
// text asks (null: unset) and has it read again; the object puts back what
// was set before when it goes. Header-only, usable from any test program that
// links win32.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/win32/log.h"

namespace win32::testing {

class LogSetting {
 public:
  explicit LogSetting(const char* value = nullptr) {
    if (const char* before = std::getenv("LYRA_LOG")) mBefore = before;
    Set(value);
  }
  ~LogSetting() { Set(mBefore ? mBefore->c_str() : nullptr); }
  LogSetting(const LogSetting&) = delete;
  LogSetting& operator=(const LogSetting&) = delete;

  static void Set(const char* value) {
    if (value)
      ::setenv("LYRA_LOG", value, 1);
    else
      ::unsetenv("LYRA_LOG");
    ReloadLogSettings();
  }

 private:
  std::optional<std::string> mBefore;
};

}  // namespace win32::testing

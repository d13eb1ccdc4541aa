// The debug logger: numbered lines in the per-user "log.ini" while the
// registry switch is exactly 1, readable by its user only.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "storage_test_support.h"
#include "uikit/app/DebugLogger.h"
#include "winkit/IniProfile.h"
#include "winkit/Registry.h"

namespace {

class DebugLogger : public storage_test::TempHome {
 protected:
  static void Enable(ULONG value) { CRegistry(CDebugLogger::kSection, CDebugLogger::kEnableValue).SetValue(value); }
  static std::string Line(int n) {
    return CIniProfile::ReallyRead(CDebugLogger::GetLogPath(), CDebugLogger::kSection, std::to_string(n).c_str(),
                                   "<none>");
  }
};

}  // namespace

TEST_F(DebugLogger, LogsNumberedLinesAndEndsTheRun) {
  Enable(1);
  CDebugLogger::Log("before any logger");  // nothing
  {
    CDebugLogger logger;
    EXPECT_TRUE(logger.IsEnabled());
    CDebugLogger::Log("first");
    CDebugLogger::Log("second\r\nline");
  }
  CDebugLogger::Log("after");  // nothing
  EXPECT_EQ(Line(1), "first");
  EXPECT_EQ(Line(2), "second  line");
  EXPECT_EQ(Line(3), "End Log");
  EXPECT_EQ(Line(4), "<none>");

  std::string path = CDebugLogger::GetLogPath().c_str();
  EXPECT_NE(path.find(std::string(mRoot) + "/home/"), std::string::npos);  // the user's data folder
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A later run overwrites from line 1; longer earlier runs leave their tail.
  { CDebugLogger logger; }
  EXPECT_EQ(Line(1), "End Log");
  EXPECT_EQ(Line(2), "second  line");
}

TEST_F(DebugLogger, OnlyOneTurnsLoggingOn) {
  for (ULONG value : {0u, 2u}) {
    Enable(value);
    CDebugLogger logger;
    EXPECT_FALSE(logger.IsEnabled());
    CDebugLogger::Log("text");
  }
  {
    CDebugLogger missing;  // no value at all counts as off
    EXPECT_FALSE(missing.IsEnabled());
  }
  EXPECT_FALSE(storage_test::Exists(CDebugLogger::GetLogPath().c_str()));
}

TEST_F(DebugLogger, ASecondLoggerDoesNotReplaceTheFirst) {
  Enable(1);
  CDebugLogger first;
  {
    CDebugLogger second;
    CDebugLogger::Log("to the first");
  }
  CDebugLogger::Log("still the first");
  EXPECT_EQ(Line(1), "End Log");  // the second logger's own end
  // The first logger numbers its own lines.
  CDebugLogger::Log("third of first");
  EXPECT_EQ(Line(3), "third of first");
}

// The suite's log: off by default, switched on by LYRA_LOG by domain or by
// name, each line headed by its domain and what it is about.
#include "platform/win32/log.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/testing/LogSetting.h"

namespace {

struct LogTest : ::testing::Test {
  void Switch(const char* value) { mSetting.Set(value); }
  win32::testing::LogSetting mSetting;

  // Runs the write inside gtest's stderr capture and returns only what was written there. A
  // switched-off category shows as an empty string.
  template <typename Write>
  static std::string Captured(Write write) {
    ::testing::internal::CaptureStderr();
    write();
    return ::testing::internal::GetCapturedStderr();
  }
};

TEST_F(LogTest, ADomainOrANameSwitchesACategoryOnAndEachLineSaysWhatItIsAbout) {
  const win32::LogCategory decision("decision");
  const win32::LogCategory filter("dshow", "Left Channel", nullptr);
  struct {
    const char* setting;
    // Empty means the category must stay silent. The rows show that a list ignores blanks around
    // its commas, that Left* matches Left Channel while plain Left does not, and that decisions
    // does not match decision.
    std::string decisionLine, filterLine;
  } cases[] = {
      {nullptr, "", ""},
      {"", "", ""},
      {"all", "[decision iPod] song.mp3: copy\n", "[dshow Left Channel] paused\n"},
      {"decision", "[decision iPod] song.mp3: copy\n", ""},
      {" sync , decision ", "[decision iPod] song.mp3: copy\n", ""},
      {"dshow", "", "[dshow Left Channel] paused\n"},
      {"Left*", "", "[dshow Left Channel] paused\n"},
      {"Left", "", ""},
      {"decisions,output", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "(unset)");
    // A category made before the setting changed reads it again.
    Switch(c.setting);
    EXPECT_EQ(Captured([&] { decision.LogAbout("iPod", "%s: %s", "song.mp3", "copy"); }), c.decisionLine);
    EXPECT_EQ(Captured([&] { filter.Log("paused"); }), c.filterLine);
  }
  Switch("decision");
  // An empty subject leaves no gap after the domain.
  EXPECT_EQ(Captured([&] { decision.LogAbout("", "ended"); }), "[decision] ended\n");
}

TEST_F(LogTest, ARenamedCategoryAnswersToBothNamesAndNamesItsInstance) {
  int owner = 0;
  win32::LogCategory log("dshow", "Counting In Place", &owner);
  log.Rename("Right Channel");
  for (const char* setting : {"Right Channel", "Counting In Place"}) {
    SCOPED_TRACE(setting);
    Switch(setting);
    const std::string line = Captured([&] { log.Log("running"); });
    // The owner pointer adds a number that differs from run to run, so only the text before and
    // after it is compared; rfind from position 0 tests for a prefix.
    EXPECT_EQ(line.rfind("[dshow Right Channel 0x", 0), 0u) << line;
    EXPECT_NE(line.find("] running\n"), std::string::npos) << line;
  }
  Switch("Left Channel");
  EXPECT_EQ(Captured([&] { log.Log("running"); }), "");
  // An empty name takes the rename back, so Name returns the constructor's text again.
  log.Rename("");
  EXPECT_EQ(log.Name(), "Counting In Place");
}

}  // namespace

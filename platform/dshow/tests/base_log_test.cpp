// Diagnostics: a category per filter instance, off by default, switched on by
// LYRA_LOG; precondition checks log and give their code.
#include <gtest/gtest.h>

#include "platform/dshow/tests/test_filters.h"
#include "platform/win32/testing/LogSetting.h"

using namespace dshow::tests;

namespace {

// Applies a log setting, makes a filter call that fails its precondition, and compares what
// reaches stderr with what the setting should let through. The tests set the value before they
// construct the filter, and begin capturing just before the failing call, so output from
// construction or naming is not compared. The parameterized suite repeats one call under several
// settings.
struct LogFixture : ::testing::Test {
  void Switch(const char* value) { mSetting.Set(value); }
  win32::testing::LogSetting mSetting;
};

TEST_F(LogFixture, OffByDefault) {
  Switch(nullptr);
  HRESULT hr = S_OK;
  auto filter = Hold(new CountingInPlace(false, &hr));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(filter->EnumPins(nullptr), E_POINTER);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

struct LogCase {
  // May hold several names separated by commas, and a name may end in a wildcard: "Right Channel,
  // Left*" switches on "Left Channel" through its second entry.
  const char* setting;
  bool on;
};

class LogSettings : public LogFixture, public ::testing::WithParamInterface<LogCase> {};

TEST_P(LogSettings, LinesNameTheInstance) {
  Switch(GetParam().setting);
  HRESULT hr = S_OK;
  auto filter = Hold(new CountingInPlace(false, &hr));
  // A null graph is enough here: the call is made for the name, which the settings are matched
  // against and the line prefix repeats.
  filter->JoinFilterGraph(nullptr, u"Left Channel");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(filter->EnumPins(nullptr), E_POINTER);
  std::string text = ::testing::internal::GetCapturedStderr();
  if (!GetParam().on) {
    EXPECT_EQ(text, "") << GetParam().setting;
    return;
  }
  // The match stops at 0x because the digits after it are not fixed.
  EXPECT_NE(text.find("[dshow Left Channel 0x"), std::string::npos) << text;
  EXPECT_NE(text.find("EnumPins: null pins, giving E_POINTER"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Values, LogSettings,
                         ::testing::Values(LogCase{"all", true}, LogCase{"Left Channel", true},
                                           LogCase{"Right Channel, Left*", true},
                                           LogCase{"Counting In Place", true},  // the class's own name
                                           LogCase{"Right Channel", false}, LogCase{"", false}),
                         [](const auto& info) { return std::to_string(info.index); });

}  // namespace

// What the engine does at start and while a conversion runs: registration of
// the system's own modules with the registration tool, the runtime's version
// check, the stall rules of the graph monitor on a manual clock, and the
// MPEG dual-mono rule of the decoder control.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "graphengine/graph/CaptureFilters.h"
#include "graphengine/graph/DirectShowGraph.h"
#include "graphengine/graph/DirectShowUtils.h"
#include "graphengine/graph/FilterRegistration.h"
#include "graphengine/graph/GraphMonitor.h"
#include "graphengine/graph/GraphPrompts.h"
#include "graphengine/system/EngineSettings.h"
#include "platform/com/module.h"
#include "platform/com/testing/test_module.h"
#include "platform/dshow/runtime.h"
#include "platform/win32/testing/TempHome.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/ticks.h"

namespace {

namespace fs = std::filesystem;

class Startup : public ::testing::Test {
 protected:
  // The manual clock belongs to the process, not to the fixture. It is switched off here rather
  // than at the end of a test body, so that a failed assertion cannot leave later tests with a
  // clock that nobody advances.
  void TearDown() override { win32::SetManualTickCount(false); }
  win32::testing::TempHome home;
};

TEST_F(Startup, OnlyTheListedModulesAreRegisteredAndEveryFailureIsReported) {
  fs::path folder = home.Path("commonfiles/Ombrelle");
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms::owner_all);
  fs::copy_file(LYRA_TEST_MODULE, folder / "mediafilters.so");
  fs::copy_file(LYRA_TEST_BARE_MODULE, folder / "exportfilters.so");
  // A second copy of the registering module. It would register the same class under its own path,
  // so the path looked up further down shows which file was run.
  fs::copy_file(LYRA_TEST_MODULE, folder / "dropped.so");  // lies in the folder, not on the list

  // One name for each outcome: a module that registers, one that does not, and one that is not on
  // the disk. That gives one registration and two failures, in list order.
  StFilterRegistration registration(folder.string(), {"mediafilters.so", "exportfilters.so", "missing.so"},
                                    LYRA_REGSVR);
  EXPECT_EQ(registration.GetRegisteredCount(), 1);
  EXPECT_EQ(com::RegisteredModulePath(CLSID_LyraTestObject), (folder / "mediafilters.so").string());
  ASSERT_EQ(registration.GetFailures().size(), 2u);
  EXPECT_NE(registration.GetFailures()[0].find("exportfilters.so: the module was refused or has no registration"),
            std::string::npos)
      << registration.GetFailures()[0];
  EXPECT_NE(registration.GetFailures()[1].find("missing.so: the module is missing"), std::string::npos);

  // The start-up form reads the fixed list from the same folder.
  EXPECT_EQ(StFilterRegistration::GetModuleNames(), (std::vector<std::string>{"mediafilters.so", "exportfilters.so"}));
  com::UnregisterModuleClass(CLSID_LyraTestObject);
  StFilterRegistration atStart;
  EXPECT_EQ(atStart.GetRegisteredCount() + int(atStart.GetFailures().size()), 2);
  EXPECT_EQ(com::RegisteredModulePath(CLSID_LyraTestObject) == (folder / "dropped.so").string(), false)
      << "a file that is not ours is never run";

  // A module registered as it is needs no tool; one that is not says the tool is missing.
  StFilterRegistration noTool(folder.string(), {"mediafilters.so", "exportfilters.so"}, home.Path("no-such-tool"));
  // With no tool to run, this one can only be the class that `atStart` left registered for
  // mediafilters.so, so this step depends on the one before it. exportfilters.so has no
  // registration to find and becomes the single failure.
  EXPECT_EQ(noTool.GetRegisteredCount(), 1);
  ASSERT_EQ(noTool.GetFailures().size(), 1u);
  EXPECT_NE(noTool.GetFailures()[0].find("the registration tool is missing"), std::string::npos);
}

struct Messages : IGraphPrompter {
  bool PromptError(const char*, const char*) override { return false; }
  void PromptMessage(const char* text) override { shown.push_back(text); }
  std::vector<std::string> shown;
};

TEST_F(Startup, TheVersionCheckReportsTheRuntimeThisMachineHas) {
  Messages messages;
  CGraphPrompts::SetPrompter(&messages);
  ASSERT_TRUE(dshow::LinkRuntime());
  EXPECT_EQ(UDirectShowUtils::GetDXVersion(), 0x801u) << "the graph manager and the device enumerator are here";
  EXPECT_EQ(UDirectShowUtils::GetWMFVersion(), 0x900u);
  EXPECT_TRUE(UDirectShowInterface::CheckValidVersion(true));
  EXPECT_TRUE(messages.shown.empty()) << "nothing to warn of";
  CGraphPrompts::SetPrompter(nullptr);
}

TEST_F(Startup, TheMonitorReportsAStallOnlyAfterItsTimeOut) {
  // Starts 65536 ms before the 32-bit counter wraps. The steps below add 29000, 1500 and 30000,
  // 60500 in all, so the wrap falls within the 40000 ms step.
  win32::SetManualTickCount(true, 0xFFFF0000u);  // across the counter's wrap
  CGraphMonitor monitor;
  EXPECT_TRUE(monitor.SetPosition(5.0)) << "the first position starts the clock";
  win32::AdvanceTickCount(29000);
  EXPECT_TRUE(monitor.SetPosition(5.0));
  win32::AdvanceTickCount(1500);
  EXPECT_FALSE(monitor.SetPosition(5.0)) << "30.5 s without a change";
  EXPECT_TRUE(monitor.SetPosition(5.5)) << "a change restarts the clock";
  win32::AdvanceTickCount(30000);
  EXPECT_TRUE(monitor.SetPosition(5.5)) << "exactly the time-out is not yet a stall";

  // The position has already stood for 30000 ms, and 40000 more would be a stall. The clock
  // restarts not at this call but at the next position, so the 40000 ms do not count and 30001
  // more are needed.
  monitor.SetDuration(60);
  win32::AdvanceTickCount(40000);
  EXPECT_TRUE(monitor.SetPosition(5.5)) << "a new duration restarts the clock at the next position";
  win32::AdvanceTickCount(30001);
  EXPECT_FALSE(monitor.SetPosition(5.5));

  monitor.Reset();
  // The time-out is given in seconds, the clock in milliseconds: 45000 is past the 30 s used so
  // far but below 60 s, and 45000 + 15001 = 60001 is past both.
  monitor.SetTimeOut(60);
  EXPECT_TRUE(monitor.SetPosition(1.0));
  win32::AdvanceTickCount(45000);
  EXPECT_TRUE(monitor.SetPosition(1.0)) << "the 60 s time-out";
  win32::AdvanceTickCount(15001);
  EXPECT_FALSE(monitor.SetPosition(1.0));
}

struct SeekBar : CDirectShowInterface {
  void ReflectSeeker() override { ++ticks; }
  int ticks = 0;
};

TEST(GraphInterface, TheSeekBarTimerFollowsTheGraphAndItsSeeker) {
  CDirectShowGraph graph;
  SeekBar bar;
  EXPECT_FALSE(bar.IsSeekerEnabled());
  bar.SetGraph(&graph);
  EXPECT_TRUE(bar.IsSeekerEnabled()) << "a graph is attached";
  // The ticks arrive through the message queue, so the loop has to run. Waiting for two shows that
  // the timer repeats; 2000 ms is the limit, far above the 20 ms they need.
  ASSERT_TRUE(win32::RunMessageLoopUntil([&] { return bar.ticks >= 2; }, 2000)) << "ticks every 10 ms";
  graph.Broadcast(kGraphSeekerReleasing, &graph, nullptr);
  EXPECT_FALSE(bar.IsSeekerEnabled());
  graph.Broadcast(kGraphSeekerConnected, &graph, nullptr);
  EXPECT_TRUE(bar.IsSeekerEnabled());
  bar.SetGraph(nullptr);
  EXPECT_FALSE(bar.IsSeekerEnabled());
  // Detaching has to take the bar off the graph's listener list, or a later broadcast would still
  // be sent to it.
  EXPECT_EQ(graph.GetListenerCount(), 0);
}

TEST(FilterControls, DualMonoKeepsBothChannelsUnlessOneIsChosen) {
  // Mode 1 keeps the left channel and mode 2 the right. Choosing neither gives 0, the same as
  // choosing both.
  struct {
    bool left, right;
    ULONG mode;
  } rows[] = {{true, true, 0}, {false, false, 0}, {true, false, 1}, {false, true, 2}};
  for (auto row : rows)
    EXPECT_EQ(CMpegAudioDecoderControl::GetDualMode(row.left, row.right), row.mode) << row.left << row.right;
  CMpegAudioDecoderControl none(nullptr);
  EXPECT_FALSE(none.Configure(true, true)) << "no filter, no interface: nothing happens";
  EXPECT_FALSE(none.Configure()) << "no local settings: nothing happens";
  // Constructing the object is what publishes it in `sSettings`, so the call before this line runs
  // without settings and the one after it with them.
  CLocalSetting settings;
  ASSERT_EQ(CLocalSetting::sSettings, &settings);
  EXPECT_FALSE(none.Configure()) << "settings but no interface: nothing happens";
}

TEST(FilterControls, TheSoundCardBufferSettingLivesInTheCommonSettingsFile) {
  win32::testing::TempHome home;
  EXPECT_FALSE(CAudioCapture2::GetSettingUseSoundCardBuffer()) << "no file: off";
  CAudioCapture2::SetSettingUseSoundCardBuffer(true);
  EXPECT_TRUE(CAudioCapture2::GetSettingUseSoundCardBuffer());
  std::ifstream file(home.Path("common") + "/Ombrelle G5/settings.ini");
  std::string text((std::istreambuf_iterator<char>(file)), {});
  EXPECT_NE(text.find("[Sound Card]"), std::string::npos);
  EXPECT_NE(text.find("Hardware Buffer=1"), std::string::npos);
}

}  // namespace

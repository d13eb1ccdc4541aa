// The graph administrator over a test source: which output sets a build
// makes and the first error text it keeps, NIL, render and decoding sets run
// to their end, a start of what already runs, an error abort that stops the
// graph and reports at once, the owner letting go of the administrator from
// inside each of its notifications, and the stall watch on a manual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphengine/control/DirectShowAdministrator.h"
#include "graphengine/graph/OutputFilters.h"
#include "graphengine/graph/OutputSets.h"
#include "graphengine/testing/graph_sets_support.h"
#include "platform/dshow/runtime.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/ticks.h"

namespace {

using namespace setstest;

// An administrator whose input set is the test source, its pins given to one kind.
class TestAdministrator : public CDirectShowAdministrator2 {
 public:
  // The kind is kept for CreateInputFilters, which runs later, once there is a graph to put the
  // source in.
  explicit TestAdministrator(EOutputType kind) : mKind(kind) {}
  // True says only that the set object exists. A source that cannot be created is noticed after
  // this returns, and the build then fails with the input filters' error text.
  bool CreateInputFilters() override {
    mInputFilters = new TestInputSet(mGraph, kTestSource, mKind);
    return true;
  }
  // Counts the request before making the set, so a build that fails later is counted too.
  bool CreateProcessingOutputFilters() override {
    ++processingSets;
    mProcessingOutputFilters = new CDecodingTestOutputFilters2(mGraph);
    return true;
  }
  // The cast relies on the base having stored a CRenderOutputFilters2, so a failed base call
  // returns before mRenderOutputFilters is used.
  bool CreateRenderOutputFilters() override {
    ++renderSets;
    if (!CDirectShowAdministrator2::CreateRenderOutputFilters()) return false;
    static_cast<CRenderOutputFilters2*>(mRenderOutputFilters)->SetWantsSnapShot(false);
    return true;
  }
  // Replaces the base's prompt with a count, which the tests expect to stay at 0 when a second
  // Play finds the graph running.
  void PromptPlayFailure() override { ++playFailures; }
  int processingSets = 0, renderSets = 0, playFailures = 0;

 private:
  EOutputType mKind;
};

class Administrator : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dshow::LinkRuntime());
    gWorld = World();
    // The filters that can be created. The failed-build test erases entries from this set to make
    // one step of the build fail.
    gWorld.present = {kTestSource, ownfilters::kVideoMixingRenderer9, ownfilters::kDirectSoundRenderer,
                      mediafilters::CLSID_UntimedRenderer};
    RegisterSourceAndRenderers();
    StreamSpec video, audio;
    video.plan.type = Rgb32Type(16, 8, 400000);
    // One picture at four bytes a pixel: 16 * 8 * 4 = 512 bytes.
    video.plan.blockBytes = 16 * 8 * 4;
    video.plan.blockTime = 400000;
    video.plan.blocks = 5;
    audio.plan.blocks = 20;
    // The order matters: later tests reach the sound as gStreams[1]. The 5 picture blocks and 20
    // sound blocks are the sample counts expected at the renderers.
    gStreams = {video, audio};
  }
  void TearDown() override {
    // Repeated here in case the stall test stops at an ASSERT while the manual clock is on.
    win32::SetManualTickCount(false);
    UnregisterSourceAndRenderers();
  }
  // Messages have to be pumped while waiting, or the graph's events would not reach the
  // administrator. False means that 20 seconds passed without the condition.
  static bool RunUntil(const std::function<bool()>& done) { return win32::RunMessageLoopUntil(done, 20000); }
};

TEST_F(Administrator, EachKindOfPinGetsItsSetAndTheGraphRunsToItsEnd) {
  struct Row {
    const char* what;
    EOutputType kind;
  };
  for (const Row& row : {Row{"NIL set", kOutputNil}, Row{"render set with null renderers", kOutputRender},
                         Row{"decoding test set", kOutputProcessing}}) {
    SCOPED_TRACE(row.what);
    TestAdministrator admin(row.kind);
    Owner owner(&admin);
    // Set before Create, the call in which the graph comes into being. Only the render row keeps
    // its clock.
    owner.noClock = row.kind != kOutputRender;
    ASSERT_TRUE(admin.Create()) << admin.GetErrorText().c_str();
    EXPECT_EQ(owner.codes, (std::vector<LONG>{kAdministratorReleased, kAdministratorBuilt}))
        << "a build starts from nothing";
    // Exactly one of these three sets may exist for each row, the one its pins were given to.
    EXPECT_EQ(admin.GetNilOutputFilters() != nullptr, row.kind == kOutputNil);
    EXPECT_EQ(admin.GetRenderOutputFilters() != nullptr, row.kind == kOutputRender);
    EXPECT_EQ(admin.GetProcessingOutputFilters() != nullptr, row.kind == kOutputProcessing);
    EXPECT_EQ(admin.GetStreamingOutputFilters(), nullptr);
    // The NIL set passes through neither of the two counting overrides, so its row expects 0; the
    // other two expect a single call.
    EXPECT_EQ(admin.renderSets + admin.processingSets, row.kind == kOutputNil ? 0 : 1);

    ASSERT_TRUE(admin.Play());
    EXPECT_TRUE(admin.Play()) << "starting what already runs succeeds";
    EXPECT_TRUE(admin.GetErrorText().IsEmpty()) << admin.GetErrorText().c_str();
    EXPECT_EQ(admin.playFailures, 0);
    ASSERT_TRUE(RunUntil([&] { return owner.Count(kAdministratorComplete) > 0; }));
    // The condition is never true, so this pumps for the full 50 ms and gives a second completion
    // the chance to show up before the count is checked.
    win32::RunMessageLoopUntil([] { return false; }, 50);
    EXPECT_EQ(owner.Count(kAdministratorComplete), 1);
    EXPECT_EQ(owner.Count(kAdministratorFailed), 0);
    EXPECT_TRUE(admin.IsStopped()) << "the end stops the graph";
    if (auto* nil = admin.GetNilOutputFilters()) {
      ASSERT_EQ(nil->GetRendererCount(), 2);
      // Only the sum is checked, 5 + 20 = 25, so it does not matter which renderer got the
      // picture. The decoding set below is stricter: renderer 0 must hold the picture and renderer
      // 1 the sound.
      EXPECT_EQ(nil->GetRenderer(0)->GetSampleCount() + nil->GetRenderer(1)->GetSampleCount(), 25u);
    }
    if (auto* set = dynamic_cast<CDecodingTestOutputFilters2*>(admin.GetProcessingOutputFilters())) {
      ASSERT_EQ(set->GetTestRendererCount(), 2);
      EXPECT_EQ(set->GetTestRenderer(0)->GetSampleCount(), 5u);
      EXPECT_EQ(set->GetTestRenderer(1)->GetSampleCount(), 20u);
    }
    owner.codes.clear();
    admin.Release();
    EXPECT_EQ(admin.GetGraph(), nullptr);
    EXPECT_TRUE(admin.IsStopped());
    EXPECT_FALSE(admin.IsPlaying());
    EXPECT_EQ(owner.codes.back(), kAdministratorReleased);
  }
}

TEST_F(Administrator, AFailedBuildKeepsTheFirstTextAndLeavesNothingBuilt) {
  struct Row {
    const char* what;
    bool source, untimed;
    const char* text;
  };
  // The first row fails at the input. In the second the input succeeds, but without the untimed
  // renderer the decoding set has nothing to end its chains with.
  const Row rows[] = {
      {"no source", false, true, "Unable to create input filters."},
      {"a processing set that cannot end its chains", true, false, "Unable to connect to processing agencies."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (!row.source) gWorld.present.erase(kTestSource);
    if (!row.untimed) gWorld.present.erase(mediafilters::CLSID_UntimedRenderer);
    TestAdministrator admin(kOutputProcessing);
    Owner owner(&admin);
    EXPECT_FALSE(admin.Create());
    EXPECT_STREQ(admin.GetErrorText().c_str(), row.text);
    // The first release clears the ground for the build, the second takes down what the failed
    // build had made.
    EXPECT_EQ(owner.codes, (std::vector<LONG>{kAdministratorReleased, kAdministratorReleased}))
        << "released before Create returns";
    EXPECT_EQ(admin.GetGraph(), nullptr);
    EXPECT_EQ(admin.GetInputFilters(), nullptr);
    EXPECT_EQ(admin.renderSets, 0) << "no later set is built";
    EXPECT_FALSE(admin.Play());
    EXPECT_STREQ(admin.GetErrorText().c_str(), row.text) << "the first failure's words stay";
    // Puts back what this row erased, so the next row fails for its own reason only.
    gWorld.present = {kTestSource, ownfilters::kVideoMixingRenderer9, ownfilters::kDirectSoundRenderer,
                      mediafilters::CLSID_UntimedRenderer};
  }

  CDirectShowAdministrator2 empty;
  Owner owner(&empty);
  empty.Release();
  EXPECT_EQ(owner.codes, std::vector<LONG>{kAdministratorReleased}) << "also when nothing was built";
  EXPECT_FALSE(empty.Create()) << "the base has no input set";

  // The code is printed with its lowest byte first: 0x80004005 has the bytes 80 00 40 05, which
  // come out as 05 40 00 80.
  EXPECT_STREQ(CDirectShowAdministrator2::FormatPlayError(HRESULT(0x80004005)).c_str(),
               "Unable to start the task. Error code 05400080.");
  EXPECT_STREQ(CDirectShowAdministrator2::FormatPlayError(S_OK).c_str(),
               "Unable to start the task. Error code 00000000.");
}

TEST_F(Administrator, AnErrorAbortStopsTheGraphAndReportsTheFailureAtOnce) {
  // Only the sound stream fails, at 3 of its 20 blocks, so the graph is already running when the
  // error comes and CreateAndPlay still succeeds.
  gStreams[1].failAt = 3;
  TestAdministrator admin(kOutputNil);
  Owner owner(&admin);
  owner.noClock = true;
  ASSERT_TRUE(admin.CreateAndPlay());
  ASSERT_TRUE(RunUntil([&] { return owner.Count(kAdministratorFailed) > 0; }));
  win32::RunMessageLoopUntil([] { return false; }, 50);
  EXPECT_EQ(owner.Count(kAdministratorFailed), 1);
  EXPECT_EQ(owner.Count(kAdministratorComplete), 0);
  EXPECT_STREQ(admin.GetErrorText().c_str(), "Unknown Error. Task aborted.");
  EXPECT_TRUE(admin.IsStopped());
}

TEST_F(Administrator, TheOwnerMayLetGoOfItFromInsideEachNotification) {
  struct Row {
    const char* what;
    LONG code;
    Owner::Act act;
    int failAt;
  };
  const Row rows[] = {
      {"released at the end", kAdministratorComplete, Owner::kRelease, -1},
      {"deleted at the end", kAdministratorComplete, Owner::kDelete, -1},
      {"deleted outright at the end", kAdministratorComplete, Owner::kPlainDelete, -1},
      {"deleted at the start", kAdministratorStateChanged, Owner::kDelete, -1},
      {"deleted outright at the start", kAdministratorStateChanged, Owner::kPlainDelete, -1},
      {"deleted at an abort", kAdministratorFailed, Owner::kDelete, 3},
      {"deleted outright at an abort", kAdministratorFailed, Owner::kPlainDelete, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    gStreams[1].failAt = row.failAt;
    // On the heap, because in most rows the owner deletes it from inside a notification.
    auto* admin = new TestAdministrator(kOutputNil);
    Owner owner(admin);
    owner.noClock = true;
    ASSERT_TRUE(admin->Create());
    // Armed only after Create, so the notifications of the build cannot set off the action.
    owner.actOn = row.code;
    owner.act = row.act;
    // The result is not checked: in the rows that act at the start, the administrator can be gone
    // by the time the call returns.
    admin->Play();
    // No row starts with kKeep, so seeing it here means that the owner has acted.
    ASSERT_TRUE(RunUntil([&] { return owner.act == Owner::kKeep; }));
    // Messages still queued for an administrator that no longer exists must pass without harm.
    win32::RunMessageLoopUntil([] { return false; }, 50);
    EXPECT_EQ(owner.codes.back(), kAdministratorReleased);
    if (row.act == Owner::kRelease) {
      EXPECT_EQ(admin->GetGraph(), nullptr);
      // A released administrator still belongs to the test, so the owner's pointer is cleared
      // before the delete.
      owner.admin = nullptr;
      delete admin;
    } else {
      EXPECT_EQ(owner.admin, nullptr);
    }
  }
}

TEST_F(Administrator, AGraphWhosePositionStandsStillEndsTheItemAfterItsTimeOut) {
  // The first sample comes late: the position stays at 0 meanwhile.
  gStreams = {gStreams[1]};
  gStreams[0].plan.paceMilliseconds = 1500;
  // Two values show that the time-out set is the one obeyed, not a fixed limit.
  for (DWORD timeOut : {30u, 60u}) {
    SCOPED_TRACE(testing::Message() << timeOut << " s");
    TestAdministrator admin(kOutputNil);
    Owner owner(&admin);
    owner.noClock = true;
    admin.SetStallTimeOut(timeOut);
    ASSERT_TRUE(admin.Create());
    // Switched before Play, so that the watch measures on the manual clock alone from its first
    // look.
    win32::SetManualTickCount(true, 1000);
    ASSERT_TRUE(admin.Play());
    EXPECT_TRUE(admin.WatchProgress());
    // For 30 s this moves the clock 29500 ms, just short of the limit; the next 1000 ms bring it
    // to 30500 ms, just past it. For 60 s the two points are 59500 and 60500 ms.
    win32::AdvanceTickCount(timeOut * 1000 - 500);
    EXPECT_TRUE(admin.WatchProgress()) << "within the time-out";
    EXPECT_EQ(owner.Count(kAdministratorFailed), 0);
    win32::AdvanceTickCount(1000);
    EXPECT_FALSE(admin.WatchProgress()) << "past the time-out";
    EXPECT_EQ(owner.Count(kAdministratorFailed), 1);
    EXPECT_TRUE(admin.IsStopped());
    EXPECT_STREQ(admin.GetErrorText().c_str(), "The task stalled. Task aborted.");
    EXPECT_TRUE(admin.WatchProgress()) << "a stopped graph is not watched";
    // The next row builds its graph on the real clock again.
    win32::SetManualTickCount(false);
    admin.Release();
  }
}

}  // namespace

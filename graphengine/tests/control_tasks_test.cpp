// Item loops and the direct task over administrators that build no graph:
// the order of the loop's notifications, failed, skipped, paused and
// cancelled items, the end of the run, and the preview a task stops and
// builds again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphengine/control/DirectShowAdministrator.h"
#include "graphengine/control/Tasks.h"
#include "graphengine/tests/control_tasks_support.h"
#include "uikit/dialogs/ProgressDialogs.h"

namespace {

using namespace taskstest;

// Runs item loops and the direct task on fake administrators, whose End broadcasts the completion
// that a real graph would cause. Fakes, loop and recorder append to the same gLog, so one
// comparison checks the order of calls and notifications together; tests clear it just before the
// step they examine. SetUp also resets the count of living administrators, and TearDown, which
// runs after the body's locals are gone, expects it back at 0.
class Loops : public ::testing::Test {
 protected:
  void SetUp() override {
    gLog.clear();
    gAlive = 0;
  }
  void TearDown() override { EXPECT_EQ(gAlive, 0) << "every administrator was deleted"; }
};

TEST_F(Loops, AnEmptyLoopAndOneWhoseItemsAllFailEndAtOnce) {
  {
    TestLoop empty({});
    Recorder recorder;
    empty.AddListener(&recorder);
    EXPECT_FALSE(empty.Start());
    EXPECT_EQ(recorder.codes, std::vector<LONG>{kLoopEnded});
    // 439923 is kLoopEnded: listeners hear of the end although Start returns false, and only after
    // FinishLoop has run.
    EXPECT_EQ(gLog, (std::vector<std::string>{"finish", "notify 439923"}));
  }
  gLog.clear();
  TestLoop failing({false, false});
  Recorder recorder;
  failing.AddListener(&recorder);
  EXPECT_FALSE(failing.Start());
  EXPECT_EQ(gLog, (std::vector<std::string>{"admin play item", "fail 0", "admin play item", "fail 1", "finish",
                                            "notify 439923"}));
  // The item would start if it were tried, so the false can only come from the missing
  // administrator.
  TestLoop none({true});
  none.mNoAdministrator = true;
  EXPECT_FALSE(none.Start()) << "no administrator, no start";
}

// Item 1 fails and leaves no code. Item 2 is skipped, so its start has no matching finish: that is
// why two kLoopItemStarted stand side by side in the expected codes.
TEST_F(Loops, FinishedItemsAreAnnouncedSkippedOnesAreNot) {
  TestLoop loop({true, false, true, true});
  Recorder recorder;
  loop.AddListener(&recorder);
  ASSERT_TRUE(loop.Start());
  FakeAdministrator* admin = loop.Admin();
  admin->End();  // item 0 ends; item 1 fails; item 2 starts
  EXPECT_EQ(loop.Admin(), admin) << "one administrator for the whole run";
  gLog.clear();
  loop.Skip();  // item 2 skipped; item 3 starts
  // The old item's graph is stopped and released before the same administrator plays the next
  // item; 439922 is kLoopItemStarted.
  EXPECT_EQ(gLog, (std::vector<std::string>{"admin stop", "admin release", "admin play item", "notify 439922"}));
  admin->End();  // item 3 ends; nothing left
  EXPECT_EQ(recorder.codes, (std::vector<LONG>{kLoopItemStarted, kLoopItemFinished, kLoopItemStarted, kLoopItemStarted,
                                               kLoopItemFinished, kLoopEnded}));
  EXPECT_NE(loop.GetAdministrator(), nullptr) << "kept, released, after the end";
}

TEST_F(Loops, PauseAndCancelReachTheAdministrator) {
  TestLoop loop({true, true});
  Recorder recorder;
  loop.AddListener(&recorder);
  ASSERT_TRUE(loop.Start());
  gLog.clear();
  loop.Pause();
  EXPECT_EQ(gLog, std::vector<std::string>{"admin pause"}) << "a graph that is not paused is paused";
  loop.Cancel();
  EXPECT_EQ(loop.GetAdministrator(), nullptr);
  // A cancelled item is not reported as finished; the run goes straight to its end.
  EXPECT_EQ(recorder.codes, (std::vector<LONG>{kLoopItemStarted, kLoopEnded}));
  loop.Cancel();
  loop.Skip();
  loop.Pause();
  EXPECT_EQ(recorder.codes.size(), 2u) << "nothing without an administrator";
}

TEST_F(Loops, AnAdministratorMayEndTheRunFromItsOwnNotification) {
  // The loop's owner deletes the loop's administrator (Reset) from inside the
  // end of the last item, as the loop task does on 439923.
  TestLoop loop({true});
  // Reset deletes the administrator while its own End is still broadcasting, so neither the loop
  // nor the broadcast may touch it once this listener returns.
  struct Owner : CListener {
    TestLoop* loop;
    bool ListenToMessage(LONG message, const void* p, const void* q) override {
      if (message == kLoopEnded) loop->Reset();
      return CListener::ListenToMessage(message, p, q);
    }
  } owner;
  owner.loop = &loop;
  loop.AddListener(&owner);
  ASSERT_TRUE(loop.Start());
  loop.Admin()->End();
  EXPECT_EQ(loop.GetAdministrator(), nullptr);
}

// Each Start asks for a new administrator, and mStarts is read at that moment, so a test can
// change it between two starts.
class DirectTask : public CDxDirectTask {
 public:
  CDirectShowAdministrator2* CreateAdministratorSelf() override {
    auto* admin = new FakeAdministrator("task");
    admin->mStarts = mStarts;
    return admin;
  }
  bool mStarts = true;
};

TEST_F(Loops, ADirectTaskStopsThePreviewAndBuildsItAgainAtTheEnd) {
  FakeAdministrator preview("preview");
  {
    DirectTask task;
    task.SetVideoWindow(&preview, nullptr);
    ASSERT_TRUE(task.Start());
    EXPECT_EQ(gLog, (std::vector<std::string>{"preview stop and release", "task play item"}));
    gLog.clear();
    static_cast<FakeAdministrator*>(task.GetAdministrator())->End();
    EXPECT_EQ(task.GetAdministrator(), nullptr);
    // The task's graph is gone before the preview is built again, and the preview comes back
    // paused, not playing.
    EXPECT_EQ(gLog, (std::vector<std::string>{"task stop and release", "preview create", "preview pause"}));
    gLog.clear();
    EXPECT_TRUE(task.ListenToMessage(kAdministratorComplete, nullptr, nullptr)) << "answered";
    EXPECT_TRUE(gLog.empty()) << "without an administrator nothing changes";
    task.mStarts = false;
    EXPECT_FALSE(task.Start());
    EXPECT_EQ(task.GetAdministrator(), nullptr);
    EXPECT_EQ(gLog.back(), "preview pause") << "a failed start restores the preview too";
  }
  gLog.clear();
  {
    DirectTask task;
    ASSERT_TRUE(task.Start());
    EXPECT_EQ(gLog, std::vector<std::string>{"task play item"}) << "no preview, none touched";
  }
  // Three task administrators were made: one ended, one failed to start, and one was still running
  // when its task was destroyed. Only the preview is left, and it goes before TearDown counts.
  EXPECT_EQ(gAlive, 1) << "the task deleted its own administrator; the preview is the owner's";
}

}  // namespace

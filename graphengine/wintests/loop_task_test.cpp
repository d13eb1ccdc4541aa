// The loop task under a display: its progress dialog shows the loop with
// Cancel and Skip, the dialog's buttons reach the loop, and the end of the
// loop stops the task and builds the preview again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphengine/control/Tasks.h"
#include "graphengine/tests/control_tasks_support.h"
#include "uikit/dialogs/ProgressDialogs.h"

namespace {

using namespace taskstest;

class LoopTask : public CDxLoopTask {
 public:
  explicit LoopTask(std::vector<bool> items) : mItems(std::move(items)) { SetTitle("Converting"); }
  CDxLoop2* CreateLoopSelf() override { return new TestLoop(mItems); }
  void OnItemEnd() override { gLog.push_back("item end"); }
  TestLoop* Loop() const { return static_cast<TestLoop*>(mLoop); }
  HWND Dialog() { return mProgress.GetSafeHwnd(); }

 private:
  std::vector<bool> mItems;
};

class LoopTasks : public ::testing::Test {
 protected:
  void SetUp() override { gLog.clear(); }
};

TEST_F(LoopTasks, TheEndOfTheLoopStopsTheTaskAndRestoresThePreview) {
  FakeAdministrator preview("preview");
  LoopTask task({true, true});
  task.SetVideoWindow(&preview, nullptr);
  ASSERT_TRUE(task.Start());
  EXPECT_TRUE(task.IsRunning());
  EXPECT_NE(task.Dialog(), nullptr) << "the progress dialog is shown";
  gLog.clear();
  task.Loop()->Admin()->End();
  EXPECT_EQ(gLog, (std::vector<std::string>{"admin stop", "admin release", "item end", "admin play item"}));
  gLog.clear();
  task.Loop()->Admin()->End();
  EXPECT_FALSE(task.IsRunning());
  EXPECT_EQ(task.Loop()->GetAdministrator(), nullptr) << "reset";
  EXPECT_EQ(task.Dialog(), nullptr) << "the dialog closed";
  EXPECT_EQ(gLog.back(), "preview pause");
  EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "finish"), 1);
}

TEST_F(LoopTasks, CancelAndSkipComeFromTheProgressDialog) {
  LoopTask task({true, true, true});
  ASSERT_TRUE(task.Start());
  TestLoop* loop = task.Loop();
  gLog.clear();
  task.GetProgressDialog().Broadcast(kProgressSkipMessage, &task.GetProgressDialog(), nullptr);
  EXPECT_EQ(gLog, (std::vector<std::string>{"admin stop", "admin release", "admin play item"}))
      << "skipped: no item end";
  task.GetProgressDialog().Broadcast(kProgressCancelMessage, &task.GetProgressDialog(), nullptr);
  EXPECT_FALSE(task.IsRunning());
  EXPECT_EQ(task.Loop(), loop) << "the loop stays until the next start";
  EXPECT_EQ(loop->GetAdministrator(), nullptr);
  EXPECT_EQ(task.Dialog(), nullptr);
}

TEST_F(LoopTasks, ALoopWithNothingToDoDoesNotStart) {
  LoopTask task({false});
  EXPECT_FALSE(task.Start());
  EXPECT_FALSE(task.IsRunning());
  EXPECT_EQ(task.Dialog(), nullptr) << "no dialog for a loop that did not start";
}

}  // namespace

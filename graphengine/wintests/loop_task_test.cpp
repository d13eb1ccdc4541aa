// The loop task under a display: its progress dialog shows the loop with
// Cancel and Skip, the dialog's buttons and keys reach the loop (each press
// carried out once the loop is between two steps), and the end of the loop
// stops the task and builds the preview again.
#include <gtest/gtest.h>
#include <wx/window.h>

#include <algorithm>
#include <functional>

#include <string>
#include <vector>

#include "graphengine/control/Tasks.h"
#include "graphengine/tests/control_tasks_support.h"
#include "platform/mfc/testing/ToolkitTest.h"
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
  mfc::testing::Settle(100);
  EXPECT_EQ(gLog, (std::vector<std::string>{"admin stop", "admin release", "admin play item"}))
      << "skipped: no item end";
  task.GetProgressDialog().Broadcast(kProgressCancelMessage, &task.GetProgressDialog(), nullptr);
  mfc::testing::Settle(100);
  EXPECT_FALSE(task.IsRunning());
  EXPECT_EQ(task.Loop(), loop) << "the loop stays until the next start";
  EXPECT_EQ(loop->GetAdministrator(), nullptr);
  EXPECT_EQ(task.Dialog(), nullptr);
}

// Every key and button of the progress window, alone, twice, mixed, and
// while the item ends: each reaches the loop once, and nothing is touched
// after it went (run under the address sanitizer too).
TEST_F(LoopTasks, EveryKeyAndButtonOfTheProgressWindowIsSafe) {
  using Press = std::function<void(LoopTask&)>;
  auto key = [](int code) {
    return [code](LoopTask& task) {
      wxWindow* wx = task.GetProgressDialog().GetWx();
      ASSERT_NE(wx, nullptr);
      wxKeyEvent e(wxEVT_CHAR_HOOK);
      e.m_keyCode = code;
      e.SetEventObject(wx);
      wx->ProcessWindowEvent(e);
    };
  };
  auto button = [](int id) {
    return [id](LoopTask& task) {
      CWnd* control = task.GetProgressDialog().GetDlgItem(id);
      ASSERT_NE(control, nullptr);
      mfc::testing::Click(control);
    };
  };
  const Press escape = key(WXK_ESCAPE), enter = key(WXK_RETURN), cancel = button(IDCANCEL),
              skip = button(kProgressSkipId);
  const Press closeBox = [](LoopTask& task) { task.GetProgressDialog().GetWx()->Close(); };
  const Press itemEnds = [](LoopTask& task) { task.Loop()->Admin()->End(); };
  struct Row {
    const char* name;
    std::vector<Press> presses;
    bool running;  // afterwards
    int started;   // items started after the presses
  };
  const std::vector<Row> rows = {
      {"Escape", {escape}, false, 0},
      {"Cancel", {cancel}, false, 0},
      {"the close box", {closeBox}, false, 0},
      {"Enter", {enter}, true, 0},
      {"Skip", {skip}, true, 1},
      {"Cancel twice", {cancel, cancel}, false, 0},
      {"Escape, then the close box", {escape, closeBox, escape}, false, 0},
      {"Skip twice", {skip, skip}, true, 1},
      {"Skip, then Cancel", {skip, cancel}, false, 0},
      {"Cancel while the item ends", {cancel, itemEnds}, false, 1},
      // The item the skip was for ended first: the next one is not skipped.
      {"Skip while the item ends", {skip, itemEnds}, true, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    {
      LoopTask task({true, true, true, true});
      ASSERT_TRUE(task.Start());
      mfc::testing::Settle();
      gLog.clear();
      for (const Press& press : row.presses) press(task);
      mfc::testing::Settle(100);
      EXPECT_EQ(task.IsRunning(), row.running);
      EXPECT_EQ(task.Dialog() != nullptr, row.running) << "the window goes with the run";
      EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "admin play item"), row.started);
      // Presses the window had queued before it went change nothing.
      if (!row.running) {
        CProgressDialog2& dialog = task.GetProgressDialog();
        dialog.Broadcast(kProgressCancelMessage, &dialog, nullptr);
        dialog.Broadcast(kProgressSkipMessage, &dialog, nullptr);
        mfc::testing::Settle(100);
        EXPECT_FALSE(task.IsRunning());
      }
    }
    EXPECT_EQ(gAlive, 0) << "every administrator went";
  }
}

TEST_F(LoopTasks, ALoopWithNothingToDoDoesNotStart) {
  LoopTask task({false});
  EXPECT_FALSE(task.Start());
  EXPECT_FALSE(task.IsRunning());
  EXPECT_EQ(task.Dialog(), nullptr) << "no dialog for a loop that did not start";
}

}  // namespace

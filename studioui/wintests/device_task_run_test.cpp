// A device conversion task run under a display, as the sync starts it: the
// progress dialog opens with the task's title over the conversion loop, the
// items are copied into the chosen device's folder, Cancel in the dialog
// ends the run with its summary, and a document without its device does not
// start.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/mfc/Dialogs.h"
#include "platform/win32/message_queue.h"
#include "studioui/runtime/ConversionLoop.h"
#include "studioui/runtime/DeviceConversionTask.h"
#include "studioui/tests/studio_test_support.h"
#include "uikit/dialogs/ProgressDialogs.h"

namespace fs = std::filesystem;

namespace {

// Opens the task's protected dialog and loop to the tests. The cast in Loop is unchecked and
// relies on the task running a CConversionLoop.
class Task : public CLyrafoldTask {
 public:
  // GetSafeHwnd gives null while no window exists, which is how the tests tell whether the dialog
  // is open.
  HWND Dialog() { return mProgress.GetSafeHwnd(); }
  CConversionLoop* Loop() const { return static_cast<CConversionLoop*>(mLoop); }
};

// What the task's loop shows when each item starts.
struct Watch : CListener {
  // Has to be set before the watch is added to a loop, since the handler reads the loop's text
  // through it.
  Task* task = nullptr;
  std::vector<std::string> texts;
  std::vector<double> progress;
  std::vector<std::string> titles;
  std::function<void()> onStarted;
  bool ListenToMessage(LONG message, const void* p, const void* q) override {
    if (message == kLoopItemStarted) {
      texts.push_back(task->Loop()->GetText());
      progress.push_back(task->Loop()->GetProgress());
      // The buffer is zeroed, so an item that starts without a dialog records an empty title and
      // fails the comparison.
      char title[128] = {};
      if (task->Dialog()) task->GetProgressDialog().GetWindowText(title, sizeof title);
      titles.push_back(title);
      if (onStarted) onStarted();
    }
    return CListener::ListenToMessage(message, p, q);
  }
};

class DeviceTaskRun : public studio_test::StudioFixture {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's folders, and a
    // folder left by an earlier run is cleared first.
    dir = fs::temp_directory_path() / ("device_task_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "music");
    fs::create_directories(dir / "player");
    auto* device = new CPortableMediaConversion;
    device->SetName("Player");
    device->GetSaveDir().SetFilePath((dir / "player").string().c_str());
    device->GetSaveDir().SetFileReplace(kFileReplaceAsk);
    data.AddDevice(device);
    data.GetFilePath().SetFileReplace(kFileReplaceOverwrite);
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) {
      auto* item = new CMediaConversionData;
      const std::string input = (dir / "music" / name).string();
      studio_test::MakeFile(item->GetInput(), input.c_str());
      item->GetInput().SetDuration(10);
      // The output path is relative, and the run places it below the chosen device's folder:
      // MUSIC/a.mp3 ends up as player/MUSIC/a.mp3.
      item->GetInput().GetOutputFile().SetFilePath((std::string("MUSIC/") + name).c_str());
      item->SetCopyFile(true);
      // The copy needs a real file to read, so each input is written with its own name as content.
      std::ofstream(input) << name;
      data.GetConversionList().AddFile(item);
    }
    // The hook stores the text of every box for the tests to compare. It captures this fixture, so
    // TearDown has to remove it before the fixture is gone.
    SetMessageBoxHook([this](const char* text, const char*, UINT) {
      boxes.push_back(text);
      return IDOK;
    });
  }
  void TearDown() override {
    SetMessageBoxHook(nullptr);
    fs::remove_all(dir);
  }
  EProcessStatus Status(int i) { return data.GetConversionList().GetFile(i)->GetInput().GetStatus(); }
  bool RunToTheEnd(Task& task) {
    // The run goes on through the message loop, so messages are processed until the task stops.
    // The limit of 60000 turns a stuck run into a failed test.
    return win32::RunMessageLoopUntil([&] { return !task.IsRunning(); }, 60000);
  }

  fs::path dir;
  CZandoroData data;
  std::vector<std::string> boxes;
};

TEST_F(DeviceTaskRun, TheSyncTaskCopiesIntoTheDeviceBehindItsProgressDialog) {
  data.SetDevice("Player");
  Task task;
  task.SetData(&data);
  Watch watch;
  watch.task = &task;
  task.SetVideoWindow(nullptr, nullptr);
  ASSERT_TRUE(task.Start());
  EXPECT_TRUE(task.IsRunning());
  EXPECT_NE(task.Dialog(), nullptr) << "the progress dialog is shown";
  // The loop is fetched after Start, and the watch sees the starts that follow: the second and the
  // third item.
  task.Loop()->AddListener(&watch);
  ASSERT_TRUE(RunToTheEnd(task));
  task.Loop()->RemoveListener(&watch);
  EXPECT_EQ(task.Dialog(), nullptr) << "the dialog closed at the end";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Status(i), kProcessDone) << i;
  for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) EXPECT_TRUE(fs::exists(dir / "player" / "MUSIC" / name)) << name;
  // The first item started inside Start, before the watch listened.
  EXPECT_EQ(watch.texts, (std::vector<std::string>{"Copying 2 out of 3 files...", "Copying 3 out of 3 files..."}));
  // The done items' share, and the current copy's share as far as it got.
  ASSERT_EQ(watch.progress.size(), 2u);
  // When the second file starts, one of three is done, so the progress is at least 1/3. The
  // current copy can add at most another third. The third file shifts both limits by 1/3.
  EXPECT_GE(watch.progress[0], 1.0 / 3);
  EXPECT_LE(watch.progress[0], 2.0 / 3);
  EXPECT_GE(watch.progress[1], 2.0 / 3);
  EXPECT_LE(watch.progress[1], 1.0);
  EXPECT_EQ(watch.titles, (std::vector<std::string>{CLyrafoldTask::kTitle, CLyrafoldTask::kTitle}));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(DeviceTaskRun, CancelInTheDialogEndsTheRunAndListsWhatItLeft) {
  data.SetDevice("Player");
  Task task;
  task.SetData(&data);
  Watch watch;
  watch.task = &task;
  // The first start the watch sees is that of b.mp3, so the cancel comes when a.mp3 is already
  // copied. That leaves one item done and two skipped.
  watch.onStarted = [&] {
    task.GetProgressDialog().Broadcast(kProgressCancelMessage, &task.GetProgressDialog(), nullptr);
  };
  ASSERT_TRUE(task.Start());
  task.Loop()->AddListener(&watch);
  ASSERT_TRUE(RunToTheEnd(task));
  EXPECT_EQ(Status(0), kProcessDone);
  EXPECT_EQ(Status(1), kProcessSkipped);
  EXPECT_EQ(Status(2), kProcessSkipped);
  EXPECT_EQ(task.Dialog(), nullptr);
  const std::string music = (dir / "music").string();
  // The whole run ends in a single box: the head, one line for each skipped item with its input
  // path, then an empty line.
  EXPECT_EQ(boxes, std::vector<std::string>{std::string(CConversionLoop::kSummaryHead) + music +
                                            "/b.mp3: cancelled\n" + music + "/c.mp3: cancelled\n\n"});
  EXPECT_FALSE(fs::exists(dir / "player" / "MUSIC" / "b.mp3"));
}

TEST_F(DeviceTaskRun, ADocumentWithoutItsDeviceDoesNotStart) {
  // The document does contain a device named Player, but SetDevice is not called, so none is
  // chosen. Start refuses with one box and leaves items and folders untouched.
  Task task;
  task.SetData(&data);
  EXPECT_FALSE(task.Start());
  EXPECT_FALSE(task.IsRunning());
  EXPECT_EQ(task.Dialog(), nullptr);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "No target profile selected.");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Status(i), kProcessWaiting) << i;
  EXPECT_FALSE(fs::exists(dir / "player" / "MUSIC"));
}

}  // namespace

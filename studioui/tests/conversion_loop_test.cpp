// Batches of conversion items run as a sync runs them, with temporary
// folders standing for the device: each item's status, the texts and the
// progress, skip and cancel, and the summary of the items that did not end
// converted, each with its cause.
#include "studioui/runtime/ConversionLoop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/mfc/Dialogs.h"
#include "platform/win32/message_queue.h"
#include "loop_test_support.h"
#include "studio_test_support.h"
#include "studioui/runtime/MediaConversionAdministrator.h"

namespace fs = std::filesystem;
using namespace studio_test;

namespace {

using loop_test::kGuardMs;
using loop_test::LoopEvents;
using loop_test::NoPrompter;

// The loop is given a pointer to the batch, which is declared before it and therefore outlives it.
class ConversionLoopTest : public StudioFixture {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("conversion_loop_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "music");
    fs::create_directories(dir / "device");
    // The outputs of the items are relative names, and this folder is what they are joined to
    // unless a test chooses another.
    batch.GetFilePath().SetFilePath((dir / "device").string().c_str());
    batch.GetFilePath().SetFileReplace(kFileReplaceOverwrite);
    // Refusals of single items and the summary at the end arrive in the same list, in the order
    // they were shown.
    SetMessageBoxHook([this](const char* text, const char*, UINT) {
      boxes.push_back(text);
      return IDOK;
    });
    loop.SetFilePrompter(&prompter);
    loop.AddListener(&events);
  }
  void TearDown() override {
    loop.RemoveListener(&events);
    SetMessageBoxHook(nullptr);
    fs::remove_all(dir);
  }
  std::string P(const std::string& relative) const { return (dir / relative).string(); }
  // A copied item of ten seconds; the input is written unless missing.
  CMediaConversionData* AddCopy(const std::string& name, const std::string& output, bool missing = false,
                                double seconds = 10) {
    // The item is handed over to the conversion list by AddFile. The returned pointer is for
    // adjusting it or comparing with it, and the tests never delete it.
    auto* item = new CMediaConversionData;
    std::string input = P("music/" + name);
    MakeFile(item->GetInput(), input.c_str());
    item->GetInput().SetDuration(seconds);
    item->GetInput().GetOutputFile().SetFilePath(output.c_str());
    item->SetCopyFile(true);
    // The contents are the item's own name, and the stream closes at the end of the statement. A
    // missing item is listed in the batch but has no file on disk.
    if (!missing) std::ofstream(input, std::ios::binary) << name;
    batch.GetConversionList().AddFile(item);
    return item;
  }
  EProcessStatus Status(int index) { return batch.GetConversionList().GetFile(index)->GetInput().GetStatus(); }
  bool Run() {
    loop.SetBatch(&batch);
    loop.Start();
    // The count of ends is not reset here, so a second run in the same test would pass this wait
    // at once.
    return win32::RunMessageLoopUntil([this] { return events.ended > 0; }, kGuardMs);
  }

  fs::path dir;
  std::vector<std::string> boxes;
  CConversionBatch batch;
  CConversionLoop loop;
  NoPrompter prompter;
  LoopEvents events;
};

TEST_F(ConversionLoopTest, EveryItemEndsWithItsStatusAndTheFailuresAreListedWithTheirHints) {
  // Saving into the input folder is what makes the third output, C.MP3, fall on its own input
  // c.mp3.
  batch.GetFilePath().SetFilePath(P("music").c_str());
  AddCopy("a.mp3", "a-copy.mp3");
  AddCopy("gone.mp3", "gone-copy.mp3", true);  // not there when its turn comes
  AddCopy("c.mp3", "C.MP3");                   // the input in another letter case
  ASSERT_TRUE(Run());
  EXPECT_EQ(Status(0), kProcessDone);
  EXPECT_EQ(Status(1), kProcessFailed);
  EXPECT_EQ(Status(2), kProcessFailed);
  // One box comes from the refused third item while the batch runs, the other is the summary. The
  // vanished file causes no box of its own.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "You are trying to convert " + P("music/c.mp3") +
                          " to the same file name. Please change your output file location.");
  // The hints follow because c.mp3 has only the general cause. Where each file has a specific
  // cause, as in the cancel and skip tests, the text stops after the list.
  EXPECT_EQ(boxes[1],
            "The following files are not converted:\n" + P("music/gone.mp3") + ": the file vanished\n" +
                P("music/c.mp3") + ": the conversion failed\n\nPlease make sure\n1. The input files exist;\n2. The output directory path is a valid complete "
                "path with drive letter; and\n3. Your codec settings are valid.\n");
  EXPECT_TRUE(fs::exists(P("music/a-copy.mp3")));
  EXPECT_TRUE(fs::exists(P("music/c.mp3")));
  EXPECT_FALSE(fs::exists(P("music/gone-copy.mp3")));
  // Two items failed, yet the count is back at zero once the batch has ended and the summary was
  // shown.
  EXPECT_EQ(loop.GetFailedCount(), 0);
}

TEST_F(ConversionLoopTest, CopiedItemsConvertAndTwoItemsNeverShareAnOutput) {
  // The two names differ only in letter case and the batch overwrites. If both led to one file,
  // the second copy would replace the first and only one output would be counted.
  AddCopy("a.mp3", "Song.mp3");
  AddCopy("b.mp3", "song.mp3");
  std::vector<std::string> texts;
  // The text is taken as each item starts, since it changes with the current item and would be
  // lost by the end of the batch.
  events.onStarted = [&] { texts.push_back(loop.GetText()); };
  ASSERT_TRUE(Run());
  EXPECT_EQ(Status(0), kProcessDone);
  EXPECT_EQ(Status(1), kProcessDone);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(texts, (std::vector<std::string>{"Copying 1 out of 2 files...", "Copying 2 out of 2 files..."}));
  int outputs = 0;
  for (auto& entry : fs::directory_iterator(dir / "device")) {
    (void)entry;
    ++outputs;
  }
  EXPECT_EQ(outputs, 2);
}

TEST_F(ConversionLoopTest, CancelDuringTheThirdOfFiveCancelsTheRestAndListsEveryItemLeft) {
  AddCopy("gone.mp3", "gone.mp3", true);
  for (const char* name : {"b.mp3", "c.mp3", "d.mp3", "e.mp3"}) AddCopy(name, name);
  events.onStarted = [&] {
    // Cancels from inside the start notice of the third item, index 2, so the loop has to cope
    // with being cancelled by its own listener.
    if (loop.GetCurrentFile() == batch.GetConversionList().GetFile(2)) loop.Cancel();
  };
  ASSERT_TRUE(Run());
  EXPECT_EQ(Status(0), kProcessFailed);
  EXPECT_EQ(Status(1), kProcessDone);
  // Cancelled items get the same status as skipped ones, including those that never started. Only
  // the summary tells the two apart.
  for (int i = 2; i < 5; ++i) EXPECT_EQ(Status(i), kProcessSkipped) << i;
  // A known cause for each: no hints.
  EXPECT_EQ(boxes, std::vector<std::string>{std::string(CConversionLoop::kSummaryHead) + P("music/gone.mp3") +
                                            ": the file vanished\n" + P("music/c.mp3") + ": cancelled\n" +
                                            P("music/d.mp3") + ": cancelled\n" + P("music/e.mp3") + ": cancelled\n\n"});
  EXPECT_FALSE(fs::exists(dir / "device" / "c.mp3")) << "the cancelled copy is taken back";
  EXPECT_EQ(events.ended, 1);
}

TEST_F(ConversionLoopTest, SkippingTheLastItemEndsWithTheEarlierFailures) {
  AddCopy("gone.mp3", "gone.mp3", true);
  AddCopy("b.mp3", "b.mp3");
  events.onStarted = [&] {
    // There is no next item to move on to, so this skip has to end the batch and still show the
    // failure from before.
    if (loop.IsLastItem()) loop.Skip();
  };
  ASSERT_TRUE(Run());
  EXPECT_EQ(Status(0), kProcessFailed);
  EXPECT_EQ(Status(1), kProcessSkipped);
  EXPECT_EQ(boxes, std::vector<std::string>{std::string(CConversionLoop::kSummaryHead) + P("music/gone.mp3") +
                                            ": the file vanished\n" + P("music/b.mp3") + ": skipped\n\n"});
  EXPECT_FALSE(fs::exists(dir / "device" / "b.mp3"));
}

TEST_F(ConversionLoopTest, TextsAndProgress) {
  // A duration of 0 makes the total time 0, and the progress must come out as 0 and not as the
  // result of a division by zero.
  CMediaConversionData* item = AddCopy("a.mp3", "a.mp3", false, 0);
  // With copying off the text says Converting where a copied item would say Copying. A batch of
  // one also gives the singular, file.
  item->SetCopyFile(false);
  loop.SetBatch(&batch);
  EXPECT_STREQ(loop.GetText(), "");
  loop.SetCurrentFile(item);
  EXPECT_STREQ(loop.GetText(), "Converting 1 out of 1 file...");
  EXPECT_DOUBLE_EQ(loop.GetProgress(), 0);  // total time 0
  EXPECT_EQ(loop.GetChildAction(), nullptr);
}

TEST_F(ConversionLoopTest, OutputPathsFollowTheSaveFolder) {
  CMediaConversionData* item = AddCopy("a.mp3", "MUSIC/a.mp3");
  loop.SetBatch(&batch);
  loop.SetCurrentFile(item);
  // The save file is worked out anew from the batch and the current item, so it has to be prepared
  // again after either is changed, as happens twice below.
  loop.PrepareSaveFile();
  EXPECT_EQ(std::string(loop.GetSaveFile().GetFilePath()), P("device/MUSIC/a.mp3"));
  EXPECT_EQ(loop.GetSaveFile().GetFileReplace(), kFileReplaceOverwrite);
  // The PSP format asks instead of renaming.
  batch.GetFilePath().SetFileReplace(kFileReplaceRename);
  item->GetMediaOutput().SetSplitterType(kSplitterffMpeg4Psp);
  item->GetInput().GetOutputFile().SetFilePath("b.MP4");
  loop.PrepareSaveFile();
  EXPECT_EQ(loop.GetSaveFile().GetFileReplace(), kFileReplaceAsk);
  // The batch folder is now left out and the output goes to the folder of the input, which turns
  // device into music.
  batch.GetFilePath().SetSameDirectory(true);
  loop.PrepareSaveFile();
  EXPECT_EQ(std::string(loop.GetSaveFile().GetFilePath()), P("music/b.MP4"));
}

}  // namespace

namespace {

// Derived only to make the protected join callable from the test; no loop is ever created through
// it.
struct SavePaths : CConversionLoop {
  using CConversionLoop::JoinSavePath;
};

}  // namespace

TEST(ConversionLoopPaths, AnOutputNameNeverLeadsAboveItsFolder) {
  // mkdtemp writes the final name over the X characters, so this must be a writable array and not
  // a pointer to a literal.
  char pattern[] = "/tmp/lyra-save-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string root = pattern;
  fs::create_directories(root + "/player/Video");
  fs::create_directories(root + "/elsewhere");
  // By its spelling Away stays inside the player folder. Only following the link shows that it
  // leads to the folder next to it.
  fs::create_directory_symlink(root + "/elsewhere", root + "/player/Away");
  const std::string player = root + "/player";
  // Backslashes count as separators and come back as slashes. Video/New is accepted although it
  // doesn't exist yet. Video\..\..\clip.mp4 goes down one folder and up two, ending beside the
  // player folder, so it is refused. The last two names are refused because they end in a folder
  // and name no file.
  struct Case {
    const char* name;
    std::string expected;  // "" when refused
  } cases[] = {
      {"clip.mp4", player + "/clip.mp4"},
      {"Video\\clip.mp4", player + "/Video/clip.mp4"},
      {"Video/New/clip.mp4", player + "/Video/New/clip.mp4"},
      {"..\\outside\\clip.mp4", ""},
      {"Video\\..\\..\\clip.mp4", ""},
      {"/etc/clip.mp4", ""},
      {"Away\\clip.mp4", ""},  // a folder that leads elsewhere
      {"Video\\..", ""},
      {"Video\\", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SavePaths::JoinSavePath(player.c_str(), c.name).str(), c.expected);
  }
  // A save folder that already ends in a slash doesn't get a second one.
  EXPECT_EQ(SavePaths::JoinSavePath((player + "/").c_str(), "clip.mp4").str(), player + "/clip.mp4");
  // This test has no fixture to tidy up after it, so it removes its own folder tree.
  fs::remove_all(root);
}

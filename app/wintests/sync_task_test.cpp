// The sync's task when things go wrong, over the world of sync_world.h with a
// copied MP3, a long WAV that takes a while to convert and a video: the
// user's Cancel, Escape, close box and Skip during a conversion; a full
// player, a player that refuses writes and one whose file system cannot
// hold permissions (through the file layer's fault injection); a source
// that vanished or was cut before or during its turn. Every file not
// converted has a line "<path>: <cause>" in the closing summary, and nothing
// partial is left under a final name or as a temporary.
#include <gtest/gtest.h>
#include <wx/window.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "app/wintests/sync_fixture.h"
#include "platform/win32/faults.h"
#include "studioui/runtime/ConversionLoop.h"

namespace {

using namespace lyrafold_test;

constexpr const char* kAudio = "VIDEO/MUSIC";

class SyncTask : public SyncFixture {
 protected:
  void SetUp() override {
    SyncFixture::SetUp();
    ASSERT_TRUE(AddMedia("long.wav", codecs::testing::ClipSpec{"wav", "", "pcm_s16le", 60.0}));
    WriteLibrary({"song.mp3", "long.wav", "clip.mp4"});
  }
  void TearDown() override {
    win32::InjectFault(win32::EFault::kFileWrite, 0);
    win32::InjectFault(win32::EFault::kFileMode, 0);
    SyncFixture::TearDown();
  }

  static CConversionLoop* LoopOf(CLyrafoldDialog& dialog) {
    CLyrafoldTask* task = dialog.GetTask();
    return task && task->IsRunning() ? dynamic_cast<CConversionLoop*>(task->GetLoop()) : nullptr;
  }
  // Runs the sync until the item of that source is the current one, then
  // does what the test does then, and runs the sync to its end.
  void SyncActingAt(CLyrafoldDialog& dialog, const std::string& name, const std::function<void()>& act) {
    mfc::testing::Click(&dialog.GetSyncButton());
    bool acted = false;
    ASSERT_TRUE(mfc::RunToolkitLoopUntil(
        [&] {
          CConversionLoop* loop = LoopOf(dialog);
          CMediaConversionData* item = loop ? loop->GetCurrentFile() : nullptr;
          if (!acted && item && fs::path(item->GetInput().GetFilePath().GetFilePath().c_str()).filename() == name) {
            acted = true;
            act();
          }
          return acted || (!dialog.IsSyncPending() && dialog.GetTask() && !dialog.GetTask()->IsRunning());
        },
        kGuardMs));
    EXPECT_TRUE(acted) << name << " never came";
    ASSERT_TRUE(RunSync(dialog));
  }
  // Runs the sync to its end. Items that fail at once may all pass between
  // two looks at the current item: a test that does nothing during the
  // sync waits only for its end.
  void SyncToTheEnd(CLyrafoldDialog& dialog) {
    mfc::testing::Click(&dialog.GetSyncButton());
    ASSERT_TRUE(RunSync(dialog));
  }
  // The closing summary of the task, "" when none was shown.
  std::string Summary() const {
    for (const Box& box : boxes)
      if (box.text.rfind(CConversionLoop::kSummaryHead, 0) == 0) return box.text;
    return "";
  }
  // The summary of these "<name>: <cause>" lines (sources in the music folder).
  std::string SummaryOf(const std::vector<std::pair<std::string, std::string>>& lines) const {
    std::string text = CConversionLoop::kSummaryHead;
    for (const auto& [name, cause] : lines) text += music + "/" + name + ": " + cause + "\n";
    return text + "\n";
  }
  // No half-written file or temporary of ours in the player's folders.
  void ExpectNoLeftovers() {
    for (const char* folder : {"VIDEO", kAudio})
      for (const auto& entry : fs::directory_iterator(drive + "/" + folder)) {
        const std::string name = entry.path().filename().string();
        EXPECT_FALSE(name.size() > 4 && name[0] == '.' && name.substr(name.size() - 4) == ".tmp") << name;
        EXPECT_EQ(name.find(" temp."), std::string::npos) << name;
        if (entry.is_regular_file()) {
          EXPECT_GT(entry.file_size(), 0u) << name;
        }
      }
  }
};

// The user stops the long conversion: its output and every later one never
// appear; Cancel lists the rest as cancelled, Skip only that one.
TEST_F(SyncTask, CancelEscapeTheCloseBoxAndSkipStopTheConversionAndSayWhy) {
  auto press = [](int id) {
    return [id](CProgressDialog2& window) { mfc::testing::Click(window.GetDlgItem(id)); };
  };
  auto escape = [](CProgressDialog2& window) {
    wxKeyEvent e(wxEVT_CHAR_HOOK);
    e.m_keyCode = WXK_ESCAPE;
    e.SetEventObject(window.GetWx());
    window.GetWx()->ProcessWindowEvent(e);
  };
  auto closeBox = [](CProgressDialog2& window) { window.GetWx()->Close(); };
  const std::vector<std::pair<std::string, std::string>> cancelled = {{"long.wav", "cancelled"},
                                                                      {"clip.mp4", "cancelled"}};
  struct Row {
    const char* name;
    std::function<void(CProgressDialog2&)> act;
    std::vector<std::pair<std::string, std::string>> lines;
    bool clipConverted;
  };
  const std::vector<Row> rows = {
      {"Cancel", press(IDCANCEL), cancelled, false},
      {"Escape", escape, cancelled, false},
      {"the close box", closeBox, cancelled, false},
      {"Cancel twice", [&](CProgressDialog2& w) {
         press(IDCANCEL)(w);
         press(IDCANCEL)(w);
       }, cancelled, false},
      {"Skip", press(kProgressSkipId), {{"long.wav", "skipped"}}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    boxes.clear();
    auto dialog = Open();
    FailedFilesCloser closer;
    SyncActingAt(*dialog, "long.wav", [&] { row.act(dialog->GetTask()->GetProgressDialog()); });
    EXPECT_EQ(Summary(), SummaryOf(row.lines));
    EXPECT_TRUE(Has("VIDEO/MUSIC/song.mp3")) << "done before the press";
    EXPECT_FALSE(Has("VIDEO/MUSIC/long.mp3"));
    EXPECT_EQ(Has("VIDEO/clip.wmv"), row.clipConverted);
    EXPECT_EQ(dialog->GetTask()->GetProgressDialog().GetSafeHwnd(), nullptr) << "the window went";
    ExpectNoLeftovers();
    dialog.reset();
    mfc::testing::Settle();
  }
}

// Writes the player refuses: a full volume and a read-only one fail every
// item with its cause and leave nothing; a file system that cannot hold
// permissions refuses only the permission change, which is no failure.
TEST_F(SyncTask, APlayerThatIsFullOrRefusesWritesOrPermissionsGetsTheRightLines) {
  struct Row {
    win32::EFault fault;
    int error;
    const char* cause;  // nullptr: everything arrives
  };
  for (const Row& row : {Row{win32::EFault::kFileWrite, ENOSPC, "not enough space on the player"},
                         Row{win32::EFault::kFileWrite, EDQUOT, "not enough space on the player"},
                         Row{win32::EFault::kFileWrite, EROFS, "the player's folder cannot be written"},
                         Row{win32::EFault::kFileMode, ENOSYS, nullptr},
                         Row{win32::EFault::kFileMode, EPERM, nullptr}}) {
    SCOPED_TRACE(row.error);
    boxes.clear();
    auto dialog = Open();
    FailedFilesCloser closer;
    win32::InjectFault(row.fault, 1000000, row.error);
    SyncToTheEnd(*dialog);
    win32::InjectFault(row.fault, 0);
    if (row.cause) {
      EXPECT_EQ(Summary(), SummaryOf({{"song.mp3", row.cause}, {"long.wav", row.cause}, {"clip.mp4", row.cause}}));
      for (const char* file : {"VIDEO/MUSIC/song.mp3", "VIDEO/MUSIC/long.mp3", "VIDEO/clip.wmv"})
        EXPECT_FALSE(Has(file)) << file;
    } else {
      EXPECT_EQ(Summary(), "");
      for (const char* file : {"VIDEO/MUSIC/song.mp3", "VIDEO/MUSIC/long.mp3", "VIDEO/clip.wmv"})
        EXPECT_TRUE(Has(file)) << file;
    }
    ExpectNoLeftovers();
    dialog.reset();
    mfc::testing::Settle();
  }
}

// A source that is gone at its turn, or that was cut before or while it was
// read, fails with its own line and leaves no output.
TEST_F(SyncTask, ASourceThatVanishesOrIsCutFailsWithItsCause) {
  struct Row {
    const char* name;
    const char* at;  // the current item when the source changes
    std::function<void(const std::string& music)> change;
    std::vector<std::pair<std::string, std::string>> lines;
  };
  // The copy of song.mp3 passes too quickly to be seen as the current item:
  // the video changes while the WAV before it converts.
  const std::vector<Row> rows = {
      {"the video vanished", "long.wav", [](const std::string& m) { fs::remove(m + "/clip.mp4"); },
       {{"clip.mp4", "the file vanished"}}},
      {"the video cut to nothing before its turn", "long.wav",
       [](const std::string& m) { fs::resize_file(m + "/clip.mp4", 0); },
       {{"clip.mp4", "the file could not be read"}}},
      {"the WAV cut to nothing while it converts", "long.wav",
       [](const std::string& m) { fs::resize_file(m + "/long.wav", 0); },
       {{"long.wav", "the file could not be read"}}},
      {"the WAV cut in half while it converts", "long.wav",
       [](const std::string& m) { fs::resize_file(m + "/long.wav", fs::file_size(m + "/long.wav") / 2); },
       {{"long.wav", "the file could not be read"}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    boxes.clear();
    ASSERT_TRUE(AddMedia("long.wav", codecs::testing::ClipSpec{"wav", "", "pcm_s16le", 60.0}));
    ASSERT_TRUE(AddMedia("clip.mp4", codecs::testing::ClipSpec{"mp4", "mpeg4", "aac", 2.0, 320, 240}));
    auto dialog = Open();
    FailedFilesCloser closer;
    SyncActingAt(*dialog, row.at, [&] { row.change(music); });
    EXPECT_EQ(Summary(), SummaryOf(row.lines));
    EXPECT_TRUE(Has("VIDEO/MUSIC/song.mp3"));
    for (const auto& [name, cause] : row.lines)
      EXPECT_FALSE(Has(name == "long.wav" ? "VIDEO/MUSIC/long.mp3" : "VIDEO/clip.wmv")) << name;
    ExpectNoLeftovers();
    dialog.reset();
    mfc::testing::Settle();
  }
}

// Without the encoder the audio rule names, the WAV's line says so and the
// rest of the sync goes on.
TEST_F(SyncTask, WithoutTheRulesEncoderTheLineSaysSo) {
  fs::remove(fs::path(UDirectoryUtils::GetProgramFilesCommonDirectory()) / "lame_enc.so");
  auto dialog = Open();
  FailedFilesCloser closer;
  SyncToTheEnd(*dialog);
  EXPECT_EQ(Summary(), SummaryOf({{"long.wav", "no encoder for the player's rule"}}));
  EXPECT_TRUE(Has("VIDEO/MUSIC/song.mp3"));
  EXPECT_FALSE(Has("VIDEO/MUSIC/long.mp3"));
  EXPECT_TRUE(Has("VIDEO/clip.wmv"));
  ExpectNoLeftovers();
}

}  // namespace

// The main dialog's tests: the world of sync_world.h with the test's media
// (an MP3, a WAV, a video and two protected files), message boxes answered
// by a script and recorded, and modal dialogs answered from a timer.
#pragma once

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "app/LyrafoldIds.h"
#include "app/testing/sync_world.h"
#include "platform/mfc/Dialogs.h"
#include "platform/mfc/testing/ToolkitTest.h"

namespace lyrafold_test {

// A file's bytes; "" when it cannot be read.
inline std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Box {
  std::string text;
  UINT type;
};

// Answers a modal dialog of the given caption when it shows, after noting
// the rows of its list: presses its button of the given label. A modal
// dialog runs its own loop, so this runs from a timer of the toolkit.
class ModalAnswer {
 public:
  ModalAnswer(const char* caption, const char* button) : mCaption(caption), mButton(button) {
    mTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Look(); });
    mTimer.Start(20);
  }
  ~ModalAnswer() { mTimer.Stop(); }
  std::vector<std::string> listed;
  int shown = 0;

 private:
  static void Collect(wxWindow* window, std::vector<wxWindow*>& all) {
    for (wxWindow* child : window->GetChildren()) {
      all.push_back(child);
      Collect(child, all);
    }
  }
  void Look() {
    for (wxWindow* top : wxTopLevelWindows) {
      if (!top->IsShown() || top->GetLabel() != mCaption) continue;
      ++shown;
      std::vector<wxWindow*> all;
      Collect(top, all);
      wxButton* press = nullptr;
      for (wxWindow* child : all) {
        if (auto* list = dynamic_cast<wxListCtrl*>(child))
          for (long i = 0; i < list->GetItemCount(); ++i) listed.push_back(list->GetItemText(i).ToStdString());
        if (auto* button = dynamic_cast<wxButton*>(child); button && button->GetLabel() == mButton) press = button;
      }
      if (press) {
        wxCommandEvent e(wxEVT_BUTTON, press->GetId());
        e.SetEventObject(press);
        press->ProcessWindowEvent(e);
      }
      return;
    }
  }
  wxString mCaption, mButton;
  wxTimer mTimer;
};

// The failed-files dialog, closed once it has shown its rows.
struct FailedFilesCloser : ModalAnswer {
  FailedFilesCloser() : ModalAnswer("Unable to add files", "Close") {}
};

// The main dialog opened as the program opens it, shown.
inline std::unique_ptr<CLyrafoldDialog> OpenDialog() {
  auto dialog = std::make_unique<CLyrafoldDialog>();
  EXPECT_TRUE(dialog->Create(kLyrafoldDialogTemplate, nullptr));
  dialog->ShowWindow(SW_SHOW);
  mfc::testing::Settle();
  return dialog;
}

class SyncFixture : public ::testing::Test, public SyncWorld {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Start());
    using codecs::testing::ClipSpec;
    ASSERT_TRUE(AddMedia("song.mp3", ClipSpec{"mp3", "", "libmp3lame", 2.0}));
    ASSERT_TRUE(AddMedia("tone.wav", ClipSpec{"wav", "", "pcm_s16le", 2.0}));
    ASSERT_TRUE(AddMedia("clip.mp4", ClipSpec{"mp4", "mpeg4", "aac", 2.0, 320, 240}));
    std::ofstream(music + "/Locked.M4P") << "protected music";
    std::ofstream(music + "/locked.m4p") << "protected music";
    WriteLibrary({"song.mp3", "tone.wav", "clip.mp4", "Locked.M4P", "locked.m4p"});
    ASSERT_TRUE(WriteDocument());
    SetMessageBoxHook([this](const char* text, const char*, UINT type) {
      boxes.push_back({text, type});
      return answer(text, type);
    });
  }
  void TearDown() override {
    SetMessageBoxHook(nullptr);
    Stop();
  }

  std::unique_ptr<CLyrafoldDialog> Open() { return OpenDialog(); }

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const Box& b : boxes) texts.push_back(b.text);
    return texts;
  }

  std::vector<Box> boxes;
  // The scripted answer: Yes to every question unless the test says otherwise.
  std::function<int(const char*, UINT)> answer = [](const char*, UINT type) {
    return (type & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
  };
};

}  // namespace lyrafold_test

// Helpers for window tests: a display (an Xvfb of the test's own when none
// is set), the toolkit started once per test program, the user's actions as
// the toolkit delivers them to a control, and screenshots for a person to
// look at (saved in $LYRA_TEST_OUTPUT, else ./test-output).
//
// Link a test program with a .cpp that holds LYRA_TOOLKIT_TEST_ENVIRONMENT();
// every test then runs with the toolkit up, on the main thread.
#pragma once

#include <gtest/gtest.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/debug.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <string>

#include "platform/mfc/Windows.h"
#include "platform/mfc/WndInternal.h"

namespace mfc::testing {

// The display of this process: DISPLAY when set, else a fresh Xvfb that lives
// until the program ends.
inline bool EnsureDisplay() {
  if (const char* d = std::getenv("DISPLAY"); d != nullptr && *d != '\0') return true;
  static pid_t server = 0;
  if (server != 0) return true;
  int fds[2];
  if (pipe(fds) != 0) return false;
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    close(fds[0]);
    // The server ends with this program, however it ends, and keeps none of
    // its output streams open.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    int quiet = open("/dev/null", O_RDWR);
    if (quiet >= 0) {
      dup2(quiet, 0);
      dup2(quiet, 1);
      dup2(quiet, 2);
    }
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  char c = 0;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return false;
  }
  server = pid;
  setenv("DISPLAY", (":" + number).c_str(), 1);
  std::atexit([] {
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
  });
  return true;
}

class ToolkitEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_TRUE(EnsureDisplay()) << "no display and no Xvfb";
    ASSERT_TRUE(mfc::StartToolkit()) << "the window toolkit does not start";
    wxInitAllImageHandlers();
  }
  void TearDown() override { mfc::StopToolkit(); }
};

#define LYRA_TOOLKIT_TEST_ENVIRONMENT()                                          \
  static ::testing::Environment* const lyraToolkitEnvironment [[maybe_unused]] = \
      ::testing::AddGlobalTestEnvironment(new ::mfc::testing::ToolkitEnvironment)

// Every assertion of the toolkit from now on fails the test that caused it
// (the toolkit's own handler would show a box and go on).
inline void FailOnToolkitAssertions() {
  wxSetAssertHandler([](const wxString& file, int line, const wxString& function, const wxString& condition,
                        const wxString& message) {
    ADD_FAILURE() << "toolkit assertion " << condition.ToStdString() << " (" << message.ToStdString() << ") in "
                  << function.ToStdString() << " at " << file.ToStdString() << ":" << line;
  });
}

// Lets the toolkit work for a moment (layout, paints, posted messages).
inline void Settle(int milliseconds = 30) {
  mfc::FlushToolkit();
  mfc::RunToolkitLoopUntil([] { return false; }, static_cast<DWORD>(milliseconds));
  mfc::FlushToolkit();
}

// A click on a button, check box or radio button, as the toolkit reports it.
inline void Click(CWnd* control) {
  wxWindow* wx = control->GetWx();
  ASSERT_NE(wx, nullptr);
  if (auto* check = dynamic_cast<wxCheckBox*>(wx)) {
    check->SetValue(!check->GetValue());
    wxCommandEvent e(wxEVT_CHECKBOX, check->GetId());
    e.SetEventObject(check);
    e.SetInt(check->GetValue() ? 1 : 0);
    check->ProcessWindowEvent(e);
  } else if (auto* radio = dynamic_cast<wxRadioButton*>(wx)) {
    radio->SetValue(true);
    wxCommandEvent e(wxEVT_RADIOBUTTON, radio->GetId());
    e.SetEventObject(radio);
    radio->ProcessWindowEvent(e);
  } else if (auto* button = dynamic_cast<wxButton*>(wx)) {
    wxCommandEvent e(wxEVT_BUTTON, button->GetId());
    e.SetEventObject(button);
    button->ProcessWindowEvent(e);
  } else {
    // Our own windows (owner-drawn buttons): a press and a release inside.
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetPosition(wxPoint(2, 2));
    down.SetEventObject(wx);
    wx->ProcessWindowEvent(down);
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetPosition(wxPoint(2, 2));
    up.SetEventObject(wx);
    wx->ProcessWindowEvent(up);
  }
}

// Typing into an edit control or an editable combo box: the text is inserted
// at the caret, as keys would insert it.
inline void Type(CWnd* control, const char* text) {
  wxWindow* wx = control->GetWx();
  ASSERT_NE(wx, nullptr);
  if (auto* t = dynamic_cast<wxTextCtrl*>(wx)) {
    t->WriteText(wxString::FromUTF8(text));
  } else if (auto* c = dynamic_cast<wxComboBox*>(wx)) {
    c->WriteText(wxString::FromUTF8(text));
  } else {
    FAIL() << "not a text control";
  }
}

// A key pressed and released on the control.
inline void PressKey(CWnd* control, int wxKey) {
  wxWindow* wx = control->GetWx();
  ASSERT_NE(wx, nullptr);
  wxKeyEvent down(wxEVT_KEY_DOWN);
  down.m_keyCode = wxKey;
  down.SetEventObject(wx);
  wx->ProcessWindowEvent(down);
  wxKeyEvent up(wxEVT_KEY_UP);
  up.m_keyCode = wxKey;
  up.SetEventObject(wx);
  wx->ProcessWindowEvent(up);
}

// The control loses the keyboard focus to another window (or none).
inline void LoseFocus(CWnd* control, CWnd* to = nullptr) {
  wxWindow* wx = control->GetWx();
  ASSERT_NE(wx, nullptr);
  wxFocusEvent e(wxEVT_KILL_FOCUS, wx->GetId());
  e.SetWindow(to != nullptr ? to->GetWx() : nullptr);
  e.SetEventObject(wx);
  wx->ProcessWindowEvent(e);
}

// The user picks an item of a combo box or list box.
inline void Choose(CWnd* control, int index) {
  wxWindow* wx = control->GetWx();
  ASSERT_NE(wx, nullptr);
  if (auto* c = dynamic_cast<wxComboBox*>(wx)) {
    c->SetSelection(index);
    wxCommandEvent e(wxEVT_COMBOBOX, c->GetId());
    e.SetInt(index);
    e.SetEventObject(c);
    c->ProcessWindowEvent(e);
  } else if (auto* ch = dynamic_cast<wxChoice*>(wx)) {
    ch->SetSelection(index);
    wxCommandEvent e(wxEVT_CHOICE, ch->GetId());
    e.SetInt(index);
    e.SetEventObject(ch);
    ch->ProcessWindowEvent(e);
  } else if (auto* l = dynamic_cast<wxListBox*>(wx)) {
    l->SetSelection(index);
    wxCommandEvent e(wxEVT_LISTBOX, l->GetId());
    e.SetInt(index);
    e.SetEventObject(l);
    l->ProcessWindowEvent(e);
  } else {
    FAIL() << "not a list";
  }
}

inline std::string OutputFolder() {
  const char* configured = std::getenv("LYRA_TEST_OUTPUT");
  std::string folder = configured != nullptr && *configured != '\0' ? configured : "test-output";
  mkdir(folder.c_str(), 0755);
  return folder;
}

// Saves what the screen shows of a top-level window as <name>.png; gives the
// path, empty on failure.
inline std::string SaveScreenshot(wxWindow* wx, const char* name) {
  if (wx == nullptr) return {};
  wx->Raise();
  wx->Update();
  Settle(150);
  wxRect r(wx->GetScreenPosition(), wx->GetSize());
  wxBitmap shot(r.width, r.height, 24);
  wxMemoryDC memory(shot);
  wxScreenDC screen;
  // The drawing library keeps a copy of what it last read of the screen until
  // it is told the screen changed: tell it, or every shot shows the first.
  if (wxGraphicsContext* gc = screen.GetGraphicsContext(); gc != nullptr && gc->GetNativeContext() != nullptr) {
    using Target = void* (*)(void*);
    using MarkDirty = void (*)(void*);
    static auto target = reinterpret_cast<Target>(dlsym(RTLD_DEFAULT, "cairo_get_target"));
    static auto markDirty = reinterpret_cast<MarkDirty>(dlsym(RTLD_DEFAULT, "cairo_surface_mark_dirty"));
    if (target != nullptr && markDirty != nullptr) markDirty(target(gc->GetNativeContext()));
  }
  memory.Blit(0, 0, r.width, r.height, &screen, r.x, r.y);
  memory.SelectObject(wxNullBitmap);
  std::string path = OutputFolder() + "/" + name + ".png";
  return shot.SaveFile(wxString::FromUTF8(path.c_str()), wxBITMAP_TYPE_PNG) ? path : std::string();
}

inline std::string SaveScreenshot(CWnd* window, const char* name) {
  return SaveScreenshot(window != nullptr ? window->GetWx() : nullptr, name);
}

}  // namespace mfc::testing

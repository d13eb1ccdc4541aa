// The main dialog's menu as the user opens it (F10) and chooses from it with
// the keyboard, the program's application object answering what the dialog
// does not: every item opens what it names, and what the program binds to
// nothing is greyed.
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>

#include "app/LyrafoldApp.h"
#include "app/wintests/sync_fixture.h"
#include "platform/mfc/testing/MenuInput.h"
#include "platform/mfc/WndInternal.h"
#include "uikit/app/WebLinks.h"

namespace {
constexpr DWORD kMenuGuardMs = 30000;  // failure guard only
}  // namespace

namespace lyrafold_test {
namespace {

// Cancels each modal dialog that shows, noting its caption, as a user
// closes it: the program's own dialogs with their Cancel command, the
// toolkit's (the file choosers) with their Cancel answer. Runs from a timer,
// as the dialog runs its own loop.
class DialogCloser {
 public:
  DialogCloser() {
    mTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Look(); });
    mTimer.Start(20);
  }
  ~DialogCloser() { mTimer.Stop(); }
  std::vector<std::string> captions;
  static std::vector<GtkWindow*> ShownModals() {
    std::vector<GtkWindow*> shown;
    GList* tops = gtk_window_list_toplevels();
    for (GList* l = tops; l != nullptr; l = l->next)
      if (gtk_window_get_modal(GTK_WINDOW(l->data)) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
        shown.push_back(GTK_WINDOW(l->data));
    g_list_free(tops);
    return shown;
  }

 private:
  void Look() {
    for (GtkWindow* modal : ShownModals()) {
      if (mCancelled.count(modal) != 0) continue;
      mCancelled.insert(modal);
      const char* title = gtk_window_get_title(modal);
      captions.push_back(title != nullptr ? title : "");
      for (wxWindow* top : wxTopLevelWindows) {
        WindowSlot* slot = top->GetHandle() == GTK_WIDGET(modal) ? WindowSlot::Of(top) : nullptr;
        if (slot != nullptr && slot->wnd != nullptr) {
          slot->wnd->PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
          return;
        }
      }
      if (GTK_IS_DIALOG(modal)) gtk_dialog_response(GTK_DIALOG(modal), GTK_RESPONSE_CANCEL);
      return;
    }
  }
  std::set<GtkWindow*> mCancelled;
  wxTimer mTimer;
};

class MainMenu : public SyncFixture {
 protected:
  void SetUp() override {
    SyncFixture::SetUp();
    mfc::testing::FailOnToolkitAssertions();
    // What the desktop is asked to open is written down instead.
    opened = home.Path("opened.txt");
    const std::string opener = home.Path("opener.sh");
    std::ofstream(opener) << "#!/bin/sh\necho \"$1\" >> '" << opened << "'\n";
    ::chmod(opener.c_str(), 0755);
    setenv("LYRA_URL_OPENER", opener.c_str(), 1);
  }
  void TearDown() override {
    // The file choosers join the display's session bus, which ends with this
    // program's Xvfb; GLib would end the program then, before it reports.
    if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
      g_dbus_connection_set_exit_on_close(bus, FALSE);
      g_object_unref(bus);
    }
    unsetenv("LYRA_URL_OPENER");
    wxSetDefaultAssertHandler();
    SyncFixture::TearDown();
  }
  std::string Opened() const {
    std::ifstream in(opened);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  CLyrafoldApp app;
  std::string opened;
};

TEST_F(MainMenu, EveryItemOpensWhatItNamesAndWhatNothingAnswersIsGreyed) {
  mfc::testing::MenuInput input;
  ASSERT_TRUE(input.HasInput());
  std::unique_ptr<CLyrafoldDialog> dialog = Open();
  auto f10 = mfc::testing::MenuKeyOn(dialog.get());

  // The menu as it shows: the edit commands (no field to edit) and the
  // update check are greyed.
  input.Start(f10, {});
  ASSERT_TRUE(mfc::RunToolkitLoopUntil([&] { return input.Finished(); }, kMenuGuardMs));
  std::vector<std::string> greyed;
  for (const mfc::testing::MenuInput::Item& item : input.Items())
    if (!item.sensitive) greyed.push_back(item.path.back());
  EXPECT_EQ(input.Items().size(), 18u);
  EXPECT_EQ(greyed,
            (std::vector<std::string>{"Undo", "Redo", "Cut", "Copy", "Paste", "Clear", "Select All", "Auto Update..."}));

  const std::string help = std::string(UDirectoryUtils::GetAppDirectory()) + "help.html";
  struct Case {
    std::vector<std::string> path;
    const char* caption;  // the dialog it opens, or
    std::string opens;    // what the desktop opens
  } cases[] = {
      {{"&File", "Open Settings..."}, "Open File", ""},
      {{"&File", "Save Settings..."}, "Save File", ""},
      {{"&File", "Options..."}, "Options", ""},
      {{"Advanced", "File Parsers..."}, "File Parsers", ""},
      {{"Advanced", "Video Decoders..."}, "Video Decoders", ""},
      {{"Advanced", "Audio Decoders..."}, "Audio Decoders", ""},
      {{"&Help", "Contents"}, nullptr, help},
      {{"&Help", "Go to Ombrelle Website"}, nullptr, UWebAddresses::kHomePageAddress},
      {{"&Help", "&About Ombrelle Lyrafold..."}, "About Ombrelle Lyrafold", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.back());
    DialogCloser closer;
    ::unlink(opened.c_str());
    input.Start(f10, c.path);
    ASSERT_TRUE(mfc::RunToolkitLoopUntil(
        [&] {
          return input.Finished() && (c.caption ? !closer.captions.empty() && DialogCloser::ShownModals().empty()
                                                : Opened().find('\n') != std::string::npos);
        },
        kMenuGuardMs));
    ASSERT_EQ(input.Failure(), "");
    if (c.caption) {
      EXPECT_EQ(closer.captions, std::vector<std::string>{c.caption});
    } else {
      EXPECT_EQ(Opened(), c.opens + "\n");
      EXPECT_TRUE(closer.captions.empty());
    }
  }
  std::ifstream page(help);
  std::stringstream text;
  text << page.rdbuf();
  EXPECT_NE(text.str().find("<title>Ombrelle Lyrafold Help</title>"), std::string::npos) << help;
  EXPECT_TRUE(Texts().empty());

  dialog->DestroyWindow();
  dialog.reset();

  // "Exit" ends the dialog as the program runs it: modal, as the main window.
  CLyrafoldDialog modal;
  app.m_pMainWnd = &modal;
  input.Start(mfc::testing::MenuKeyOn(&modal), {"&File", "E&xit"});
  // A menu that never reaches "Exit" fails the test instead of leaving the
  // dialog running.
  wxTimer guard;
  guard.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { modal.EndDialog(-2); });
  guard.StartOnce(kMenuGuardMs);
  EXPECT_EQ(modal.DoModal(), IDCANCEL) << input.Failure();
  guard.Stop();
  app.m_pMainWnd = nullptr;
  ASSERT_TRUE(mfc::RunToolkitLoopUntil([&] { return input.Finished(); }, kMenuGuardMs));
  EXPECT_EQ(input.Failure(), "");
}

}  // namespace
}  // namespace lyrafold_test

// The start of an application built on the toolkit: its application object
// and its persistent main dialog, with the About box and the links menus.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>

#include "corekit/persist/PersistObject.h"
#include "corekit/persist/PersistStorage.h"
#include "platform/mfc/CmdUI.h"
#include "platform/mfc/CommandIds.h"
#include "platform/mfc/Shell.h"
#include "platform/mfc/testing/LayoutCheck.h"
#include "platform/mfc/testing/ToolkitTest.h"
#include "platform/win32/testing/TempHome.h"
#include "uikit/app/MainWindows.h"
#include "uikit/app/OmbrelleApp.h"
#include "uikit/app/SmallWindows.h"
#include "platform/mfc/Resources.h"
#include "uikit/app/WebLinks.h"
#include "uikit/dialogs/CommonDialogs.h"
#include "uikit/dialogs/ProgressDialogs.h"
#include "winkit/WindowsProgressAction.h"
#include "uikit/storage/PersistStorageUtils.h"
#include "winkit/ApplicationUtils.h"
#include "winkit/DirectoryUtils.h"

namespace fs = std::filesystem;

namespace {

// SetUp registers the template under this id and CMainDialog is created from it, so both must use
// the same number.
constexpr UINT kMainTemplate = 30001;

class CTestApp : public COmbrelleApp {
 public:
  // The tests look names up under this same id; the name found for it contains "Lyrafold", which
  // the links below rely on.
  CTestApp() { mApplicationId.SetId(34921); }
};

class CTestDocument : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("xtdc");
  LONG GetObjectType() override { return kType; }
  bool IsInstanceOf(LONG type) override { return type == kType || CPersistObject::IsInstanceOf(type); }
  CPersistObject* Clone() override { return new CTestDocument(*this); }
  void SaveSelf(const char* key, CPersistStorage& st) override {
    // The base part goes first here and in LoadSelf, and both use the key "Playlist"; a key
    // changed on one side only would lose the text at the next start.
    CPersistObject::SaveSelf(key, st);
    st.Save("Playlist", playlist.c_str());
  }
  void LoadSelf(const char* key, CPersistStorage& st) override {
    CPersistObject::LoadSelf(key, st);
    UPersistUtils::Load(st, "Playlist", playlist);
  }
  CString playlist;
};

class CMainDialog : public CPersistentAppDialog {
 public:
  // The dialog works on its own member, so a test can set the document before closing and read it
  // after the next start.
  CMainDialog() : CPersistentAppDialog(kMainTemplate, nullptr) { SetData(&document); }
  BOOL OnInitDialog() override {
    // The bar is built and attached before the base class initialises, so that the links menus
    // find a bar to join; the first test expects them between Edit and Help.
    mBar.CreateMenu();
    for (const char* name : {"File", "Edit", "Help"}) {
      CMenu popup;
      popup.CreatePopupMenu();
      popup.AppendMenu(MF_STRING, ID_APP_ABOUT, "Item");
      // Detach hands the menu to the bar. Without it popup's destructor would destroy the menu at
      // the end of each pass.
      mBar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup.Detach()), name);
    }
    SetMenu(&mBar);
    return CPersistentAppDialog::OnInitDialog();
  }
  // Only records the call, so the window outlives WM_CLOSE and the test can look at it before
  // destroying it itself.
  void Close() override { closed = true; }
  CTestDocument document;
  bool closed = false;

 private:
  CMenu mBar;
};

// One category with two entries and one download group. Clipper and "Download DX" turn up in the
// expected menus, while Lyrafold is the running application and must not.
const char* const kLinks =
    "[Link]\nClipper=https://clipper.example/\n"
    "[Category 0]\nname=Video\n0=Clipper\n1=Lyrafold\n"
    "[Download 0]\n0=Download DX\n"
    "[Download DX]\ndefault=1\n";

// Joins the item texts with commas, so that one comparison checks texts, number and order. A null
// menu gives "", which shows up as a failed comparison.
std::string MenuTexts(CMenu* menu) {
  std::string out;
  for (int i = 0; menu != nullptr && i < menu->GetMenuItemCount(); ++i) {
    CString text;
    menu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
    out += (i > 0 ? "," : "") + std::string(text);
  }
  return out;
}

class AppDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // The temporary home comes first because the links path is asked for and written to below.
    // Each test gets a new one, so a window.ini or Data.xml left by another test cannot satisfy
    // its checks.
    home = std::make_unique<win32::testing::TempHome>();
    DialogTemplate t;
    t.id = kMainTemplate;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    t.cx = 220, t.cy = 90;
    t.caption = "Main";
    t.items = {dlg::LText("Playlists", -1, 7, 7, 100, 10), dlg::DefPushButton("Sync", IDOK, 163, 69, 50, 14)};
    RegisterDialogTemplate(t);
    std::string links(UWebAddresses::GetLinksFile());
    // The output stream creates a file but no folders, so the parent path has to exist first.
    fs::create_directories(fs::path(links).parent_path());
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // a test starts.
    std::ofstream(links) << kLinks;
  }
  void TearDown() override { home.reset(); }
  std::unique_ptr<win32::testing::TempHome> home;
};

// Runs two dialogs one after the other under one application: the first stores its place and
// document, the second has to find both again.
TEST_F(AppDialog, StartsRemembersItsPlaceAndSavesItsDocument) {
  CTestApp app;
  ASSERT_TRUE(app.InitInstance());
  EXPECT_STREQ(app.m_pszAppName, UApplicationUtils::GetShortApplicationName(34921));
  EXPECT_STREQ(app.m_pszRegistryKey, "Ombrelle");
  EXPECT_NE(app.GetDebugLogger(), nullptr);

  const std::string userFolder = UDirectoryUtils::GetUserAppDataDirectory();
  const fs::path data = fs::path(userFolder) / "Data.xml";
  const fs::path location = fs::path(userFolder) / "window.ini";
  // Declared outside the block because the second dialog's place is compared with it after the
  // first dialog is gone.
  CRect moved;
  {
    CMainDialog main;
    ASSERT_TRUE(main.Create(kMainTemplate, nullptr));
    main.ShowWindow(SW_SHOW);
    mfc::testing::Settle();
    CString title;
    main.GetWindowText(title);
    EXPECT_EQ(std::string(title), std::string(UApplicationUtils::GetApplicationNameWithVersion()));
    // The comparison above would also hold if both sides were empty; this pins down a real name.
    EXPECT_NE(std::string(title).find("Lyrafold"), std::string::npos) << std::string(title);
    EXPECT_TRUE(main.IsTracking());

    // The links menus from links.ini, before the last item of the bar.
    CMenu* bar = main.GetMenu();
    EXPECT_EQ(MenuTexts(bar), "File,Edit,Download,Demo,Help");
    EXPECT_EQ(MenuTexts(bar->GetSubMenu(2)), "Download DX");
    EXPECT_EQ(MenuTexts(bar->GetSubMenu(3)->GetSubMenu(0)), "Clipper");  // its own link is left out
    // The About item joins the system menu where the window has one.
    if (CMenu* system = main.GetSystemMenu(FALSE)) {
      EXPECT_EQ(system->GetMenuItemID(system->GetMenuItemCount() - 1), ID_APP_ABOUT);
    }

    // Showing the window must not have written the file yet, otherwise its existence after the
    // move would prove nothing.
    EXPECT_FALSE(fs::exists(location));
    // With SWP_NOSIZE the two zeros are ignored and only the position changes.
    main.SetWindowPos(nullptr, 140, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    mfc::testing::Settle(100);
    EXPECT_TRUE(fs::exists(location)) << "moving stores the place";
    // Taken after the window has settled, so the later comparison uses the place it really got,
    // which need not be the 140, 120 asked for.
    main.GetWindowRect(&moved);
    EXPECT_FALSE(mfc::testing::SaveScreenshot(&main, "main-dialog").empty());

    main.document.playlist = "Road trip";
    // SendMessage returns after the message has been handled, so the flag and the file can be
    // checked at once.
    main.SendMessage(WM_CLOSE);
    EXPECT_TRUE(main.closed);
    EXPECT_TRUE(fs::exists(data)) << "closing saves the document";
    main.DestroyWindow();
  }
  {
    // The next start finds its place and its document again.
    CMainDialog again;
    ASSERT_TRUE(again.Create(kMainTemplate, nullptr));
    mfc::testing::Settle();
    CRect placed;
    again.GetWindowRect(&placed);
    // The stored text is read only to be printed if the place differs.
    std::ifstream ini(location);
    std::string stored((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
    EXPECT_EQ(placed.left, moved.left) << stored;
    EXPECT_EQ(placed.top, moved.top);
    EXPECT_EQ(std::string(again.document.playlist), "Road trip");
    again.DestroyWindow();
  }
  // Leaving the application also gives up the debug logger that InitInstance made.
  app.ExitInstance();
  EXPECT_EQ(app.GetDebugLogger(), nullptr);
}

TEST_F(AppDialog, MainFrameHasTheTitleAndRemembersItsPlace) {
  // No application object exists in this test, so the id is set directly for the name lookups, for
  // as long as this variable lives.
  StApplicationId id(34921);
  auto* frame = new CPersistentAppFrame;  // deletes itself when destroyed
  ASSERT_TRUE(frame->Create(nullptr, "Frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
  frame->ShowWindow(SW_SHOW);
  mfc::testing::Settle();
  CString title;
  frame->GetWindowText(title);
  EXPECT_EQ(std::string(title), std::string(UApplicationUtils::GetApplicationNameWithVersion()));
  EXPECT_TRUE(frame->IsTracking());
  // Moves and resizes in one call; unlike the dialog test, no SWP_NOSIZE is given here.
  frame->SetWindowPos(nullptr, 60, 70, 320, 210, SWP_NOZORDER);
  mfc::testing::Settle(100);
  EXPECT_TRUE(fs::exists(fs::path(std::string(UDirectoryUtils::GetUserAppDataDirectory())) / "window.ini"));
  frame->DestroyWindow();
}

TEST_F(AppDialog, AFailedStartStepEndsTheStartWithAMessage) {
  class CNoLoggerApp : public CTestApp {
   protected:
    // Returning null makes this one start step fail, while the others stay those of CTestApp.
    CDebugLogger* CreateDebugLogger() override { return nullptr; }
  } app;
  std::string shown;
  // The hook takes the place of the message box: it keeps the text and answers OK, so the test
  // doesn't wait for a user.
  SetMessageBoxHook([&](const char* text, const char*, UINT) {
    shown = text;
    return IDOK;
  });
  EXPECT_FALSE(app.InitInstance());
  // The hook refers to the local variable shown, so it must be removed before the test returns.
  SetMessageBoxHook(nullptr);
  EXPECT_EQ(shown, "The program cannot start: the debug logger cannot be created.");
}

// The About box, closed by itself once it has shown.
class CAboutProbe : public CAboutDialog {
 public:
  BOOL OnInitDialog() override {
    BOOL result = CAboutDialog::OnInitDialog();
    // The values are copied while the dialog exists; once DoModal has returned, its controls can
    // no longer be asked.
    GetWindowText(caption);
    // -1 tells a missing header apart from a header without columns.
    columns = GetComponents().GetHeaderCtrl() != nullptr ? GetComponents().GetHeaderCtrl()->GetItemCount() : -1;
    CString product;
    GetDlgItemText(kAboutProductId, product);
    productText = product;
    // Posted rather than sent, so that OK is handled after the initialisation has finished and
    // DoModal's loop is running.
    PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return result;
  }
  CString caption;
  int columns = 0;
  std::string productText;
};

TEST_F(AppDialog, AboutBoxNamesTheApplication) {
  StApplicationId id(34921);
  CAboutProbe about;
  std::string name = UApplicationUtils::GetApplicationName(34921);
  about.SetTitle(("About " + name).c_str());
  about.SetProduct(name.c_str());
  EXPECT_EQ(about.DoModal(), IDOK);
  EXPECT_EQ(std::string(about.caption), "About " + name);
  EXPECT_EQ(about.productText, name);
  EXPECT_EQ(about.columns, 2);
}

TEST_F(AppDialog, EditCommandsFollowTheFocusedField) {
  constexpr UINT kFieldsTemplate = 30003;
  DialogTemplate t;
  t.id = kFieldsTemplate;
  t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
  t.cx = 200, t.cy = 80;
  t.caption = "Fields";
  // An edit, an editable combo and a pure drop-down list give three kinds of focus target, which
  // differ in the commands they allow.
  t.items = {dlg::EditText(101, 7, 7, 100, 12), dlg::ComboBox(102, 7, 24, 100, 60, CBS_DROPDOWN),
             dlg::ComboBox(103, 7, 41, 100, 60, CBS_DROPDOWNLIST), dlg::LText("Label", 104, 7, 58, 100, 10)};
  RegisterDialogTemplate(t);
  class CFields : public CDialog {
   public:
    CFields() : CDialog(kFieldsTemplate, nullptr) {}
    void DoDataExchange(CDataExchange* dx) override {
      DDX_Control(dx, 101, edit);
      DDX_Control(dx, 102, combo);
      DDX_Control(dx, 103, list);
    }
    CEdit edit;
    CComboBox combo, list;
  } fields;
  ASSERT_TRUE(fields.Create(kFieldsTemplate, nullptr));
  fields.edit.SetWindowText("Playlist");
  fields.combo.SetWindowText("Player");
  mfc::testing::Settle();

  CTestApp app;
  const UINT commands[] = {ID_EDIT_UNDO,  ID_EDIT_REDO,  ID_EDIT_CUT,       ID_EDIT_COPY,
                           ID_EDIT_PASTE, ID_EDIT_CLEAR, ID_EDIT_SELECT_ALL};
  // Gives one digit for each command, in the order of the array. Every command is enabled first,
  // so a 0 means that the handler switched it off and isn't just a default.
  auto states = [&] {
    std::string out;
    for (UINT id : commands) {
      CCmdUI ui(id);
      ui.Enable(TRUE);
      // True means that the application has a handler for the command; the digit alone would not
      // show a missing one.
      EXPECT_TRUE(ui.DoUpdate(&app)) << id;
      out += ui.IsEnabled() ? '1' : '0';
    }
    return out;
  };
  struct Case {
    const char* field;
    std::function<void()> focus;
    const char* states;  // undo, redo, cut, copy, paste, clear, select all
  };
  // In "0000101" only paste and select all are on. Selecting characters 0 to 4 of the edit adds
  // cut, copy and clear, giving "0011111"; the combo's "0011101" differs by having no clear.
  const Case cases[] = {
      {"edit without selection", [&] { fields.edit.SetFocus(), fields.edit.SetSel(2, 2); }, "0000101"},
      {"edit with selection", [&] { fields.edit.SetFocus(), fields.edit.SetSel(0, 4); }, "0011111"},
      {"editable combo with selection", [&] { fields.combo.SetFocus(), fields.combo.SetEditSel(0, 3); }, "0011101"},
      {"drop-down list", [&] { fields.list.SetFocus(); }, "0000000"},
  };
  for (const Case& c : cases) {
    c.focus();
    mfc::testing::Settle();
    // Without keyboard focus the expected digits mean nothing, so the test is skipped instead of
    // failing.
    if (CWnd::GetFocus() == nullptr) GTEST_SKIP() << "the display gives no keyboard focus";
    EXPECT_EQ(states(), c.states) << c.field;
  }
  fields.DestroyWindow();
}

TEST_F(AppDialog, IpPrompterGivesTheDottedAddress) {
  class CIpProbe : public CIpPrompter {
   public:
    BOOL OnInitDialog() override {
      BOOL result = CIpPrompter::OnInitDialog();
      auto* control = static_cast<CIPAddressCtrl*>(GetDlgItem(kIpAddressId));
      // The address on show is read before it is replaced, so one run checks both directions: text
      // to control and control to text.
      control->GetAddress(shown);
      control->SetAddress(10, 0, 0, 7);
      PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      return result;
    }
    DWORD shown = 0;
  } prompter;
  prompter.SetResponseAddress("192.168.1.20");
  ASSERT_EQ(prompter.DoModal(), IDOK);
  // The four parts 192, 168, 1 and 20 are the bytes C0, A8, 01 and 14, with the first part in the
  // highest byte.
  EXPECT_EQ(prompter.shown, 0xC0A80114u);
  EXPECT_EQ(std::string(prompter.GetResponseAddress()), "10.0.0.7");
}

TEST_F(AppDialog, VolumeSliderCommitsWhenTheThumbIsReleased) {
  class CSliderProbe : public CVolumeSliderDialog {
   public:
    BOOL OnInitDialog() override {
      BOOL result = CVolumeSliderDialog::OnInitDialog();
      auto* slider = static_cast<CSliderCtrl*>(GetDlgItem(kVolumeSliderId));
      shown = slider->GetPos();
      CRect outer;
      GetWindowRect(&outer);
      corner = outer.TopLeft();
      slider->SetPos(30);
      // Imitates the message that a slider sends its parent when the thumb is let go. The slider's
      // handle goes along, since a scroll message without one stands for the window's own scroll
      // bar.
      PostMessage(WM_VSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(slider->GetSafeHwnd()));
      return result;
    }
    int shown = -1;
    CPoint corner;
  } dialog;
  // Set before DoModal because the dialog places itself by it: its top left corner is expected at
  // the button's right and top edges, 240 and 150.
  CVolumeSliderDialog::sButtonRect = CRect(200, 150, 240, 170);
  dialog.SetVolume(80);
  ASSERT_EQ(dialog.DoModal(), IDOK);
  // The slider counts from the top, so the position is 100 minus the volume: 80 shows as 20, and
  // position 30 comes back as 70.
  EXPECT_EQ(dialog.shown, 20);  // loud at the top
  EXPECT_EQ(dialog.GetVolume(), 70);
  EXPECT_EQ(dialog.corner, CPoint(240, 150));
  unsigned char volume = 5;
  // With a null first argument Prompt gives false and must leave the caller's volume alone.
  EXPECT_FALSE(CVolumeSliderDialog::Prompt(nullptr, volume));
  EXPECT_EQ(volume, 5);
}

// Answers the question once: ticks "Apply to All" when asked to, then Yes.
class CRepeatProbe : public CRepeatPrompter {
 public:
  BOOL OnInitDialog() override {
    BOOL result = CRepeatPrompter::OnInitDialog();
    ++shown;
    auto* box = static_cast<CButton*>(GetDlgItem(kApplyToAllId));
    // The style bit is tested because IsWindowVisible also depends on the dialog itself, which is
    // not on screen yet during initialisation.
    offered = (box->GetStyle() & WS_VISIBLE) != 0;
    if (tick) {
      // SetCheck sends no click, so one is posted as well. It is queued ahead of the answer and is
      // therefore handled before the dialog closes.
      box->SetCheck(BST_CHECKED);
      PostMessage(WM_COMMAND, MAKEWPARAM(kApplyToAllId, BN_CLICKED), 0);
    }
    PostMessage(WM_COMMAND, MAKEWPARAM(answerYes ? IDYES : IDNO, BN_CLICKED), 0);
    return result;
  }
  int shown = 0;
  bool offered = false;
  bool tick = false;
  bool answerYes = true;
};

TEST_F(AppDialog, RepeatPrompterRemembersAnAnswerForAll) {
  CRepeatProbe prompter;
  prompter.answerYes = false;
  // The box isn't ticked, so this No holds for one question only and the next one is asked again.
  EXPECT_FALSE(prompter.Prompt("First?", true));
  EXPECT_TRUE(prompter.offered);
  prompter.tick = true;
  prompter.answerYes = true;
  EXPECT_TRUE(prompter.Prompt("Second?", true));
  EXPECT_EQ(prompter.shown, 2);
  // Ticked: answered without asking until reset.
  prompter.answerYes = false;
  // The probe would answer No by now, so true can only come from the remembered Yes; the unchanged
  // count shows that no dialog opened.
  EXPECT_TRUE(prompter.Prompt("Third?", true));
  EXPECT_EQ(prompter.shown, 2);
  prompter.Reset();
  prompter.tick = false;
  // After Reset the question is shown again. The second argument false hides the box, so an answer
  // for all can't be given here.
  EXPECT_FALSE(prompter.Prompt("Fourth?", false));
  EXPECT_FALSE(prompter.offered);
  EXPECT_EQ(prompter.shown, 3);
}

TEST_F(AppDialog, IconRotatorAndTray) {
  CIconRotator empty;
  empty.SetRotate(true);  // no icons: nothing to rotate, no period to divide
  EXPECT_FALSE(empty.IsRotating());
  EXPECT_EQ(empty.GetIcon(), nullptr);

  CMainDialog main;
  ASSERT_TRUE(main.Create(kMainTemplate, nullptr));
  // The text is longer than a tray tip can be: the system's field has 128 characters with its
  // terminator, so 127 of the 200 remain.
  main.SetTipText(std::string(200, 't').c_str());
  main.SetTrayIcon();
  // The buffer is larger than the whole text, so the shortening measured below isn't caused by the
  // buffer.
  char tip[256] = {};
  ASSERT_TRUE(mfc::TrayIconShown(main.GetSafeHwnd(), 100, tip, sizeof(tip)));
  EXPECT_EQ(std::string(tip).size(), 127u);
  EXPECT_TRUE(main.IsIconShown());
  // A double click on the icon brings the hidden window back.
  main.ShowWindow(SW_HIDE);
  ASSERT_TRUE(mfc::ClickTrayIcon(main.GetSafeHwnd(), 100, WM_LBUTTONDBLCLK));
  // The click is worked off by the message loop, so the test runs it until the window is visible,
  // for 3000 milliseconds at most.
  mfc::RunToolkitLoopUntil([&] { return main.IsWindowVisible() != FALSE; }, 3000);
  EXPECT_TRUE(main.IsWindowVisible());
  main.ResetTrayIcon();
  EXPECT_FALSE(mfc::TrayIconShown(main.GetSafeHwnd(), 100));
  main.DestroyWindow();

  EXPECT_FALSE(CTaskBarDialog::GetMinimizeToSystemTray());
  CTaskBarDialog::SetMinimizeToSystemTray(true);
  EXPECT_TRUE(CTaskBarDialog::GetMinimizeToSystemTray());

  CPopupMenu popup;
  popup.AddItem("First", 1);
  popup.AddItem("Second", 2);
  // "Second" was added last but sits at position 0, so a new item goes to the front.
  EXPECT_EQ(popup.GetMenu().GetMenuItemID(0), 2u);
}

TEST_F(AppDialog, BitmapWindowShowsAPictureFileAtItsSize) {
  Picture red;
  red.width = 8, red.height = 6;
  red.bgra.assign(8 * 6 * 4, 0);
  // Each pixel takes four bytes in the order blue, green, red, alpha, so offsets 2 and 3 make it
  // an opaque red; 8 by 6 pixels need 192 bytes.
  for (size_t i = 0; i < red.bgra.size(); i += 4) red.bgra[i + 2] = 255, red.bgra[i + 3] = 255;
  std::vector<BYTE> bmp = WriteBmp(red);
  std::string file = (fs::path(std::string(UDirectoryUtils::GetMyDocumentsDirectory())) / "red.bmp").string();
  // Binary mode keeps bytes that look like line ends unchanged, and the temporary stream is closed
  // before Load opens the file.
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), bmp.size());

  CBitmapWindow window;
  // The window starts at 64 by 48 while the picture is 8 by 6, so the sizes compared below agree
  // only if Load has matched them.
  ASSERT_TRUE(window.CreateEx(0, nullptr, "Picture", WS_POPUP | WS_VISIBLE, 10, 10, 64, 48, nullptr, nullptr));
  mfc::testing::Settle();
  window.Load(file.c_str());
  CRect client;
  window.GetClientRect(&client);
  EXPECT_EQ(window.GetPicture().GetBitmapWidth(), client.Width());
  EXPECT_EQ(window.GetPicture().GetBitmapHeight(), client.Height());
  EXPECT_NE(window.GetPicture().GetDc(), nullptr);
  window.DestroyWindow();
}

TEST_F(AppDialog, TooltipWindowMakesItsTooltipOnFirstUse) {
  CTooltipWindow window;
  ASSERT_TRUE(window.CreateEx(0, nullptr, "Picker", WS_POPUP | WS_VISIBLE, 10, 10, 80, 40, nullptr, nullptr));
  EXPECT_EQ(window.GetToolTip().GetSafeHwnd(), nullptr) << "none before first use";
  // Activating doesn't create the tooltip; that is left to the first message passing through
  // PreTranslateMessage.
  window.ActivateTooltip(true);
  EXPECT_EQ(window.GetToolTip().GetSafeHwnd(), nullptr);

  // A mouse message made by hand and passed straight to PreTranslateMessage, so the test needs no
  // real pointer.
  MSG move{};
  move.hwnd = window.GetSafeHwnd();
  move.message = WM_MOUSEMOVE;
  EXPECT_FALSE(window.PreTranslateMessage(&move)) << "the message goes on";
  ASSERT_NE(window.GetToolTip().GetSafeHwnd(), nullptr);
  EXPECT_FALSE(window.GetToolTip().IsActive()) << "inactive until it has a text";
  EXPECT_EQ(window.GetToolTip().GetMaxTipWidth(), 400);
  window.ActivateTooltip(true);
  EXPECT_FALSE(window.GetToolTip().IsActive()) << "no tool yet";

  // A null text adds no tool, so the count stays 0 and there is still nothing to activate.
  window.SetTooltipText(nullptr);
  EXPECT_EQ(window.GetToolTip().GetToolCount(), 0);
  window.SetTooltipText("Pick a window");
  window.MakeTooltip("Pick the player's window");
  EXPECT_EQ(window.GetToolTip().GetToolCount(), 1) << "one tool, its text replaced";
  CString text;
  // The single tool is registered for the window under id 1; the second text replaced the first
  // without adding another tool.
  window.GetToolTip().GetText(text, &window, 1);
  EXPECT_EQ(std::string(text), "Pick the player's window");
  EXPECT_TRUE(window.GetToolTip().IsActive());
  window.ActivateTooltip(false);
  EXPECT_FALSE(window.GetToolTip().IsActive());
  window.DestroyWindow();
}

// A run standing still at fixed values, so the texts and bar positions can be checked exactly
// whenever the dialog asks.
class CountingAction : public CWindowsProgressAction {
 public:
  char* GetText() override { return const_cast<char*>("Converting track 2 of 5"); }
  double GetProgress() override { return 0.4; }
  double GetPassedTime() override { return 125; }
  double GetEstimateTime() override { return 187; }
  char* GetDetailText() override { return const_cast<char*>("Song.m4a"); }
  double GetDetailProgress() override { return 0.75; }
};

class Recorder : public CListener {
 public:
  bool ListenToMessage(LONG message, const void* p, const void* q) override {
    // Counts, then passes the message on to the base class, whose result stays the answer.
    if (message == kProgressCancelMessage) ++cancels;
    if (message == kProgressSkipMessage) ++skips;
    return CListener::ListenToMessage(message, p, q);
  }
  int cancels = 0, skips = 0;
};

TEST_F(AppDialog, ProgressDialogShowsTheRunAndAnnouncesCancel) {
  CountingAction action;
  CProgressDialog progress(50);
  Recorder recorder;
  // recorder is declared after progress and so destroyed before it; it has to be removed at the
  // end, or the dialog would keep a pointer to a dead listener.
  progress.AddListener(&recorder);
  progress.SetAction(&action, false);
  progress.Start("Sync");
  ASSERT_NE(progress.GetSafeHwnd(), nullptr);
  EXPECT_FALSE(progress.GetDlgItem(kProgressSkipId)->IsWindowVisible());
  // Start opens the window but the texts arrive with a later update, so the loop runs until the
  // main text is there, for 5 seconds at most.
  mfc::RunToolkitLoopUntil(
      [&] {
        CString text;
        progress.GetDlgItemText(kProgressMainTextId, text);
        return !text.IsEmpty();
      },
      5000);
  CString text, time;
  progress.GetDlgItemText(kProgressMainTextId, text);
  progress.GetDlgItemText(kProgressMainTimeId, time);
  EXPECT_EQ(std::string(text), "Converting track 2 of 5");
  // The passed time of 125 seconds is two minutes and five seconds.
  EXPECT_EQ(std::string(time), "00:02:05");
  // The bars count in percent: 0.4 becomes 40 and the detail's 0.75 becomes 75.
  EXPECT_EQ(static_cast<CProgressCtrl*>(progress.GetDlgItem(kProgressMainBarId))->GetPos(), 40);
  EXPECT_EQ(static_cast<CProgressCtrl*>(progress.GetDlgItem(kProgressDetailBarId))->GetPos(), 75);
  mfc::testing::Settle(300);
  mfc::testing::ExpectGoodLayout(&progress, "progress-dialog");
  // The dialog around the progress panel shows the same run.
  CProgressDialog2 around(50);
  around.SetAction(&action, true);
  around.Start("Sync");
  mfc::testing::Settle(300);
  mfc::testing::ExpectGoodLayout(&around, "progress-dialog-2");
  around.End();

  // Cancel is only announced to the listeners and stops the timer; the window stays until the
  // owner of the run calls End.
  progress.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  EXPECT_EQ(recorder.cancels, 1);
  EXPECT_NE(progress.GetSafeHwnd(), nullptr) << "open until the run ends it";
  EXPECT_FALSE(progress.GetTimer().IsActive());
  progress.End();
  EXPECT_EQ(progress.GetSafeHwnd(), nullptr);
  progress.RemoveListener(&recorder);
}

}  // namespace

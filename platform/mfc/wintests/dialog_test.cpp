/*
 * Builds dialogs from a template registered in code and checks their layout, data exchange,
 * message routing, modal closing, menus and the hooks that stand in for system dialogs. SetUp
 * registers the template, Create or DoModal builds a SettingsDialog from it, and OnInitDialog
 * binds the members and copies their values into the controls. From then on the dialog's handlers
 * append to events, which the tests compare with the input they simulated. Hooks are set
 * process-wide and capture locals of a test, so they have to be cleared before that test's locals
 * go away.
 */
#include <gtest/gtest.h>
#include <wx/dcscreen.h>

#include <thread>
#include <vector>

#include "platform/mfc/testing/ToolkitTest.h"

namespace {

using mfc::testing::Settle;

// These numbers tie the template, the DDX calls and the message map together; a control is found
// only if all three use the same one.
constexpr UINT kTemplate = 31000;
constexpr int kName = 1001;
constexpr int kKind = 1002;
constexpr int kLoud = 1003;
constexpr int kApply = 1004;
constexpr int kTitle = 1005;
constexpr int kChoices = 1006;
constexpr int kFast = 1007;
constexpr int kSlow = 1008;
constexpr DWORD kGuardMs = 10000;

void RegisterTemplate() {
  DialogTemplate t;
  t.id = kTemplate;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.cx = 200;
  t.cy = 120;
  t.caption = "Settings";
  // Positions and sizes are dialog units, not pixels. Fast carries WS_GROUP and Slow follows it
  // directly, which makes them one radio group counted from Fast: 0 is Fast, 1 is Slow.
  t.items = {
      dlg::LText("Name:", kTitle, 7, 9, 40, 8),
      dlg::EditText(kName, 50, 7, 100, 14, ES_AUTOHSCROLL),
      dlg::ComboBox(kKind, 50, 26, 100, 60, CBS_DROPDOWNLIST),
      dlg::AutoCheckBox("Loud", kLoud, 50, 44, 60, 10),
      dlg::AutoRadioButton("Fast", kFast, 50, 58, 50, 10, WS_GROUP),
      dlg::AutoRadioButton("Slow", kSlow, 100, 58, 50, 10),
      dlg::ListBox(kChoices, 7, 72, 80, 40),
      dlg::PushButton("Apply", kApply, 100, 99, 40, 14),
      dlg::DefPushButton("OK", IDOK, 143, 99, 50, 14),
  };
  RegisterDialogTemplate(t);
}

// A dialog of the kind the system's dialogs are: members bound by id, handlers
// in its message map.
class SettingsDialog : public CDialog {
 public:
  SettingsDialog() : CDialog(kTemplate) {}

  CEdit m_name;
  CComboBox m_kind;
  CButton m_loud;
  // The values of these three members go into the controls when the dialog opens, so the defaults
  // mean the text "first", a checked box and Slow selected.
  CString m_text = "first";
  int m_check = 1;
  int m_speed = 1;
  std::vector<std::string> events;

 protected:
  // Runs in both directions, as dx tells. The DDX_Control lines come first so that the members are
  // attached to their controls before values move.
  void DoDataExchange(CDataExchange* dx) override {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kName, m_name);
    DDX_Control(dx, kKind, m_kind);
    DDX_Control(dx, kLoud, m_loud);
    DDX_Text(dx, kName, m_text);
    DDX_Check(dx, kLoud, m_check);
    DDX_Radio(dx, kFast, m_speed);
  }
  BOOL OnInitDialog() override {
    // The base call runs the data exchange, which binds m_kind; adding strings before it would
    // have no window to go to. It also fills the edit, so "change:first" is logged ahead of
    // "init".
    CDialog::OnInitDialog();
    m_kind.AddString("Audio");
    m_kind.AddString("Video");
    events.push_back("init");
    return TRUE;
  }
  void OnApply() { events.push_back("apply"); }
  void OnNameChange() {
    CString text;
    // Reads the control itself, since m_text keeps its old value until UpdateData(TRUE).
    m_name.GetWindowText(text);
    events.push_back("change:" + text.str());
  }
  void OnKindChange() { events.push_back("kind:" + std::to_string(m_kind.GetCurSel())); }
  void OnLoud() { events.push_back("loud:" + std::to_string(m_loud.GetCheck())); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SettingsDialog, CDialog)
ON_BN_CLICKED(kApply, OnApply)
ON_EN_CHANGE(kName, OnNameChange)
ON_CBN_SELCHANGE(kKind, OnKindChange)
ON_BN_CLICKED(kLoud, OnLoud)
END_MESSAGE_MAP()

class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override { RegisterTemplate(); }
  // Drops the hook even when a test stops early on a failed assertion; its captures refer to
  // locals that are gone by then.
  void TearDown() override { SetMessageBoxHook(nullptr); }
};

TEST_F(Dialogs, TemplateUnitsBecomePixelsWithTheFontsMetrics) {
  SettingsDialog d;
  ASSERT_TRUE(d.Create(kTemplate));
  // The base units measured here, independently: the average width of the
  // letters and the character height of the template's font.
  CFont font;
  // The size is in tenths of a point, so 80 is 8 points.
  font.CreatePointFont(80, "MS Sans Serif");
  wxScreenDC dc;
  dc.SetFont(CFont::ToolkitFont(static_cast<HFONT>(font.GetSafeHandle())));
  wxCoord w = 0;
  wxCoord h = 0;
  dc.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", &w, &h);
  // Average width of the 52 letters, rounded to the nearest pixel: for w = 338, 338 / 26 = 13 and
  // (13 + 1) / 2 = 7, where the exact value is 6.5.
  int bx = (w / 26 + 1) / 2;
  int by = dc.GetCharHeight();
  EXPECT_EQ(d.GetBaseUnits(), CSize(bx, by));
  // A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
  // height; with bx = 6, 200 units are 300 pixels.
  auto px = [&](int units) { return MulDiv(units, bx, 4); };
  auto py = [&](int units) { return MulDiv(units, by, 8); };

  CRect client;
  d.GetClientRect(&client);
  EXPECT_EQ(client, CRect(0, 0, px(200), py(120)));
  struct Case {
    int id;
    int x, y, cx, cy;
  };
  for (Case c : {Case{kTitle, 7, 9, 40, 8}, Case{kName, 50, 7, 100, 14}, Case{kApply, 100, 99, 40, 14},
                 Case{IDOK, 143, 99, 50, 14}, Case{kChoices, 7, 72, 80, 40}}) {
    CWnd* item = d.GetDlgItem(c.id);
    ASSERT_NE(item, nullptr) << c.id;
    CRect r;
    item->GetWindowRect(&r);
    d.ScreenToClient(&r);
    // Position and size are converted separately and then added, because rounding makes a
    // difference: with bx = 5, OK ends at 179 + 63 = 242, while converting 143 + 50 in one go
    // gives 241.
    EXPECT_EQ(r, CRect(px(c.x), py(c.y), px(c.x) + px(c.cx), py(c.y) + py(c.cy)))
        << "control " << c.id << " at " << c.x << "," << c.y;
  }
  CRect mapped(10, 20, 30, 40);
  d.MapDialogRect(&mapped);
  EXPECT_EQ(mapped, CRect(px(10), py(20), px(30), py(40)));
  d.DestroyWindow();
}

TEST_F(Dialogs, ControlsReachTheHandlersOfTheMessageMap) {
  SettingsDialog d;
  ASSERT_TRUE(d.Create(kTemplate));
  d.ShowWindow(SW_SHOW);
  Settle();
  // Filling the edit during the initialisation is a change too.
  EXPECT_EQ(d.events, (std::vector<std::string>{"change:first", "init"}));
  // Drops the start-up entries so that the later comparison holds just the simulated input.
  d.events.clear();

  // The members took over the template's controls.
  EXPECT_EQ(d.GetDlgItem(kName), &d.m_name);
  EXPECT_EQ(d.GetDlgItem(kKind), &d.m_kind);
  CString text;
  d.m_name.GetWindowText(text);
  EXPECT_EQ(text, "first");
  EXPECT_EQ(d.m_loud.GetCheck(), BST_CHECKED);
  // m_speed is 1, the second button of the group.
  EXPECT_EQ(d.IsDlgButtonChecked(kSlow), 1u);
  EXPECT_EQ(d.IsDlgButtonChecked(kFast), 0u);

  mfc::testing::Click(d.GetDlgItem(kApply));
  // Puts the caret behind the five letters of "first", so the typed "!" is appended and replaces
  // nothing.
  d.m_name.SetSel(5, 5);
  mfc::testing::Type(&d.m_name, "!");
  mfc::testing::Choose(&d.m_kind, 1);
  mfc::testing::Click(&d.m_loud);
  // The box started out checked, so one click leaves it at 0.
  EXPECT_EQ(d.events, (std::vector<std::string>{"apply", "change:first!", "kind:1", "loud:0"}));
  EXPECT_EQ(d.m_kind.GetCurSel(), 1);
  CString kind;
  d.m_kind.GetLBText(1, kind);
  EXPECT_EQ(kind, "Video");

  mfc::testing::Click(d.GetDlgItem(kFast));
  ASSERT_TRUE(d.UpdateData(TRUE));
  EXPECT_EQ(d.m_text, "first!");
  EXPECT_EQ(d.m_check, 0);
  EXPECT_EQ(d.m_speed, 0);
  // A start value the exchange would not produce itself, so a call that did nothing would show.
  int kindIndex = -5;
  CString kindText;
  // An exchange object made by hand runs single DDX calls outside DoDataExchange; TRUE reads from
  // the controls, FALSE writes to them.
  CDataExchange save(&d, TRUE);
  DDX_CBIndex(&save, kKind, kindIndex);
  DDX_CBString(&save, kKind, kindText);
  EXPECT_EQ(kindIndex, 1);
  EXPECT_EQ(kindText, "Video");
  CDataExchange load(&d, FALSE);
  kindText = "Audio";
  DDX_CBString(&load, kKind, kindText);
  EXPECT_EQ(d.m_kind.GetCurSel(), 0) << "the combo selects the item with the text";
  d.DestroyWindow();
  EXPECT_EQ(d.m_name.m_hWnd, nullptr) << "members let go of their windows with the dialog";
}

TEST_F(Dialogs, ModalDialogEndsByAPostedCommand) {
  // A worker asks the dialog to close the way its OK button would.
  std::thread worker;
  // Shared between the two threads. The handle is stored before go is set, so a worker that sees
  // go also sees a valid handle.
  std::atomic<HWND> dialog{nullptr};
  std::atomic<bool> go{false};
  worker = std::thread([&] {
    while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ::PostMessage(dialog.load(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  // The dialog tells the worker its window once it is up.
  class Starting : public SettingsDialog {
   public:
    // Must be set before DoModal, since OnInitDialog calls it unconditionally and an empty
    // std::function throws.
    std::function<void(HWND)> started;
    BOOL OnInitDialog() override {
      BOOL r = SettingsDialog::OnInitDialog();
      started(m_hWnd);
      return r;
    }
  } modal;
  modal.m_text = "typed";
  modal.started = [&](HWND h) {
    dialog = h;
    go = true;
  };
  // Blocks in the dialog's own message loop. The posted IDOK is handled there, on this thread, and
  // OnOK ends the loop.
  INT_PTR result = modal.DoModal();
  worker.join();
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(modal.m_text, "typed") << "OnOK took the controls' values";
  EXPECT_EQ(modal.m_hWnd, nullptr);
  EXPECT_FALSE(IsWindow(dialog.load()));
  CDialog missing(31999u);
  EXPECT_EQ(missing.DoModal(), -1) << "no such template";
}

TEST_F(Dialogs, MessageBoxesAreAnsweredByTheHook) {
  std::vector<std::string> asked;
  SetMessageBoxHook([&](const char* text, const char* caption, UINT type) {
    asked.push_back(std::string(caption) + ":" + text);
    // The mask strips the icon bits, so MB_YESNO | MB_ICONQUESTION still compares equal to
    // MB_YESNO.
    return (type & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
  });
  EXPECT_EQ(AfxMessageBox("Delete it?", MB_YESNO | MB_ICONQUESTION), IDNO);
  SettingsDialog d;
  ASSERT_TRUE(d.Create(kTemplate));
  EXPECT_EQ(d.MessageBox("Saved.", "Lyrafold"), IDOK);
  // A number that is no number: the exchange fails and says so.
  int value = 0;
  d.SetDlgItemText(kName, "12x");
  CDataExchange dx(&d, TRUE);
  bool failed = false;
  try {
    // Reading "12x" as an integer first shows a message box, the third entry in asked, and then
    // throws to abandon the exchange.
    DDX_Text(&dx, kName, value);
  } catch (...) {
    failed = true;
  }
  EXPECT_TRUE(failed);
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[1], "Lyrafold:Saved.");
  d.DestroyWindow();
}

TEST_F(Dialogs, FileAndFolderDialogsAnswerThroughTheirHooks) {
  FileDialogRequest seen{};
  // Stands in for the file dialog: it keeps the request, picks the filter through index and
  // returns the chosen paths. An empty list means the user cancelled.
  SetFileDialogHook([&](const FileDialogRequest& r, DWORD* index) {
    seen = r;
    *index = 2;
    return std::vector<std::string>{"/tmp/out/song"};
  });
  // The filter holds pairs of label and pattern separated by bars, with a double bar at the end.
  CFileDialog save(FALSE, "mp3", "song", OFN_OVERWRITEPROMPT, "MP3 (*.mp3)|*.mp3|All (*.*)|*.*||");
  ASSERT_EQ(save.DoModal(), IDOK);
  EXPECT_FALSE(seen.open);
  EXPECT_EQ(seen.filter, "MP3 (*.mp3)|*.mp3|All (*.*)|*.*||");
  EXPECT_EQ(save.GetPathName(), "/tmp/out/song.mp3") << "the default extension is added";
  EXPECT_EQ(save.GetFileName(), "song.mp3");
  EXPECT_EQ(save.GetFileTitle(), "song");
  EXPECT_EQ(save.GetFileExt(), "mp3");
  EXPECT_EQ(save.m_ofn.nFilterIndex, 2u);
  SetFileDialogHook([](const FileDialogRequest&, DWORD*) { return std::vector<std::string>{}; });
  CFileDialog open(TRUE);
  EXPECT_EQ(open.DoModal(), IDCANCEL);
  // TearDown resets the message box hook alone, so this one and the folder hook are cleared by the
  // test.
  SetFileDialogHook(nullptr);

  SetFolderDialogHook(
      [](const char* title, const char*) { return std::string(title) == "Pick" ? "/media/player" : ""; });
  EXPECT_EQ(BrowseForFolder(nullptr, "Pick", "/"), "/media/player");
  EXPECT_EQ(BrowseForFolder(nullptr, "Other", "/"), "");
  SetFolderDialogHook(nullptr);
}

TEST_F(Dialogs, ScreenshotOfADialogWithControls) {
  SettingsDialog d;
  ASSERT_TRUE(d.Create(kTemplate));
  d.m_kind.SetCurSel(0);
  CListBox list;
  // SettingsDialog has no member for the list box, so a local object takes over the control the
  // template created.
  list.SubclassDlgItem(kChoices, &d);
  list.AddString("One");
  list.AddString("Two");
  list.SetCurSel(1);
  d.ShowWindow(SW_SHOW);
  std::string path = mfc::testing::SaveScreenshot(&d, "dialog-with-controls");
  EXPECT_FALSE(path.empty());
  d.DestroyWindow();
}

}  // namespace

namespace {

// The toolkit has no menu bar on a dialog: its menu opens as a popup with
// F10 (wherever the focus is) or a right click on the dialog itself, and the
// choice arrives as the command it names.
class MenuDialog : public SettingsDialog {
 public:
  std::vector<UINT> commands;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    // A zero lParam marks a command from a menu; controls pass their window handle there. Passing
    // everything on to the base keeps the message map working.
    if (lParam == 0) commands.push_back(LOWORD(wParam));
    return SettingsDialog::OnCommand(wParam, lParam);
  }
  void OnOptions() {}
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(MenuDialog, SettingsDialog)
ON_COMMAND(40001, OnOptions)
END_MESSAGE_MAP()

TEST_F(Dialogs, ADialogsMenuOpensWithF10OrARightClickOnTheDialog) {
  CMenu bar;
  ASSERT_TRUE(bar.CreateMenu());
  CMenu file;
  ASSERT_TRUE(file.CreatePopupMenu());
  file.AppendMenu(MF_STRING, 40001, "&Options...");
  file.AppendMenu(MF_STRING | MF_GRAYED, 40002, "&Save");
  // Detach hands the popup to the bar. Otherwise the destructor of file would destroy a menu the
  // bar still shows.
  bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(file.Detach()), "&File");
  int shown = 0;
  UINT answer = 40001;
  // Counts the openings and returns the command the user would have picked. The single item it
  // expects is the File entry of the bar.
  SetPopupMenuHook([&](CMenu& menu) {
    ++shown;
    EXPECT_EQ(menu.GetMenuItemCount(), 1);
    return answer;
  });

  MenuDialog d;
  ASSERT_TRUE(d.Create(kTemplate));
  d.ShowWindow(SW_SHOW);
  Settle();
  wxKeyEvent f10(wxEVT_CHAR_HOOK);
  f10.m_keyCode = WXK_F10;
  d.GetWx()->ProcessWindowEvent(f10);
  EXPECT_EQ(shown, 0) << "a dialog without a menu leaves F10 alone";

  d.SetMenu(&bar);
  d.m_name.SetFocus();
  wxKeyEvent again(wxEVT_CHAR_HOOK);
  again.m_keyCode = WXK_F10;
  d.GetWx()->ProcessWindowEvent(again);
  CRect box;
  d.GetWindowRect(&box);
  // WM_CONTEXTMENU carries screen coordinates, so the point is taken from the window rectangle.
  d.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(d.GetSafeHwnd()), MAKELPARAM(box.left + 5, box.top + 5));
  d.m_name.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(d.m_name.GetSafeHwnd()), MAKELPARAM(0, 0));
  // From here the hook picks the greyed Save: the menu still opens and raises shown to 3, but no
  // command follows, so commands stays at two.
  answer = 40002;
  d.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(d.GetSafeHwnd()), MAKELPARAM(box.left + 5, box.top + 5));
  Settle();
  EXPECT_EQ(shown, 3) << "F10 and the two right clicks on the dialog; the edit's own stays its own";
  EXPECT_EQ(d.commands, (std::vector<UINT>{40001, 40001})) << "a greyed item is never chosen";
  SetPopupMenuHook(nullptr);
  // Takes the menu off the dialog while bar still exists.
  d.SetMenu(nullptr);
  d.DestroyWindow();
}

}  // namespace

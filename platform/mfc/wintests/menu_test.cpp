// A dialog's menu as the toolkit shows it, and where its commands go: the
// dialog, then its owner, then the application object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/CmdUI.h"
#include "platform/mfc/CommandIds.h"
#include "platform/mfc/testing/MenuInput.h"
#include "platform/mfc/testing/ToolkitTest.h"

namespace {

using mfc::testing::Settle;

constexpr UINT kTemplate = 31200;
constexpr UINT kMenu = 31200;
constexpr int kEdit = 1001;
// Commands as the programs number them: the class library's (from 0xE000),
// the resource editor's (from 0x8000) and the links menus' (0xD000).
constexpr UINT kOptions = 32772;
// Stands in no message map here, so a command with it must reach nobody and its menu item must
// come up greyed.
constexpr UINT kUnbound = 32777;
constexpr UINT kOwnerOnly = 32790;
constexpr UINT kLink = 0xD000;
constexpr UINT kExit = 0xE141u;
constexpr DWORD kGuardMs = 20000;  // failure guard only

void RegisterResources() {
  DialogTemplate t;
  t.id = kTemplate;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  t.cx = 200;
  t.cy = 80;
  t.caption = "Main";
  t.items = {dlg::EditText(kEdit, 7, 7, 120, 14, ES_AUTOHSCROLL)};
  RegisterDialogTemplate(t);
  // The trailing empty list is the item's submenu; only the MF_POPUP entries below fill it.
  auto item = [](const char* text, UINT id, UINT flags = MF_STRING) { return MenuItemTemplate{text, id, flags, {}}; };
  RegisterMenuResource(
      kMenu, {
                 {"&File", 0, MF_POPUP, {item("Open Settings...", ID_FILE_OPEN), item("Options...", kOptions),
                                         item("", 0, MF_SEPARATOR), item("E&xit", kExit)}},
                 {"Edit", 0, MF_POPUP, {item("Undo", ID_EDIT_UNDO), item("Cu&t\tCtrl+X", ID_EDIT_CUT)}},
                 {"&Help", 0, MF_POPUP,
                  {item("Auto Update...", kUnbound), item("Links", kLink), item("Owner's", kOwnerOnly),
                   item("Greyed", ID_HELP_FINDER, MF_GRAYED), item("&About...", ID_APP_ABOUT)}},
             });
}

// Who got which command.
std::vector<std::string> gLog;

class App : public CWinApp {
 public:
  bool editable = false;
  CWnd* forward = nullptr;  // a command the about handler sends on, to route afresh
 protected:
  void OnAbout() {
    gLog.push_back("app:about");
    // Sent while the about command is still being handled, so a second routing starts inside the
    // first one.
    if (forward != nullptr) forward->SendMessage(WM_COMMAND, MAKEWPARAM(kLink, 0), 0);
  }
  void OnLink() { gLog.push_back("app:link"); }
  void OnOptions() { gLog.push_back("app:options"); }
  void OnControl() { gLog.push_back("app:control"); }
  void OnUpdateCut(CCmdUI* ui) { ui->Enable(editable ? TRUE : FALSE); }
  DECLARE_MESSAGE_MAP()
};

// The entries for kEdit and SC_CLOSE are there to catch a command that travels too far: the
// routing test expects neither to arrive. Cut shares their handler, so "app:control" counts as a
// success only where Cut was chosen.
BEGIN_MESSAGE_MAP(App, CWinApp)
ON_COMMAND(ID_APP_ABOUT, OnAbout)
ON_COMMAND(kLink, OnLink)
ON_COMMAND(kOptions, OnOptions)
ON_COMMAND(kEdit, OnControl)
ON_COMMAND(SC_CLOSE, OnControl)
ON_COMMAND(ID_EDIT_CUT, OnControl)
ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, OnUpdateCut)
END_MESSAGE_MAP()

class Owner : public CDialog {
 public:
  Owner() : CDialog(kTemplate) {}

 protected:
  void OnOwnerOnly() { gLog.push_back("owner:owner's"); }
  void OnOptions() { gLog.push_back("owner:options"); }
  DECLARE_MESSAGE_MAP()
};

// kOptions is also in the application's map, so the logged name tells which of the two was asked
// first.
BEGIN_MESSAGE_MAP(Owner, CDialog)
ON_COMMAND(kOwnerOnly, OnOwnerOnly)
ON_COMMAND(kOptions, OnOptions)
END_MESSAGE_MAP()

class Main : public CDialog {
 public:
  Main() : CDialog(kTemplate) {}
  bool handlesOpen = true;

 protected:
  void OnOpen() { gLog.push_back("dialog:open"); }
  void OnExit() { gLog.push_back("dialog:exit"); }
  void OnUpdateOpen(CCmdUI* ui) { ui->Enable(handlesOpen ? TRUE : FALSE); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Main, CDialog)
ON_COMMAND(ID_FILE_OPEN, OnOpen)
ON_COMMAND(kExit, OnExit)
ON_UPDATE_COMMAND_UI(ID_FILE_OPEN, OnUpdateOpen)
END_MESSAGE_MAP()

class Menus : public ::testing::Test {
 protected:
  // The log is global because handlers of three classes write to it. It is emptied before and
  // after a test so that no entry carries over into the next one.
  void SetUp() override {
    mfc::testing::FailOnToolkitAssertions();
    RegisterResources();
    gLog.clear();
  }
  void TearDown() override {
    wxSetDefaultAssertHandler();
    gLog.clear();
  }
  App app;
};

// The high word and lParam are 0, as for a command chosen from a menu and not sent by a control.
BOOL Send(CWnd& to, UINT id) { return static_cast<BOOL>(to.SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0)); }

TEST_F(Menus, ACommandGoesToTheDialogThenItsOwnerThenTheApplication) {
  Owner owner;
  ASSERT_TRUE(owner.Create(kTemplate));
  Main main;
  ASSERT_TRUE(main.Create(kTemplate, &owner));
  struct Case {
    UINT id;
    const char* reached;  // empty: nobody
  } cases[] = {
      {ID_FILE_OPEN, "dialog:open"},     // the dialog's own
      {kOwnerOnly, "owner:owner's"},     // its owner's
      {kOptions, "owner:options"},       // the owner before the application
      {ID_APP_ABOUT, "app:about"},       // the application's
      {kUnbound, ""},                    // nobody's
      {static_cast<UINT>(kEdit), ""},    // a control's id stays with the dialog
      {SC_CLOSE, ""},                    // so does a system command
  };
  // The whole log is compared, not just its last entry, so a command that is handled twice fails
  // as well as one that goes to the wrong place.
  for (const Case& c : cases) {
    gLog.clear();
    Send(main, c.id);
    EXPECT_EQ(gLog, c.reached[0] ? std::vector<std::string>{c.reached} : std::vector<std::string>{}) << c.id;
  }

  // An update query travels the same way.
  CCmdUI cut(ID_EDIT_CUT);
  app.editable = false;
  // DoUpdate reports that a handler was found, not that the command is enabled. Neither dialog has
  // an update handler for Cut, so the query gets to the application, which disables it while
  // editable is false.
  EXPECT_TRUE(cut.DoUpdate(&main));
  EXPECT_FALSE(cut.IsEnabled());

  // Owners that own each other: each is asked once, the application last.
  owner.SetOwner(&main);
  // main is owned by owner and owner now by main. Started from either end, the about command must
  // still get to the application once, which makes two entries, and the unbound one must come to
  // an end without adding a third.
  gLog.clear();
  Send(main, ID_APP_ABOUT);
  Send(owner, ID_APP_ABOUT);
  Send(main, kUnbound);
  EXPECT_EQ(gLog, (std::vector<std::string>{"app:about", "app:about"}));

  // What a handler runs routes its own commands afresh.
  Main other;
  ASSERT_TRUE(other.Create(kTemplate, &owner));
  app.forward = &other;
  gLog.clear();
  // The about command passes main and owner and reaches the application, whose handler sends kLink
  // to other. That goes by the same owner to the same application; if those asked by the outer
  // command were still skipped, "app:link" would be missing.
  Send(main, ID_APP_ABOUT);
  EXPECT_EQ(gLog, (std::vector<std::string>{"app:about", "app:link"}));
  // Cleared before other is destroyed, so that the application keeps no pointer to a window that
  // is gone.
  app.forward = nullptr;
  other.DestroyWindow();
  main.DestroyWindow();
  owner.DestroyWindow();
}

TEST_F(Menus, TheMenuOpensWithTheProgramsIdsAndEachChoiceReachesItsHandler) {
  mfc::testing::MenuInput input;
  ASSERT_TRUE(input.HasInput());
  Owner owner;
  ASSERT_TRUE(owner.Create(kTemplate));
  Main main;
  ASSERT_TRUE(main.Create(kTemplate, &owner));
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(kMenu));
  main.SetMenu(&menu);
  main.ShowWindow(SW_SHOW);
  Settle();
  auto f10 = mfc::testing::MenuKeyOn(&main);

  struct Case {
    std::vector<std::string> path;
    const char* reached;
  } cases[] = {
      {{"&File", "Open Settings..."}, "dialog:open"},
      {{"&File", "Options..."}, "owner:options"},
      {{"&File", "E&xit"}, "dialog:exit"},
      {{"&Help", "Links"}, "app:link"},
      {{"&Help", "Owner's"}, "owner:owner's"},
      {{"&Help", "&About..."}, "app:about"},
  };
  for (const Case& c : cases) {
    gLog.clear();
    input.Start(f10, c.path);
    // Two waits, because the command may arrive after the key input has finished. The failure text
    // is checked between them, so a path that could not be followed is reported at once and not as
    // a timeout.
    ASSERT_TRUE(mfc::RunToolkitLoopUntil([&] { return input.Finished(); }, kGuardMs)) << c.path.back();
    ASSERT_EQ(input.Failure(), "") << c.path.back();
    ASSERT_TRUE(mfc::RunToolkitLoopUntil([&] { return !gLog.empty(); }, kGuardMs)) << c.path.back();
    EXPECT_EQ(gLog, std::vector<std::string>{c.reached}) << c.path.back();
  }

  // What nothing handles, what the resource greys and what an update handler
  // disables cannot be chosen; the update handlers are asked each time.
  auto sensitive = [&] {
    // The last element of a path is the item's own label, so the list holds the names of the
    // enabled items in menu order.
    std::vector<std::string> on;
    for (const mfc::testing::MenuInput::Item& i : input.Items())
      if (i.sensitive) on.push_back(i.path.back());
    return on;
  };
  app.editable = false;
  main.handlesOpen = false;
  // An empty path chooses nothing; the run serves to collect the items and their state.
  input.Start(f10, {});
  ASSERT_TRUE(mfc::RunToolkitLoopUntil([&] { return input.Finished(); }, kGuardMs));
  // Three under File, as the separator does not count, two under Edit and five under Help.
  EXPECT_EQ(input.Items().size(), 10u);
  // Labels come back without the ampersand and the shortcut text, so "E&xit" reads "Exit". Undo
  // and "Auto Update..." have no handler, "Greyed" is grey in the resource, and the update
  // handlers disable "Open Settings..." and "Cut".
  EXPECT_EQ(sensitive(), (std::vector<std::string>{"Options...", "Exit", "Links", "Owner's", "About..."}));
  app.editable = true;
  main.handlesOpen = true;
  input.Start(f10, {});
  ASSERT_TRUE(mfc::RunToolkitLoopUntil([&] { return input.Finished(); }, kGuardMs));
  EXPECT_EQ(sensitive(), (std::vector<std::string>{"Open Settings...", "Options...", "Exit", "Cut", "Links", "Owner's",
                                                   "About..."}));
  // Must be empty before the start, since the wait below takes any entry as the sign that the
  // command came.
  gLog.clear();
  input.Start(f10, {"Edit", "Cu&t\tCtrl+X"});
  ASSERT_TRUE(mfc::RunToolkitLoopUntil([&] { return input.Finished() && !gLog.empty(); }, kGuardMs));
  EXPECT_EQ(input.Failure(), "");
  EXPECT_EQ(gLog, std::vector<std::string>{"app:control"});

  // Taken off while the window and the local CMenu both still exist.
  main.SetMenu(nullptr);
  main.DestroyWindow();
  owner.DestroyWindow();
}

}  // namespace

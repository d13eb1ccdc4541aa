// Panels that hold a document or a stack of pages, and the folder chooser.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "corekit/persist/PersistObject.h"
#include "corekit/persist/PersistStorage.h"
#include "platform/mfc/CommandIds.h"
#include "platform/mfc/testing/ToolkitTest.h"
#include "platform/win32/testing/TempHome.h"
#include "uikit/dialogs/FilePrompter.h"
#include "uikit/panels/DocumentPanels.h"
#include "uikit/panels/PanelStack.h"
#include "winkit/DirectoryUtils.h"

namespace fs = std::filesystem;

namespace {

constexpr UINT kHostTemplate = 30201;
constexpr UINT kChildTemplate = 30202;

// The smallest document that can be saved: one text. SaveSelf, LoadSelf and Clear each call the
// base first, so the base's part is handled along with the text.
class CNote : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("xnot");
  LONG GetObjectType() override { return kType; }
  // Accepts its own type and whatever the base accepts, so a note also passes where a base type is
  // asked for.
  bool IsInstanceOf(LONG type) override { return type == kType || CPersistObject::IsInstanceOf(type); }
  CPersistObject* Clone() override { return new CNote(*this); }
  void SaveSelf(const char* key, CPersistStorage& st) override {
    CPersistObject::SaveSelf(key, st);
    st.Save("Text", text.c_str());
  }
  void LoadSelf(const char* key, CPersistStorage& st) override {
    CPersistObject::LoadSelf(key, st);
    UPersistUtils::Load(st, "Text", text);
  }
  void Clear() override {
    CPersistObject::Clear();
    text.Empty();
  }
  CString text;
};

// Counts how often a panel announces a change of its document or path, and passes each message on
// to the base.
class CCounter : public CListener {
 public:
  bool ListenToMessage(LONG message, const void* p, const void* q) override {
    if (message == kTopPanelDocumentMessage) ++replaced;
    return CListener::ListenToMessage(message, p, q);
  }
  int replaced = 0;
};

// Supplies its own note as the document the file commands work on, and counts the calls of
// Refresh.
class CNotePanel : public CTopPanel {
 public:
  CNotePanel() : CTopPanel(kChildTemplate, nullptr) {}
  CPersistObject* GetObjectA() override { return &note; }
  void Refresh() override { ++refreshed; }
  CNote note;
  int refreshed = 0;
};

// Two pages made from the same child template. The accessors let the tests reach the inherited
// controls, and allowPrevious lets them refuse a step back.
class CSettingsPages : public CStackSettingsPanel {
 public:
  void SetupPanels() override {
    mStack.AddPanel(&one, &p1, "One");
    mStack.AddPanel(&two, &p2, "Two");
  }
  bool OnPrevious() override { return allowPrevious; }
  CButton& Next() { return mNext; }
  CButton& Previous() { return mPrevious; }
  CComboBox& Combo() { return mCombo; }
  CStackPanelInfo one, two;
  CPanel p1{kChildTemplate, nullptr}, p2{kChildTemplate, nullptr};
  bool allowPrevious = true;
};

// Packs the id into the low word and BN_CLICKED into the high word. BN_CLICKED is 0, as is the
// high word of a menu command, so this serves the buttons and the ID_FILE_ commands alike.
void Command(CWnd& window, UINT id) { window.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

class DocumentPanels : public ::testing::Test {
 protected:
  // The temporary home comes first, so that it is in place before a panel reads or writes files.
  // Both templates must be registered before a window is created from them.
  void SetUp() override {
    home = std::make_unique<win32::testing::TempHome>();
    DialogTemplate host;
    host.id = kHostTemplate;
    host.style = WS_POPUP | WS_CAPTION;
    host.cx = 330, host.cy = 190;
    host.caption = "Host";
    RegisterDialogTemplate(host);
    DialogTemplate child;
    child.id = kChildTemplate;
    child.style = WS_CHILD;
    child.cx = 100, child.cy = 40;
    child.items = {dlg::LText("Panel", -1, 4, 4, 80, 10)};
    RegisterDialogTemplate(child);
    ASSERT_TRUE(hostWindow.Create(kHostTemplate, nullptr));
  }
  // The hooks capture locals of the test by reference, so they must not outlive it. The home goes
  // last, after the host window has ended.
  void TearDown() override {
    hostWindow.DestroyWindow();
    SetFileDialogHook(nullptr);
    SetFolderDialogHook(nullptr);
    home.reset();
  }
  std::unique_ptr<win32::testing::TempHome> home;
  CDialog hostWindow{kHostTemplate, nullptr};
};

TEST_F(DocumentPanels, StackSettingsPanelMovesWithItsButtons) {
  CSettingsPages panel;
  panel.SetFreeFlow(false);
  ASSERT_TRUE(panel.CreateInWindow(&hostWindow, false));
  EXPECT_EQ(panel.Combo().GetCount(), 2);
  EXPECT_FALSE(panel.Combo().IsWindowEnabled()) << "without free flow only the buttons move";
  EXPECT_FALSE(panel.Previous().IsWindowEnabled());
  EXPECT_TRUE(panel.Next().IsWindowEnabled());
  EXPECT_EQ(panel.GetDlgItem(IDOK), nullptr) << "a panel has no OK";

  Command(panel, kStackNextId);
  EXPECT_EQ(panel.Combo().GetCurSel(), 1);
  EXPECT_FALSE(panel.Next().IsWindowEnabled()) << "last page";
  EXPECT_TRUE(panel.Previous().IsWindowEnabled());
  // A false from OnPrevious keeps the page: the selection stays 1 here and goes to 0 only once it
  // is allowed again.
  panel.allowPrevious = false;
  Command(panel, kStackPreviousId);
  EXPECT_EQ(panel.Combo().GetCurSel(), 1) << "the panel kept its page";
  panel.allowPrevious = true;
  Command(panel, kStackPreviousId);
  EXPECT_EQ(panel.Combo().GetCurSel(), 0);
  panel.DestroyWindow();
}

TEST_F(DocumentPanels, MainPanelLoadsAndSavesTheDefaultDocument) {
  const fs::path data = fs::path(UDirectoryUtils::GetUserAppDataDirectory()) / "Data.xml";
  CNote note;
  {
    CMainPanel panel(kChildTemplate, nullptr);
    // The panel works on the caller's note, not on a copy: text set on it below is what gets
    // saved. SetData has to precede CreateInWindow, which already loads the document.
    panel.SetData(&note);
    ASSERT_TRUE(panel.CreateInWindow(&hostWindow, false));
    note.text = "kept";
    EXPECT_FALSE(fs::exists(data));
    panel.DestroyWindow();
    EXPECT_TRUE(fs::exists(data)) << "the window's end saves the document";
  }
  // Overwritten in memory, so the "kept" expected below can only have come from the file.
  note.text = "other";
  CMainPanel again(kChildTemplate, nullptr);
  again.SetData(&note);
  ASSERT_TRUE(again.CreateInWindow(&hostWindow, false));
  EXPECT_EQ(std::string(note.text), "kept") << "the window's start loads it";
  again.DestroyWindow();
}

TEST_F(DocumentPanels, TopPanelFileCommands) {
  const std::string file = (fs::path(home->Root()) / "note.tst").string();
  int asked = 0;
  std::string answer;
  FileDialogRequest last{};
  // Stands in for the file dialog. An empty answer returns no paths, which means cancelled;
  // otherwise the answer is the one chosen path. The locals are captured by reference, so each
  // step below sets the answer for the next command and reads the last request.
  SetFileDialogHook([&](const FileDialogRequest& request, DWORD*) {
    ++asked;
    last = request;
    return answer.empty() ? std::vector<std::string>{} : std::vector<std::string>{answer};
  });
  CNotePanel panel;
  CCounter counter;
  panel.AddListener(&counter);
  ASSERT_TRUE(panel.CreateInWindow(&hostWindow, false));
  EXPECT_EQ(std::string(panel.GetFilePath()), "");

  // Save without a path asks as Save As; cancelling changes nothing.
  panel.note.text = "first";
  Command(panel, ID_FILE_SAVE);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(last.open);
  EXPECT_NE(last.filter.find("Test (*.tst)|*.tst|"), std::string::npos) << last.filter;
  EXPECT_EQ(std::string(panel.GetFilePath()), "");
  EXPECT_EQ(counter.replaced, 0);

  // With an answer the same command now succeeds: it asks a second time, writes the file and takes
  // over the path. The new path is what raises the count to 1.
  answer = file;
  Command(panel, ID_FILE_SAVE);
  EXPECT_EQ(std::string(panel.GetFilePath()), file);
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(counter.replaced, 1);

  // With a path, Save writes without asking.
  panel.note.text = "second";
  Command(panel, ID_FILE_SAVE);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(counter.replaced, 1);

  // New empties the text and the path and is announced, which makes 2. The file on disk still
  // holds "second", and the open below reads it back.
  Command(panel, ID_FILE_NEW);
  EXPECT_EQ(std::string(panel.note.text), "");
  EXPECT_EQ(std::string(panel.GetFilePath()), "");
  EXPECT_EQ(counter.replaced, 2);

  // The answer is still the saved file. Refresh has run exactly once by the end of this step, so
  // the saves and New did not call it.
  Command(panel, ID_FILE_OPEN);
  EXPECT_TRUE(last.open);
  EXPECT_EQ(std::string(panel.note.text), "second");
  EXPECT_EQ(std::string(panel.GetFilePath()), file);
  EXPECT_EQ(panel.refreshed, 1);
  EXPECT_EQ(counter.replaced, 3);

  // No answer means cancelled, so the path and the count of 3 must stay.
  answer.clear();
  Command(panel, ID_FILE_OPEN);
  EXPECT_EQ(std::string(panel.GetFilePath()), file) << "a cancelled open changes nothing";
  EXPECT_EQ(counter.replaced, 3);

  // A Save As that cannot write keeps the old path, tells nobody, and says so.
  std::string reported;
  // Catches the error box, which would otherwise wait for a user, and answers OK.
  SetMessageBoxHook([&](const char* text, const char*, UINT) {
    reported = text;
    return IDOK;
  });
  answer = file + "/inside-a-file.tst";  // a file is no folder
  Command(panel, ID_FILE_SAVE_AS);
  EXPECT_EQ(std::string(panel.GetFilePath()), file);
  EXPECT_EQ(counter.replaced, 3);
  EXPECT_NE(reported.find("could not be saved"), std::string::npos) << reported;
  // Removed here because it refers to the local string and TearDown clears only the file and
  // folder hooks.
  SetMessageBoxHook(nullptr);
  panel.DestroyWindow();
}

TEST_F(DocumentPanels, DirectoryPrompterAsksTheFolderChooser) {
  std::string title, initial, answer = "/music/out";
  // A null title or start folder is turned into an empty string, since a std::string must not be
  // assigned a null pointer.
  SetFolderDialogHook([&](const char* t, const char* i) {
    title = t ? t : "";
    initial = i ? i : "";
    return answer;
  });
  CDirectoryPrompter prompter;
  prompter.SetDefaultPath("/music");
  // No title was set, so the chooser gets the default "Browse..."; the default path becomes its
  // start folder.
  ASSERT_TRUE(prompter.PromptOpen());
  EXPECT_EQ(title, "Browse...");
  EXPECT_EQ(initial, "/music");
  EXPECT_EQ(std::string(prompter.GetPath()), "/music/out");

  // An empty answer counts as a cancel: the prompt returns false and the earlier path remains.
  answer.clear();
  prompter.SetTitle("Output folder");
  EXPECT_FALSE(prompter.PromptSaveAs());
  EXPECT_EQ(title, "Output folder");
  EXPECT_EQ(std::string(prompter.GetPath()), "/music/out") << "cancel keeps the chosen path";
}

}  // namespace

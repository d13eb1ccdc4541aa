// Message boxes as a user meets them (the type's icon, the default button
// with the focus and Return, Escape only where the box can be cancelled),
// modal boxes and dialogs kept above the window they belong to, dialogs that
// hold their controls at the toolkit's heights and keep their template size
// as the least, and the layout checker's findings on a dialog made to fail.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/statbmp.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/mfc/testing/LayoutCheck.h"
#include "platform/mfc/testing/ToolkitTest.h"

namespace {

using mfc::testing::Settle;

constexpr UINT kOwnerTemplate = 31100;
constexpr UINT kFaultyTemplate = 31101;
constexpr UINT kRowTemplate = 31102;

void RegisterTemplates() {
  DialogTemplate owner;
  owner.id = kOwnerTemplate;
  owner.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
  owner.cx = 200;
  owner.cy = 100;
  owner.caption = "Owner";
  owner.items = {dlg::GroupBox("Group", 1, 7, 7, 120, 40), dlg::AutoCheckBox("Inside", 2, 14, 20, 60, 10),
                 dlg::DefPushButton("OK", IDOK, 143, 79, 50, 14)};
  RegisterDialogTemplate(owner);

  DialogTemplate faulty;
  faulty.id = kFaultyTemplate;
  faulty.style = WS_POPUP | WS_CAPTION;
  faulty.cx = 150;
  faulty.cy = 60;
  faulty.caption = "Faulty";
  faulty.items = {dlg::AutoCheckBox("First", 11, 7, 7, 60, 10), dlg::AutoCheckBox("Second", 12, 7, 12, 60, 10),
                  dlg::LText("A label far too long for its place", 13, 7, 30, 20, 8),
                  dlg::EditText(14, 120, 40, 60, 14), dlg::AutoCheckBox("Hidden", 15, 7, 7, 60, 10)};
  faulty.items.back().style &= ~WS_VISIBLE;
  RegisterDialogTemplate(faulty);

  // A row of a settings page: a combo box in a child dialog of one row.
  DialogTemplate row;
  row.id = kRowTemplate;
  row.style = WS_CHILD;
  row.cx = 200;
  row.cy = 9;
  row.items = {dlg::LText("Kind:", -1, 0, 1, 30, 8), dlg::ComboBox(21, 34, 0, 100, 80, CBS_DROPDOWNLIST)};
  RegisterDialogTemplate(row);
}

// Runs `look` on the first shown top-level window of the caption once it is
// up (a modal box runs its own loop: this runs from a timer of the toolkit).
class WhenShown {
 public:
  WhenShown(const char* caption, std::function<void(wxTopLevelWindow*)> look)
      : mCaption(caption), mLook(std::move(look)) {
    mTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      for (wxWindow* top : wxTopLevelWindows) {
        auto* window = dynamic_cast<wxTopLevelWindow*>(top);
        if (window == nullptr || !window->IsShown() || window->GetTitle() != mCaption) continue;
        mTimer.Stop();
        mLook(window);
        return;
      }
    });
    mTimer.Start(20);
  }

 private:
  wxString mCaption;
  std::function<void(wxTopLevelWindow*)> mLook;
  wxTimer mTimer;
};

template <typename T>
std::vector<T*> ChildrenOf(wxWindow* window) {
  std::vector<T*> found;
  for (wxWindow* child : window->GetChildren())
    if (auto* t = dynamic_cast<T*>(child)) found.push_back(t);
  return found;
}

void Key(wxWindow* window, int key) {
  wxKeyEvent e(wxEVT_CHAR_HOOK);
  e.m_keyCode = key;
  e.SetEventObject(window);
  window->ProcessWindowEvent(e);
}

class BoxesAndLayout : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterTemplates(); }
  void SetUp() override {
    ASSERT_TRUE(owner.Create(kOwnerTemplate));
    owner.ShowWindow(SW_SHOW);
    Settle();
  }
  void TearDown() override {
    if (owner.GetSafeHwnd() != nullptr) owner.DestroyWindow();
  }
  CDialog owner{kOwnerTemplate};
};

TEST_F(BoxesAndLayout, AMessageBoxShowsItsIconFocusesItsDefaultButtonAndBelongsToItsOwner) {
  struct Case {
    UINT type;
    const char* icon;  // the picture's name, null for none
    const char* focused;
    int key;
    int answer;  // 0: the key does not end the box
  } cases[] = {
      {MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, "warning", "&No", WXK_RETURN, IDNO},
      {MB_YESNO | MB_ICONQUESTION, "question", "&Yes", WXK_RETURN, IDYES},
      {MB_YESNO | MB_ICONQUESTION, "question", "&Yes", WXK_ESCAPE, 0},
      {MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON3, "warning", "Cancel", WXK_RETURN, IDCANCEL},
      {MB_OKCANCEL | MB_ICONERROR, "error", "OK", WXK_ESCAPE, IDCANCEL},
      {MB_OK | MB_ICONINFORMATION, "information", "OK", WXK_ESCAPE, IDOK},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, nullptr, "&Ignore", WXK_RETURN, IDIGNORE},
      {MB_RETRYCANCEL | MB_DEFBUTTON2, nullptr, "Cancel", WXK_RETURN, IDCANCEL},
  };
  int shot = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    std::string icon = "none", focused;
    bool endedByKey = true;
    wxWindow* parent = nullptr;
    WhenShown look("Question", [&](wxTopLevelWindow* box) {
      parent = box->GetParent();
      for (wxStaticBitmap* picture : ChildrenOf<wxStaticBitmap>(box)) icon = picture->GetName().ToStdString();
      // The focus comes with the window's activation, which a busy display may deliver late.
      const auto focusInBox = [box] {
        wxWindow* focus = wxWindow::FindFocus();
        return focus != nullptr && wxGetTopLevelParent(focus) == box;
      };
      for (int i = 0; i < 250 && !focusInBox(); ++i) Settle(20);
      if (auto* button = dynamic_cast<wxButton*>(wxWindow::FindFocus())) focused = button->GetLabel().ToStdString();
      if (shot++ == 0) mfc::testing::ExpectGoodLayout(box, "message-box");
      Key(box, c.key);
      if (c.answer == 0) {
        // Still open: the question needs one of its buttons.
        endedByKey = false;
        Settle();
        EXPECT_TRUE(box->IsShown());
        Key(box, WXK_RETURN);
      }
    });
    int answer = owner.MessageBox("Remove everything?", "Question", c.type);
    EXPECT_EQ(icon, c.icon != nullptr ? c.icon : "none");
    EXPECT_EQ(focused, c.focused);
    EXPECT_EQ(parent, owner.GetWx()) << "the box stays above its owner";
    if (c.answer != 0) {
      EXPECT_EQ(answer, c.answer);
    }
    EXPECT_EQ(endedByKey, c.answer != 0);
  }
}

TEST_F(BoxesAndLayout, BoxesAndModalDialogsWithoutAnOwnerBelongToTheMainWindow) {
  CWinApp app("Boxes");
  app.m_pMainWnd = &owner;
  wxWindow* boxParent = nullptr;
  {
    WhenShown look("Boxes", [&](wxTopLevelWindow* box) {
      boxParent = box->GetParent();
      Key(box, WXK_RETURN);
    });
    EXPECT_EQ(AfxMessageBox("Saved.", MB_OK), IDOK);
  }
  EXPECT_EQ(boxParent, owner.GetWx());

  CDialog modal(kFaultyTemplate);
  wxWindow* dialogParent = nullptr;
  WhenShown look("Faulty", [&](wxTopLevelWindow* dialog) {
    dialogParent = dialog->GetParent();
    modal.EndDialog(IDOK);
  });
  EXPECT_EQ(modal.DoModal(), IDOK);
  EXPECT_EQ(dialogParent, owner.GetWx());
  app.m_pMainWnd = nullptr;
}

TEST_F(BoxesAndLayout, AResizableDialogIsNeverSmallerThanItsTemplate) {
  wxWindow* window = owner.GetWx();
  const wxSize made = window->GetSize();
  EXPECT_EQ(window->GetMinSize(), made);
  window->SetSize(made.x / 2, made.y / 2);
  Settle();
  EXPECT_GE(window->GetSize().x, made.x);
  EXPECT_GE(window->GetSize().y, made.y);
  // The program itself may make it smaller; that becomes the least.
  owner.SetWindowPos(nullptr, 0, 0, made.x, made.y - 10, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(window->GetMinSize(), wxSize(made.x, made.y - 10));
}

TEST_F(BoxesAndLayout, AChildDialogGrowsToHoldAComboAtItsNaturalHeight) {
  CDialog row(kRowTemplate);
  ASSERT_TRUE(row.Create(kRowTemplate, &owner));
  CWnd* combo = row.GetDlgItem(21);
  ASSERT_NE(combo, nullptr);
  CRect field, client;
  combo->GetWindowRect(&field);
  row.ScreenToClient(&field);
  row.GetClientRect(&client);
  EXPECT_GE(client.bottom, field.bottom) << "the combo's field is inside the row";
  EXPECT_LT(field.Height(), MulDiv(80, row.GetBaseUnits().cy, 8)) << "the dropped list is not counted";
  row.DestroyWindow();
}

TEST_F(BoxesAndLayout, TheCheckerFindsOverlapsControlsOutsideAndCutTexts) {
  EXPECT_TRUE(mfc::testing::LayoutFaults(&owner).empty()) << "a group box encloses its check box";
  CDialog faulty(kFaultyTemplate);
  ASSERT_TRUE(faulty.Create(kFaultyTemplate));
  faulty.ShowWindow(SW_SHOW);
  Settle();
  std::vector<std::string> faults = mfc::testing::LayoutFaults(&faulty);
  auto has = [&](const std::string& a, const std::string& b) {
    for (const std::string& f : faults)
      if (f.find(a) != std::string::npos && f.find(b) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("\"First\"", "overlaps button 12 \"Second\""));
  EXPECT_TRUE(has("edit 14", "lies outside"));
  EXPECT_TRUE(has("static 13", "pixels of width"));
  EXPECT_FALSE(has("Hidden", "")) << "a hidden control is not looked at";
  EXPECT_EQ(faults.size(), 3u) << ::testing::PrintToString(faults);
  faulty.DestroyWindow();
}

}  // namespace

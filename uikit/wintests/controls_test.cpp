/*
 * Exercises the entry fields, the blinking static, the bitmap check box and the icon flasher on
 * one real form. SetUp registers the template and creates the form, whose data exchange ties each
 * control object to its window, so tests work with live windows. Input and timer ticks are
 * delivered as messages or direct calls instead of being waited for. Results are read from the
 * controls, or from recorders that collect broadcasts and posted messages. Posted messages need a
 * Settle before they can be checked.
 */
#include <gtest/gtest.h>
#include <wx/event.h>

#include <string>
#include <vector>

#include "platform/mfc/testing/ToolkitTest.h"
#include "platform/win32/message_queue.h"
#include "uikit/app/WindowsUtils.h"
#include "uikit/controls/Buttons.h"
#include "uikit/controls/EntryFields.h"
#include "uikit/panels/Panel.h"

namespace {

using mfc::testing::Settle;

constexpr UINT kFormTemplate = 32200;
constexpr int kEntry = 1301;
constexpr int kCombo = 1302;
constexpr int kOther = 1303;
constexpr int kBlink = 1304;
constexpr int kCheck = 1305;

void RegisterForm() {
  DialogTemplate t;
  t.id = kFormTemplate;
  t.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
  t.cx = 220;
  t.cy = 100;
  t.caption = "Entries";
  // The check box is owner-drawn because a bitmap button paints itself; the style is what makes
  // Windows ask it to.
  t.items = {
      dlg::EditText(kEntry, 7, 7, 100, 14, ES_AUTOHSCROLL | WS_BORDER),
      dlg::ComboBox(kCombo, 7, 26, 100, 60, CBS_DROPDOWN),
      dlg::EditText(kOther, 7, 44, 100, 14),
      dlg::LText("Blinking", kBlink, 120, 7, 80, 10, WS_VISIBLE),
      dlg::Control("", kCheck, "Button", BS_OWNERDRAW | WS_VISIBLE, 120, 30, 11, 9),
  };
  RegisterDialogTemplate(t);
}

// Who committed, as the broadcast's p names it.
class CommitRecorder : public CListener {
 public:
  bool ListenToMessage(LONG message, const void* p, const void* q) override {
    if (message == kEntryCommittedMessage) {
      // The sender is kept as a bare address, so tests must compare it with a pointer to the same
      // base class that the control broadcasts as.
      senders.push_back(p);
      EXPECT_EQ(q, nullptr);
    }
    return CListener::ListenToMessage(message, p, q);
  }
  std::vector<const void*> senders;
};

class Form : public CDialog {
 public:
  Form() : CDialog(kFormTemplate) {}
  CEntryField entry;
  CEntryCombo combo;
  CEdit other;
  CColorStatic blink;
  CBitmapCheckBox check;
  std::vector<WPARAM> blinks;

 protected:
  afx_msg LRESULT OnBlink(WPARAM id, LPARAM) {
    // The posted message carries the control's id in its first parameter, which tells several
    // blinking controls apart.
    blinks.push_back(id);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
  void DoDataExchange(CDataExchange* dx) override {
    // Each DDX_Control attaches a member to its window. Until Create has run this, the members
    // have no window and can't be used.
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kEntry, entry);
    DDX_Control(dx, kCombo, combo);
    DDX_Control(dx, kOther, other);
    DDX_Control(dx, kBlink, blink);
    DDX_Control(dx, kCheck, check);
  }
};

// The number must equal the one given to EnableNotify below, or the notifications never reach
// OnBlink.
BEGIN_MESSAGE_MAP(Form, CDialog)
ON_MESSAGE(2000, OnBlink)
END_MESSAGE_MAP()

class Controls : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterForm();
    ASSERT_TRUE(form.Create(kFormTemplate));
    form.ShowWindow(SW_SHOW);
    Settle();
  }
  void TearDown() override { form.DestroyWindow(); }
  Form form;
};

TEST_F(Controls, EntryFieldCommitsOnEnterAndOnLeaving) {
  CommitRecorder listener;
  form.entry.AddListener(&listener);
  form.entry.SetFocus();
  mfc::testing::Type(&form.entry, "44100");
  EXPECT_TRUE(listener.senders.empty()) << "typing commits nothing";
  mfc::testing::PressKey(&form.entry, WXK_RETURN);
  ASSERT_EQ(listener.senders.size(), 1u);
  EXPECT_EQ(listener.senders[0], static_cast<const void*>(&form.entry));
  // Enter selects the whole text for the next entry.
  int start = -1, end = -1;
  form.entry.GetSel(start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 5);
  // Leaving commits again although the text hasn't changed since Enter, so the count goes from 1
  // to 2.
  mfc::testing::LoseFocus(&form.entry, &form.other);
  EXPECT_EQ(listener.senders.size(), 2u);
  EXPECT_STREQ(UWindowsUtils::GetWindowTextA(&form.entry), "44100");
  // Other keys commit nothing.
  mfc::testing::PressKey(&form.entry, 'A');
  EXPECT_EQ(listener.senders.size(), 2u);
  form.entry.RemoveListener(&listener);
}

TEST_F(Controls, EntryComboCommitsAsItsBroadcaster) {
  CommitRecorder listener;
  form.combo.AddListener(&listener);
  form.combo.AddString("128");
  form.combo.AddString("192");
  mfc::testing::Type(&form.combo, "160");
  mfc::testing::PressKey(&form.combo, WXK_RETURN);
  mfc::testing::LoseFocus(&form.combo, &form.other);
  Settle();
  ASSERT_EQ(listener.senders.size(), 2u);
  // Converted to the base class first: with several bases, its part may lie at another address
  // than the combo itself, and a cast to void pointer would keep that difference.
  const CBroadcaster* identity = &form.combo;
  EXPECT_EQ(listener.senders[0], static_cast<const void*>(identity));
  EXPECT_EQ(listener.senders[1], static_cast<const void*>(identity));
  form.combo.RemoveListener(&listener);
}

TEST_F(Controls, ColourStaticBlinksOnItsTimer) {
  CColorStatic& s = form.blink;
  const COLORREF buttonText = ::GetSysColor(COLOR_BTNTEXT);
  EXPECT_EQ(s.GetTextColor(), buttonText);
  s.SetTextColor(RGB(1, 2, 3));
  EXPECT_EQ(s.GetShownTextColor(), RGB(1, 2, 3));
  // This value means "use the system colour". It can't clash with a real colour, since RGB leaves
  // the top byte 0.
  s.SetTextColor(0xFFFFFFFF);
  EXPECT_EQ(s.GetTextColor(), buttonText);
  s.SetBkColor(0xFFFFFFFF);
  EXPECT_EQ(s.GetBkColor(), ::GetSysColor(COLOR_BTNFACE));

  s.SetBlinkTextColors(RGB(255, 0, 0), RGB(0, 0, 255));
  s.StartTextBlink(1, 1);
  EXPECT_EQ(s.GetShownTextColor(), RGB(255, 0, 0));
  // The tick is sent by hand, so the colour changes at once and the test doesn't depend on the
  // clock.
  s.SendMessage(WM_TIMER, 1);
  EXPECT_EQ(s.GetShownTextColor(), RGB(0, 0, 255));
  s.SendMessage(WM_TIMER, 1);
  EXPECT_EQ(s.GetShownTextColor(), RGB(255, 0, 0));
  s.SendMessage(WM_TIMER, 7);  // not its timer
  EXPECT_EQ(s.GetShownTextColor(), RGB(255, 0, 0));

  // A background blink posts the notify message whenever its phase becomes 1.
  s.SetBlinkBkColors(RGB(0, 255, 0), RGB(0, 0, 0));
  s.StartBkBlink(1, 2);
  EXPECT_EQ(s.GetShownBkColor(), RGB(0, 255, 0));
  s.EnableNotify(&form, 2000);
  // Two ticks have brought the text back to phase 0 and the background has just started there, so
  // this tick moves both to 1.
  s.SendMessage(WM_TIMER, 1);  // phases: text 1, background 1
  Settle();
  EXPECT_EQ(form.blinks, (std::vector<WPARAM>{static_cast<WPARAM>(kBlink)}));
  s.SendMessage(WM_TIMER, 1);  // both 0: nothing posted
  Settle();
  EXPECT_EQ(form.blinks.size(), 1u);
  // Stopping one blink stops the shared timer for both.
  s.StartBkBlink(0, 0);
  // Taken after the stop and compared after one more tick: if the timer still counted, the text
  // colour would have changed.
  const COLORREF textNow = s.GetShownTextColor();
  s.SendMessage(WM_TIMER, 1);  // no longer its timer
  EXPECT_EQ(s.GetShownTextColor(), textNow);
  EXPECT_EQ(s.GetShownBkColor(), ::GetSysColor(COLOR_BTNFACE));
}

// A window holding a rich edit keeps the library loaded for its life.
TEST_F(Controls, ARichEditIsMadeWhileTheLibraryIsHeld) {
  // Copying and assigning must both keep the library held. The holders are declared before the
  // edit and so outlive it.
  StRichEdit library;
  StRichEdit copy = library;
  copy = library;
  CRichEditCtrl edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, RECT{7, 60, 200, 90}, &form, 1399));
  edit.SetWindowText("typed");
  CString text;
  edit.GetWindowText(text);
  EXPECT_EQ(std::string(text.c_str()), "typed");
  edit.DestroyWindow();
}

TEST_F(Controls, BitmapCheckBoxTogglesOnEachClick) {
  CBitmapCheckBox& box = form.check;
  ASSERT_TRUE(box.LoadBitmaps(kExpanderUpBitmap, kExpanderDownBitmap, kExpanderFocusBitmap, kExpanderDisabledBitmap));
  ASSERT_TRUE(box.LoadCheckedBitmap(kExpanderCheckedBitmap));
  EXPECT_EQ(box.GetCheck(), 0);
  // A click is press and release together, both inside the button; the state is read after the
  // release.
  box.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  box.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  EXPECT_EQ(box.GetCheck(), 1);
  box.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  box.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  EXPECT_EQ(box.GetCheck(), 0);
  // The image for each state: with a normal bitmap the focused and disabled
  // ones are never used.
  EXPECT_EQ(box.ChooseBitmap(0), &box.m_bitmap);
  EXPECT_EQ(box.ChooseBitmap(ODS_FOCUS), &box.m_bitmap);
  EXPECT_EQ(box.ChooseBitmap(ODS_DISABLED), &box.m_bitmap);
  EXPECT_EQ(box.ChooseBitmap(ODS_SELECTED), &box.m_bitmapSel);
  // Once checked, the normal state uses another picture than m_bitmap, while the pressed picture
  // stays the same.
  box.SetCheck(1);
  EXPECT_NE(box.ChooseBitmap(0), &box.m_bitmap);
  EXPECT_EQ(box.ChooseBitmap(ODS_SELECTED), &box.m_bitmapSel);
  CBitmapCheckBox bare;
  // Without loaded pictures there is nothing to fall back on, so the choice is null.
  EXPECT_EQ(bare.ChooseBitmap(ODS_FOCUS), nullptr);
  form.blink.SetTextColor(RGB(200, 0, 0));
  form.blink.SetBkColor(RGB(255, 255, 128));
  EXPECT_FALSE(mfc::testing::SaveScreenshot(&form, "bitmap-check-box").empty());
}

TEST(IconFlasher, AlternatesTwoIconsOnTheButton) {
  RegisterForm();
  Form form;
  ASSERT_TRUE(form.Create(kFormTemplate));
  Picture a, b;
  // Both pictures are 16 by 16 with four bytes per pixel; the different fill values keep the two
  // icons distinct.
  a.width = b.width = a.height = b.height = 16;
  a.bgra.assign(16 * 16 * 4, 255);
  b.bgra.assign(16 * 16 * 4, 128);
  // Both icons have to be registered before SetIcons asks for them by number.
  RegisterIconResource(32301, a);
  RegisterIconResource(32302, b);
  CButton* button = static_cast<CButton*>(form.GetDlgItem(kCheck));
  CIconButtonFlasher flasher;
  flasher.SetButton(button);
  flasher.SetIcons(32301, 32302);
  HICON first = flasher.GetCurrent();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(button->GetIcon(), first);
  flasher.Flash();
  HICON second = flasher.GetCurrent();
  EXPECT_NE(second, first);
  EXPECT_EQ(button->GetIcon(), second);
  // Ticks alternate; switching off shows the first icon.
  std::vector<HICON> shown;
  // Flash has left the second icon showing, so three ticks give first, second, first.
  for (int i = 0; i < 3; ++i) {
    flasher.ListenToMessage(40002000, nullptr, nullptr);
    shown.push_back(button->GetIcon());
  }
  EXPECT_EQ(shown, (std::vector<HICON>{first, second, first}));
  flasher.Activate(true);
  flasher.Activate(false);
  EXPECT_EQ(flasher.GetCurrent(), first);
  form.DestroyWindow();
}

}  // namespace

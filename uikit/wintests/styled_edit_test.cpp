/*
 * Drives an edit panel inside a real frame window and checks the text, formats and control states
 * that result. Each test starts from a fresh panel, puts text in, selects a range and then reads
 * or changes the format, since the format calls act on the current selection. Changes made
 * directly on the edit are followed by UpdateControls before the toggles and the font list are
 * read, whereas OnToggle is checked without that call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/mfc/testing/ToolkitTest.h"
#include "platform/win32/testing/TempHome.h"
#include "uikit/panels/EditPanels.h"

namespace {

using mfc::testing::Settle;

// Copies the characters without a terminating zero, so the handle's size is exactly the text's
// length; the six-byte limit tested below depends on that.
CHandle Bytes(const std::string& text) {
  CHandle data;
  data.Append(text.data(), static_cast<ULONG>(text.size()));
  return data;
}

// An edit panel in a frame of its own, in a temporary home (so the default
// text settings start empty).
class EditPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "Editor", WS_OVERLAPPEDWINDOW, CRect(0, 0, 720, 520)));
    panel = std::make_unique<CEditPanel>(frame);
    ASSERT_TRUE(panel->CreateInWindow(frame, true));
    panel->ShowWindow(SW_SHOW);
    frame->ShowWindow(SW_SHOW);
    Settle(100);
  }
  void TearDown() override {
    // The panel goes before the frame that hosts it. The frame is not deleted here because an MFC
    // frame window deletes itself when its window is destroyed.
    panel->DestroyWindow();
    panel.reset();
    frame->DestroyWindow();
  }
  win32::testing::TempHome home;
  CFrameWnd* frame = nullptr;
  std::unique_ptr<CEditPanel> panel;
};

TEST_F(EditPanelTest, RtfIsTakenOnlyFromSixBytesStartingWithTheMark) {
  CStyledEdit& edit = panel->GetEdit();
  // RTF's fs counts half points, so fs28 must read back as size 14.
  CHandle rtf = Bytes("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs28 plain {\\b bold} \\i tail\\par}");
  edit.SetData(rtf);
  EXPECT_EQ(panel->GetText().str(), "plain bold tail");
  // Select takes a start and a length: in "plain bold tail" the word bold starts at 6 and has 4
  // characters.
  panel->Select(6, 4);
  EXPECT_TRUE(edit.GetBold());
  EXPECT_EQ(edit.GetSize(), 14);
  panel->Select(0, 5);
  EXPECT_FALSE(edit.GetBold());
  panel->Select(11, 4);
  EXPECT_TRUE(edit.GetItalic());

  // One byte short of six, so it is kept as literal text although it begins with the mark.
  CHandle five = Bytes("{\\rtf");
  edit.SetData(five);
  EXPECT_EQ(panel->GetText().str(), "{\\rtf");
  CHandle other = Bytes("{\\rtx1 not rtf}");
  edit.SetData(other);
  EXPECT_EQ(panel->GetText().str(), "{\\rtx1 not rtf}");
}

TEST_F(EditPanelTest, FormatsOfTheSelectionAndTheControlsThatShowThem) {
  CStyledEdit& edit = panel->GetEdit();
  edit.SetText("Hello World");
  panel->Select(0, 11);
  edit.SetSize(14, false);
  EXPECT_EQ(edit.GetSize(), 14);
  edit.SetBold(true, false);
  panel->Editor().UpdateControls();
  EXPECT_EQ(panel->GetToggle(kToggleBold).GetCheck(), 1);
  EXPECT_EQ(panel->GetToggle(kToggleLeft).GetCheck(), 1);

  // Clicking align left on a left-aligned paragraph keeps it left-aligned.
  panel->Editor().OnToggle(kToggleLeft);
  EXPECT_TRUE(edit.GetLeftAlign());
  panel->Editor().OnToggle(kToggleCenter);
  EXPECT_TRUE(edit.GetCenterAlign());
  EXPECT_EQ(edit.GetAlignment(), PFA_CENTER);
  EXPECT_EQ(panel->GetToggle(kToggleCenter).GetCheck(), 1);
  panel->Editor().OnToggle(kToggleBold);
  EXPECT_FALSE(edit.GetBold());

  // Two fonts in the selection: no font, and the list shows none.
  panel->Select(0, 5);
  edit.SetFont("DejaVu Sans", false);
  panel->Select(6, 5);
  edit.SetFont("DejaVu Serif", false);
  panel->Select(0, 11);
  CString face;
  unsigned char charset = 0;
  EXPECT_FALSE(edit.GetFont(face, charset));
  panel->Editor().UpdateControls();
  EXPECT_EQ(panel->GetFontList().GetCurSel(), -1);
  panel->Select(0, 5);
  ASSERT_TRUE(edit.GetFont(face, charset));
  EXPECT_EQ(face.str(), "DejaVu Sans");

  // The text from the caret when nothing is selected.
  edit.SetSel(5, 5);
  // Starts at -1 so that the 5 checked below must have come from the call.
  long start = -1;
  EXPECT_EQ(panel->GetTextFromCursor(start).str(), " World");
  EXPECT_EQ(start, 5);
  panel->Select(0, 5);
  EXPECT_EQ(panel->GetTextFromCursor(start).str(), "Hello");
  mfc::testing::SaveScreenshot(frame, "edit_panel");
}

TEST_F(EditPanelTest, AFirstRunUsesTwelvePointRegularAndExportsReadBack) {
  CStyledEdit& edit = panel->GetEdit();
  CHandle empty;
  panel->Editor().SetData(empty);
  edit.SetText("Some words");
  panel->Editor().SelectAll();
  EXPECT_EQ(edit.GetSize(), 12);
  EXPECT_FALSE(edit.GetBold());
  EXPECT_FALSE(edit.GetItalic());

  // SetSel takes a start and an end, unlike Select; 0 to 4 covers "Some" and leaves "words"
  // without underline for the check after the import.
  edit.SetSel(0, 4);
  edit.SetUnderline(true, false);
  std::string path = home.Path("out.rtf");
  ASSERT_TRUE(panel->Editor().Export(path.c_str(), true));
  std::ifstream in(path, std::ios::binary);
  std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written.rfind("{\\rtf", 0), 0u) << written;
  // Overwriting the text first proves that Import restored it from the file.
  edit.SetText("replaced");
  panel->Editor().Import(path.c_str());
  EXPECT_EQ(panel->GetText().str(), "Some words");
  panel->Select(0, 4);
  EXPECT_TRUE(edit.GetUnderline());
  panel->Select(5, 5);
  EXPECT_FALSE(edit.GetUnderline());

  // A missing file changes nothing; a folder that cannot be written is no export.
  panel->Editor().Import(home.Path("none.rtf").c_str());
  EXPECT_EQ(panel->GetText().str(), "Some words");
  EXPECT_FALSE(panel->Editor().Export(home.Path("no/such/folder/x.rtf").c_str(), true));
}

}  // namespace

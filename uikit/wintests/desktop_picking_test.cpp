/*
 * Exercises the cursor guards, the dialog that picks a rectangle of the screen and the picker that
 * picks a window. The mouse handlers are called directly with chosen points, so no real pointer
 * has to move. Both pickers run the same course: tracking is on, a drag or move reports points,
 * and the button's release ends tracking and leaves the result to be read.
 */
#include "uikit/app/DesktopPicking.h"

#include <gtest/gtest.h>

#include "platform/mfc/WinApp.h"
#include "platform/mfc/testing/ToolkitTest.h"

namespace {

using mfc::testing::Settle;

// SetCursor returns the cursor it replaces, so the current one is read by clearing it and at once
// putting it back. Without the second call the reading itself would change what the guards have to
// restore.
HCURSOR Current() {
  HCURSOR now = SetCursor(nullptr);
  SetCursor(now);
  return now;
}

TEST(DesktopPicking, CursorGuardsRestoreWhatWasBeforeThem) {
  HCURSOR before = Current();
  {
    StWaitCursor outer;
    HCURSOR wait = Current();
    EXPECT_NE(wait, before);
    {
      StWaitCursor inner;
      // Destroyed in reverse order, select before inner, so each guard puts back what it found and
      // the outer wait cursor is current again after the block.
      StSelectCursor select;
      EXPECT_NE(Current(), wait);
    }
    EXPECT_EQ(Current(), wait);
  }
  EXPECT_EQ(Current(), before);
}

TEST(DesktopPicking, ThePickedRectangleIsNormalisedAndAClickGivesAnEmptyOne) {
  // First case: pressed at (300, 200) and released at (100, 50), the corner is the smaller of each
  // coordinate, (100, 50), and the size 200 × 150. The move stops elsewhere, so the release point
  // must decide.
  struct Case {
    CPoint down, move, up;
    uint16_t x, y, width, height;
  } cases[] = {
      {{300, 200}, {150, 120}, {100, 50}, 100, 50, 200, 150},
      {{120, 90}, {120, 90}, {120, 90}, 120, 90, 0, 0},
  };
  for (const Case& c : cases) {
    CDesktopDialog dialog;
    ASSERT_TRUE(dialog.Create(kDesktopDialogTemplate));
    EXPECT_TRUE(dialog.IsTracking());
    CRect where;
    dialog.GetWindowRect(&where);
    EXPECT_EQ(where.left, 0);
    EXPECT_EQ(where.Width(), GetSystemMetrics(SM_CXSCREEN));
    dialog.OnLButtonDown(0, c.down);
    dialog.OnMouseMove(0, c.move);
    dialog.OnLButtonUp(0, c.up);
    EXPECT_TRUE(dialog.EndedWithOk());
    EXPECT_FALSE(dialog.IsTracking());
    EXPECT_EQ(dialog.GetX(), c.x);
    EXPECT_EQ(dialog.GetY(), c.y);
    EXPECT_EQ(dialog.GetWidth(), c.width);
    EXPECT_EQ(dialog.GetHeight(), c.height);
    dialog.DestroyWindow();
  }
}

TEST(DesktopPicking, ThePickerChoosesTheWindowUnderThePointerAndSaysSo) {
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "Target", WS_OVERLAPPEDWINDOW, CRect(200, 150, 500, 400)));
  frame->ShowWindow(SW_SHOW);
  auto* host = new CFrameWnd;
  ASSERT_TRUE(host->Create(nullptr, "Picker", WS_OVERLAPPEDWINDOW, CRect(20, 20, 120, 120)));
  CWindowPicker picker;
  ASSERT_TRUE(picker.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(5, 5, 45, 45), host, 77));
  host->ShowWindow(SW_SHOW);
  Settle(200);
  EXPECT_TRUE(picker.HasIcon());

  // Counts picks and keeps the sender's pointer; all messages still go on to the base class.
  struct Heard : CListener {
    int picks = 0;
    const void* from = nullptr;
    bool ListenToMessage(LONG message, const void* p, const void* q) override {
      if (message == kWindowPickedMessage) ++picks, from = p;
      return CListener::ListenToMessage(message, p, q);
    }
  } heard;
  picker.AddListener(&heard);

  picker.StartTracking();
  EXPECT_TRUE(picker.IsTracking());
  CRect target;
  frame->GetWindowRect(&target);
  // ProcessDrag takes screen coordinates, while OnLButtonUp takes client ones, hence the
  // ScreenToClient before the release.
  picker.ProcessDrag(POINT{target.left + 50, target.top + 60});
  EXPECT_EQ(picker.GetWindow(), frame->GetSafeHwnd());
  EXPECT_TRUE(picker.IsOutlined());
  // Released over the target: picked, one broadcast, tracking over.
  CPoint release(target.left + 50, target.top + 60);
  picker.ScreenToClient(&release);
  picker.OnLButtonUp(0, release);
  EXPECT_FALSE(picker.IsTracking());
  EXPECT_EQ(picker.GetWindow(), frame->GetSafeHwnd());
  EXPECT_EQ(heard.picks, 1);
  EXPECT_EQ(heard.from, static_cast<const void*>(&picker));
  mfc::testing::SaveScreenshot(host, "window_picker");
  picker.DestroyWindow();
  host->DestroyWindow();
  frame->DestroyWindow();
}

}  // namespace

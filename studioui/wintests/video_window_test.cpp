// The preview window keeps the picture's shape: placed again when the output
// ratio changes, and anchored plainly once the record is gone.
#include <gtest/gtest.h>

#include <memory>

#include "mediamodel/AspectRatioInfo2.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/testing/ToolkitTest.h"
#include "studioui/panels/VideoWindowLocator.h"
#include "studioui/wintests/host_support.h"
#include "uikit/app/WindowsUtils.h"

using namespace studio_test;

namespace {

// Gives the window's rectangle in its parent's coordinates, so it can be compared with the
// rectangles used for placing it.
CRect InParent(CWnd& window) {
  CRect r;
  UWindowsUtils::GetInParentRect(&window, r);
  return r;
}

TEST(VideoWindow, FollowsTheOutputRatioAndTheParentsSize) {
  CDialog host;
  ASSERT_TRUE(CreateHost(host, 32431, 300, 250, {dlg::LText("", 100, 0, 0, 10, 10)}));
  host.SetWindowPos(nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
  CRect client;
  // Measured after the resize, as the base from which the later growth is counted.
  host.GetClientRect(&client);
  CStatic preview;
  ASSERT_TRUE(preview.SubclassDlgItem(100, &host));
  // The preview gets its 400 × 300 before SetWindow, since this is the rectangle the locator
  // anchors.
  preview.MoveWindow(CRect(0, 0, 400, 300), TRUE);

  CVideoWindowLocator locator;
  locator.SetLocation(0, 0, 256, 256);
  locator.SetWindow(&preview);
  auto record = std::make_unique<CAspectRatioInfo2>();
  record->SetOutput(16.0 / 9.0);
  locator.SetAspectRatio(record.get());
  // At 16:9 a width of 400 needs a height of 225. Of the 75 lines left over, 37 go above, so the
  // picture runs from 37 to 262.
  EXPECT_EQ(InParent(preview), CRect(0, 37, 400, 262)) << "placed at once";

  // At ratio 1 the height of 300 is the limit: the picture is 300 wide, with 50 free on each side.
  record->SetOutput(1.0);
  EXPECT_EQ(InParent(preview), CRect(50, 0, 350, 300)) << "a new ratio places it again without a resize";

  // The parent grows by 100 × 100: the anchored rectangle is 500 × 400.
  host.SetWindowPos(nullptr, 0, 0, 600, 500, SWP_NOMOVE | SWP_NOZORDER);
  CRect grown;
  host.GetClientRect(&grown);
  locator.Move();
  const int w = 400 + grown.Width() - client.Width(), h = 300 + grown.Height() - client.Height();
  // The growth is taken from client areas, so the frame's thickness does not matter. For 500 × 400
  // the picture is 400 × 400, from 50 to 450.
  EXPECT_EQ(InParent(preview), CVideoWindowLocator::Fit(CRect(0, 0, w, h), 1.0));

  // Destroying the record clears the locator's pointer and places the window again, without a call
  // to Move.
  record.reset();
  EXPECT_EQ(locator.GetAspectRatio(), nullptr);
  EXPECT_EQ(InParent(preview), CRect(0, 0, w, h)) << "plain anchoring once the record is gone";
  preview.UnsubclassWindow();
  host.DestroyWindow();
}

}  // namespace

// The slice timeline: its scale, clicks that set the time, the slice under
// the time selected and shown in the slice-times panel, and the tubes' caps
// by the links between slices.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/mfc/testing/ToolkitTest.h"
#include "studioui/panels/SlicePanels.h"
#include "studioui/panels/SliceTimeline.h"
#include "studioui/wintests/host_support.h"

using namespace studio_test;

namespace {

using mfc::testing::Settle;

// Keeps the two timeline messages in arrival order and answers true for them, so that the tests
// can count each kind. Other messages go to the base class unchanged.
class Messages : public CListener {
 public:
  std::vector<LONG> seen;
  bool ListenToMessage(LONG message, const void* p, const void* q) override {
    if (message == kSliceSelectionChangedMessage || message == kTimelineTimeDraggedMessage) {
      seen.push_back(message);
      return true;
    }
    return CListener::ListenToMessage(message, p, q);
  }
  int Count(LONG message) const { return static_cast<int>(std::count(seen.begin(), seen.end(), message)); }
};

// Builds a slice and hands it to the file. The pointer returned is borrowed: the tests compare it
// or call it, but never delete it.
CSliceDuration2* AddSlice(CMediaFile2& file, double start, double end, bool link) {
  auto* slice = new CSliceDuration2;
  // The limits go in from the outside inwards: the file's length, then the end, then the start. A
  // start of 10 is thus set only when the end is already 40.
  slice->SetMax(file.GetDuration());
  slice->SetEnd(end);
  slice->SetStart(start);
  slice->SetLinkNext(link);
  file.AddSlice(slice);
  return slice;
}

// The timeline 408 pixels wide (400 between its margins) under a panel host.
class SliceTimelineTest : public ::testing::Test {
 protected:
  // The host comes first because the timeline and the panel are its children. The panel is moved
  // to y 44, just below the 40 pixel high timeline, so that neither covers the other.
  void SetUp() override {
    ASSERT_TRUE(CreateHost(host, 32480, 340, 90));
    host.ShowWindow(SW_SHOW);
    ASSERT_TRUE(timeline.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 408, 40), &host, 951));
    ASSERT_TRUE(panel.CreateInWindow(&host, false));
    panel.SetWindowPos(nullptr, 0, 44, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // Listening starts only after the windows exist, so messages from their creation do not enter
    // the counts.
    timeline.AddListener(&log);
    Settle(50);
  }
  // Runs after the test body, when a file declared there is already destroyed. The log is detached
  // first so that unbinding is not recorded, then the objects are released while the windows still
  // exist, and the children go before the host.
  void TearDown() override {
    timeline.RemoveListener(&log);
    timeline.SetDurationPanel(nullptr);
    timeline.SetObject(nullptr);
    panel.SetObject(nullptr);
    timeline.DestroyWindow();
    host.DestroyWindow();
  }
  // Only the button's release is sent, so that message alone must set the time. SendMessage
  // returns after it is handled, and the result can be checked at once. The y of 20 is half the
  // window's height.
  void Click(int x) { timeline.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, 20)); }

  CDialog host;
  CMediaSlicesTimelineWindow timeline;
  CSliceDuration2Panel panel{1};
  Messages log;
};

TEST_F(SliceTimelineTest, TheScaleFitsTheFileAndAClickSetsTheTime) {
  EXPECT_EQ(timeline.GetPixelPerSecond(), 10) << "no file: the default scale";
  Click(204);
  EXPECT_EQ(timeline.GetTime(), 0) << "no file: clicks set 0";
  EXPECT_EQ(log.Count(kTimelineTimeDraggedMessage), 1) << "announced all the same";

  CMediaFile2 file;
  file.SetDuration(100);
  ASSERT_EQ(file.GetSliceCount(), 0);
  timeline.SetObject(&file);
  EXPECT_EQ(file.GetSliceCount(), 1) << "asking for the duration made the whole-file slice";
  EXPECT_EQ(timeline.GetDuration(), 100);
  // The scale is the inner width over the duration: 400 pixels / 100 s = 4 pixels per second.
  EXPECT_EQ(timeline.GetPixelPerSecond(), 4);
  EXPECT_EQ(timeline.GetXScale(), 4);
  // The left margin is 4 pixels, so x 204 lies 200 pixels along the axis, and 200 / 4 = 50 s.
  Click(204);
  EXPECT_EQ(timeline.GetTime(), 50);
  EXPECT_EQ(log.Count(kTimelineTimeDraggedMessage), 2);
  CString text;
  timeline.GetTimeLabel().GetWindowText(text);
  EXPECT_EQ(text, "00:00:50.00 / 00:01:40.00");
  // The thumb, centred on either end of the axis, stays within the window.
  auto thumbInside = [this] {
    // Both rectangles must be in client coordinates to be compared. The right edge is exclusive,
    // so it may equal the window's width. The test for an empty rectangle keeps a thumb without
    // size from passing.
    CRect thumb, client;
    timeline.GetThumb().GetWindowRect(&thumb);
    timeline.ScreenToClient(&thumb);
    timeline.GetClientRect(&client);
    return thumb.left >= 0 && thumb.right <= client.right && !thumb.IsRectEmpty();
  };
  // Unclamped, x 1000 would be (1000 - 4) / 4 = 249 s, and x 0 further down would be -1 s. Both
  // are brought back into 0 to 100.
  Click(1000);
  EXPECT_EQ(timeline.GetTime(), 100) << "not past the end";
  EXPECT_TRUE(thumbInside());
  Click(0);
  EXPECT_EQ(timeline.GetTime(), 0) << "not before the start";
  EXPECT_TRUE(thumbInside());
}

// With a duration of 0 the width cannot be divided by it, so the default scale of 10 stays. The
// redraw runs the painting code with that scale as well.
TEST_F(SliceTimelineTest, AFileOfNoLengthKeepsAFiniteScale) {
  CMediaFile2 file;
  timeline.SetObject(&file);
  EXPECT_EQ(timeline.GetDuration(), 0);
  EXPECT_EQ(timeline.GetPixelPerSecond(), 10);
  EXPECT_EQ(timeline.GetXScale(), 10) << "never a division by zero";
  timeline.RedrawWindow();
  Settle(30);
  // By the scale alone this would be (100 - 4) / 10 = 9.6 s, but the time is also limited by the
  // duration, which is 0.
  Click(100);
  EXPECT_EQ(timeline.GetTime(), 0);
}

TEST_F(SliceTimelineTest, TheSliceUnderTheTimeIsSelectedAndShown) {
  CMediaFile2 file;
  file.SetDuration(100);
  CSliceDuration2* first = AddSlice(file, 0, 10, true);
  CSliceDuration2* second = AddSlice(file, 10, 40, false);
  timeline.SetDurationPanel(&panel);
  timeline.SetObject(&file);
  EXPECT_EQ(timeline.GetSliceSelection(), first);
  EXPECT_EQ(panel.GetObjectA(), first);
  EXPECT_TRUE(panel.IsWindowVisible());
  EXPECT_FALSE(panel.GetLinkPrevious().IsWindowVisible()) << "the first slice has none before it";
  EXPECT_TRUE(panel.GetLinkNext().IsWindowVisible());

  // Time 10 is the end of the first slice and the start of the second. The start belongs to a
  // slice and the end does not, so a time has one slice at most here.
  timeline.SetTime(10, false);
  EXPECT_EQ(timeline.GetSliceSelection(), second) << "where two slices meet, the later one";
  EXPECT_EQ(panel.GetObjectA(), second);
  EXPECT_TRUE(panel.GetLinkPrevious().IsWindowVisible());
  EXPECT_FALSE(panel.GetLinkNext().IsWindowVisible()) << "the last slice has none after it";
  CString start;
  panel.GetStart().GetWindowText(start);
  EXPECT_EQ(start, "00:00:10.00");

  // Both slices end by 40 and the file runs to 100, so 60 is a valid time with no slice under it.
  timeline.SetTime(60, false);
  EXPECT_EQ(timeline.GetSliceSelection(), nullptr) << "between slices";
  EXPECT_FALSE(panel.IsWindowVisible());

  timeline.SetTime(20, false);
  ASSERT_EQ(timeline.GetSliceSelection(), second);
  // The earlier moves have already logged selection changes, so only a rise above this count shows
  // that the removal announced one.
  const int before = log.Count(kSliceSelectionChangedMessage);
  // Only the file is called here, so the timeline and the panel must learn of the removal from it.
  // The variable for the second slice is not used after this point.
  file.RemoveSliceAtTime(20);
  EXPECT_EQ(timeline.GetSliceSelection(), nullptr) << "the removed slice is no longer selected";
  EXPECT_FALSE(panel.IsWindowVisible());
  EXPECT_EQ(panel.GetObjectA(), nullptr);
  EXPECT_GT(log.Count(kSliceSelectionChangedMessage), before);
  EXPECT_FALSE(first->GetLinkNext()) << "the slice before the removed one is unlinked";
}

TEST_F(SliceTimelineTest, ADeletedFileLeavesNoSelectionBehind) {
  auto file = std::make_unique<CMediaFile2>();
  file->SetDuration(100);
  AddSlice(*file, 0, 50, false);
  timeline.SetObject(file.get());
  ASSERT_NE(timeline.GetSliceSelection(), nullptr);
  // The slice selected belongs to this file, so the timeline has to drop both pointers while the
  // file is being destroyed. Nothing calls the timeline in between.
  file.reset();
  EXPECT_EQ(timeline.GetSliceSelection(), nullptr);
  EXPECT_EQ(timeline.GetMediaFile(), nullptr);
  timeline.SetTime(20, false);
  EXPECT_EQ(timeline.GetTime(), 0) << "no file: time 0";
}

// The reverse of a deleted file: here the timeline goes first and the file lives on. The selection
// and the node count are static, shared by all timelines, so a closed one must clean up after
// itself.
TEST_F(SliceTimelineTest, AClosedTimelineTakesItsSelectionAlong) {
  CMediaFile2 file;
  file.SetDuration(100);
  AddSlice(file, 0, 50, false);
  {
    // The inner block ends this window's life before the statics are checked. The fixture's own
    // timeline has no file in this test, so the node count can fall to 0.
    CMediaSlicesTimelineWindow other;
    ASSERT_TRUE(other.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 408, 40), &host, 952));
    other.SetDurationPanel(&panel);
    other.SetObject(&file);
    ASSERT_EQ(other.GetSliceSelection(), file.GetSliceAt(0));
    other.DestroyWindow();
  }
  EXPECT_EQ(CSliceDurationNode::sSelection, nullptr) << "no pointer into a file nobody shows";
  EXPECT_EQ(CSliceDurationNode::sReferenceCount, 0);
  EXPECT_EQ(file.GetSliceCount(), 1);
}

TEST_F(SliceTimelineTest, LinkedSlicesMeetWithCutCaps) {
  ASSERT_GT(CSliceDurationNode::sReferenceCount, -1);
  CMediaFile2 file;
  file.SetDuration(100);
  CSliceDuration2* first = AddSlice(file, 0, 10, true);
  AddSlice(file, 10, 40, false);
  timeline.SetObject(&file);
  // Time 80 is in no slice, and its thumb stands near x 4 + 80 * 4 = 324, far from the pixels
  // sampled below.
  timeline.SetTime(80, false);
  ASSERT_GT(CSliceDurationNode::sTubeHeight, 0) << "the tube pictures are loaded";
  EXPECT_EQ(timeline.GetBarHeight(), CSliceDurationNode::sTubeHeight);

  // The timeline drawn into a white picture of its size.
  auto draw = [&](int x, int y) {
    // Each call starts from a fresh white picture, so a pixel that the timeline leaves alone reads
    // as not dark and nothing remains from the call before.
    std::vector<BYTE> white(408 * 40 * 4, 255);
    CBitmap bitmap;
    bitmap.Attach(CBitmap::CreateHandle(408, 40, white.data()));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&bitmap);
    timeline.Draw(&dc);
    COLORREF colour = dc.GetPixel(x, y) & 0xFFFFFF;
    // The bitmap is taken out of the device context before either is destroyed, since GDI does not
    // delete a bitmap that is still selected.
    dc.SelectObject(old);
    dc.DeleteDC();
    return colour;
  };
  // The corner of the first slice's right end (10 s is x 44) and of the
  // second slice's left end.
  const int top = 12;
  auto dark = [](COLORREF c) { return GetRValue(c) < 128 && GetGValue(c) < 128 && GetBValue(c) < 128; };
  // The slices meet at 4 + 10 * 4 = 44, so 43 is the last column of the first slice and 44 the
  // first column of the second. A cut cap fills these corners, while a round one leaves them
  // light.
  EXPECT_TRUE(dark(draw(43, top))) << "a cut right cap";
  EXPECT_TRUE(dark(draw(44, top))) << "a cut left cap";
  EXPECT_FALSE(dark(draw(4, top))) << "the file's start is a round cap";

  // The link is changed on the slice alone. The next drawing must show it without the file being
  // set again.
  first->SetLinkNext(false);
  EXPECT_FALSE(dark(draw(43, top))) << "unlinked: plain caps again";
  EXPECT_FALSE(dark(draw(44, top)));
}

TEST_F(SliceTimelineTest, AFileWithSlicesOnTheTimeline) {
  CMediaFile2 file;
  file.SetDuration(100);
  AddSlice(file, 0, 20, true);
  AddSlice(file, 20, 45, false);
  AddSlice(file, 60, 90, false);
  timeline.SetDurationPanel(&panel);
  timeline.SetObject(&file);
  // Time 30 falls in the slice from 20 to 45, so the picture shows the panel filled. It also has a
  // linked pair and, from 45 to 60, a gap.
  timeline.SetTime(30, false);
  Settle(80);
  EXPECT_FALSE(mfc::testing::SaveScreenshot(&host, "slice_timeline").empty());
}

}  // namespace

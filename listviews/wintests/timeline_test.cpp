/*
 * Drives live timeline and node windows by direct calls and mouse messages, then checks where the
 * thumb sits, which messages go out and what the windows ask of their nodes. The fixture builds a
 * fresh timeline on a frame window for each test and attaches a recording listener. Small
 * subclasses count redraws and display changes or record drawn spans and drag steps. The span and
 * drag records are static, because the windows create the nodes themselves, so a test clears them
 * before the part it measures.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "corekit/persist/PersistList.h"
#include "corekit/persist/TimeText.h"
#include "listviews/NodeWindows.h"
#include "platform/mfc/testing/ToolkitTest.h"

namespace {

using mfc::testing::Settle;
constexpr UINT kThumbBitmap = 39001;

// A 13 by 7 thumb whose corners are the key colour (magenta).
void RegisterThumb() {
  Picture p;
  p.width = 13;
  p.height = 7;
  p.bgra.assign(13 * 7 * 4, 0);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x) {
      BYTE* px = p.Pixel(x, y);
      bool corner = (x == 0 || x == 12) && (y == 0 || y == 6);
      // Bytes run blue, green, red, alpha: corners get 255, 0, 255 and the rest 40, 40, 200, all
      // opaque.
      px[0] = corner ? 255 : 40;
      px[1] = corner ? 0 : 40;
      px[2] = corner ? 255 : 200;
      px[3] = 255;
    }
  RegisterBitmapResource(kThumbBitmap, p);
}

// Records the three timeline and thumb messages in arrival order and reports them as handled;
// other messages go on to the base class.
class Messages : public CListener {
 public:
  std::vector<LONG> seen;
  bool ListenToMessage(LONG message, const void* p, const void* q) override {
    if (message == kTimelineTimeSetMessage || message == kTimelineTimeDraggedMessage ||
        message == kThumbDraggedMessage) {
      seen.push_back(message);
      return true;
    }
    return CListener::ListenToMessage(message, p, q);
  }
  int Count(LONG message) const { return static_cast<int>(std::count(seen.begin(), seen.end(), message)); }
};

class SpanNode : public CDurationNode {
 public:
  using CDurationNode::CDurationNode;
  static inline std::vector<std::pair<int, int>> drawn;
  // Records the span instead of painting it, so a span the window leaves out shows up as a missing
  // pair.
  void DrawDuration(CDC*, short start, short end, int, int) override { drawn.emplace_back(start, end); }
};

class Timeline : public CTimelineWindow {
 public:
  Timeline() {
    SetThumbBitmap(kThumbBitmap);
    // The pixel figures in the tests rest on these origins: at 10 pixels a second, 2.5 s lands on
    // 4 + 25 = 29, and the thumb's top is 12 - 2 = 10.
    SetOrigins(4, 12);
  }
  int draws = 0;
  int changes = 0;
  void Draw(CDC* dc) override {
    ++draws;
    CTimelineWindow::Draw(dc);
  }
  void DisplayChanged(CObjectDisplay* display) override {
    ++changes;
    CTimelineWindow::DisplayChanged(display);
  }
  CObjectDisplay* CreateChildDisplay(CPersistObject* object) override {
    return object != nullptr ? new SpanNode(this) : nullptr;
  }
  CString GetTimeText() override { return CString(UTimecodeUtils::Format(GetTime())); }
};

class TimelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The timeline is a fixture member, so its constructor has already named this bitmap id; the
    // picture has to be registered before the window is created.
    RegisterThumb();
    // Never deleted here: an MFC frame window deletes itself when DestroyWindow runs in TearDown.
    host = new CFrameWnd;
    ASSERT_TRUE(host->Create(nullptr, "Timeline", WS_OVERLAPPEDWINDOW, CRect(0, 0, 360, 120)));
    host->ShowWindow(SW_SHOW);
    ASSERT_TRUE(timeline.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 320, 60), host, 950));
    Settle(100);
    // Attached last, so the counts start with the test's own calls and not with messages from
    // creation.
    timeline.AddListener(&log);
  }
  void TearDown() override {
    // The log is declared after the timeline and so is destroyed before it; unhooking it here
    // keeps the timeline from holding a dead listener.
    timeline.RemoveListener(&log);
    timeline.DestroyWindow();
    host->DestroyWindow();
  }
  // GetWindowRect answers in screen coordinates, hence the step back to client ones. The halving
  // drops the odd pixel: a 13-pixel thumb from 23 to 36 gives 59 / 2 = 29.
  int ThumbCentre() {
    CRect r;
    timeline.GetThumb().GetWindowRect(&r);
    timeline.ScreenToClient(&r);
    return (r.left + r.right) / 2;
  }
  CFrameWnd* host = nullptr;
  Timeline timeline;
  Messages log;
};

TEST_F(TimelineTest, ThumbSitsAtTheTimeAndTheLabelSaysIt) {
  EXPECT_EQ(timeline.GetThumb().GetWidth(), 13u);
  EXPECT_EQ(timeline.GetThumb().GetHeight(), 7u);
  timeline.SetTime(2.5, false);
  EXPECT_EQ(ThumbCentre(), 29) << "10 pixels a second from x origin 4";
  CRect r;
  timeline.GetThumb().GetWindowRect(&r);
  timeline.ScreenToClient(&r);
  EXPECT_EQ(r.top, 10) << "two above the bar";
  CString label;
  timeline.GetTimeLabel().GetWindowText(label);
  EXPECT_EQ(label, "00:00:02.50");
  EXPECT_EQ(log.Count(kTimelineTimeSetMessage), 1);
  timeline.SetTime(2.5, false);
  EXPECT_EQ(log.Count(kTimelineTimeSetMessage), 1) << "the same time: nothing";
  mfc::testing::SaveScreenshot(host, "timeline");
}

TEST_F(TimelineTest, AMoveUnderAHundredthDoesNotRedraw) {
  timeline.SetTime(1.0, false);
  // Lets the repaint for 1.0 finish before the count is taken; a late one would look like a redraw
  // caused by 1.004.
  Settle(100);
  int before = timeline.draws;
  timeline.SetTime(1.004, false);
  Settle(100);
  // Both calls changed the time, so both were reported, although 1.0 and 1.004 read the same to
  // the hundredth.
  EXPECT_EQ(log.Count(kTimelineTimeSetMessage), 2);
  EXPECT_EQ(timeline.draws, before) << "same timecode text: no redraw";
  timeline.SetTime(1.5, false);
  Settle(100);
  EXPECT_GT(timeline.draws, before);
}

TEST_F(TimelineTest, DraggingTheThumb) {
  CPoint left(-30, 5);
  timeline.ClientToScreen(&left);
  // Starts away from 0, so that the drag to the left end really changes the time.
  timeline.SetTime(3.0, false);
  timeline.DragThumb(left);
  EXPECT_DOUBLE_EQ(timeline.GetTime(), 0.0) << "left of the origin is time 0";
  EXPECT_EQ(log.Count(kTimelineTimeDraggedMessage), 1);
  CPoint at(4 + 120, 5);
  timeline.ClientToScreen(&at);
  timeline.DragThumb(at);
  EXPECT_DOUBLE_EQ(timeline.GetTime(), 12.0);
  CPoint far(2000, 5);
  timeline.ClientToScreen(&far);
  timeline.DragThumb(far);
  CRect client;
  timeline.GetClientRect(&client);
  // With a client 320 pixels wide this is 312 / 10 = 31.2 s: the bar stops 4 pixels short of the
  // right edge.
  EXPECT_DOUBLE_EQ(timeline.GetTime(), (client.Width() - 4 - 4) / 10.0) << "kept on the bar";

  // The thumb speaks only for the left button alone.
  Messages thumb;
  timeline.GetThumb().AddListener(&thumb);
  timeline.GetThumb().SendMessage(WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, MAKELPARAM(3, 3));
  EXPECT_EQ(thumb.Count(kThumbDraggedMessage), 0);
  timeline.GetThumb().SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(3, 3));
  EXPECT_EQ(thumb.Count(kThumbDraggedMessage), 1);
  // This listener is local to the test while the thumb lives on into TearDown, so it must be
  // removed here.
  timeline.GetThumb().RemoveListener(&thumb);
  EXPECT_FALSE(timeline.IsDragging()) << "moves without a press start nothing";
}

TEST_F(TimelineTest, DurationNodesDrawTheirSpans) {
  CPersistList spans;
  auto* wide = new CDuration;
  wide->SetMax(100);
  wide->SetEnd(20);
  wide->SetStart(10);
  auto* thin = new CDuration;
  thin->SetMax(100);
  thin->SetEnd(5.02);
  thin->SetStart(5.0);
  spans.Add(wide);
  spans.Add(thin);
  timeline.SetObject(&spans);
  ASSERT_EQ(timeline.GetChildDisplayCount(), 2);
  EXPECT_NE(dynamic_cast<CDurationNode*>(timeline.GetChildDisplay(0)), nullptr);
  // Painting since SetObject may already have recorded spans; only the explicit DrawDisplays call
  // below should count.
  SpanNode::drawn.clear();
  CClientDC dc(&timeline);
  timeline.DrawDisplays(&dc);
  EXPECT_EQ(SpanNode::drawn, (std::vector<std::pair<int, int>>{{10, 20}})) << "the thin span rounds to one pixel";

  int changes = timeline.changes;
  wide->SetMax(200);
  EXPECT_EQ(timeline.changes, changes) << "a new maximum alone redraws nothing";
  wide->SetEnd(30);
  EXPECT_EQ(timeline.changes, changes + 1);
  // The list is local and the timeline outlives it, so the timeline has to let go of it first.
  timeline.SetObject(nullptr);
}

// A node that takes a drag anywhere and logs what the window asks of it.
class DragNode : public CObjectNode {
 public:
  using CObjectNode::CObjectNode;
  static inline std::vector<std::string> log;
  class Indicator : public CNodeDragIndicator {
   public:
    using CNodeDragIndicator::CNodeDragIndicator;
    // Logging the destructor shows when the window frees the indicator, which the node itself
    // never does.
    ~Indicator() override { log.push_back("indicator gone"); }
  };
  CNodeDragIndicator* StartDragging(CPoint& p, double xs, double ys, int xo, int yo) override {
    log.push_back("start " + std::to_string(p.x));
    return new Indicator(nullptr, xs, ys, xo, yo);
  }
  void ProcessDragging(CNodeDragIndicator* i, CPoint& p, double, double, int, int) override {
    // The suffix makes the final comparison fail if the window loses the indicator between press
    // and release.
    log.push_back("move " + std::to_string(p.x) + (i != nullptr ? "" : " without indicator"));
  }
  void StopDragging(CNodeDragIndicator*, CPoint& p, double, double, int, int) override {
    log.push_back("stop " + std::to_string(p.x));
  }
  void DragAction(CNodeDragIndicator*, double, double, int, int) override { log.push_back("action"); }
};

class DragWindow : public CObjectNodeWindow {
 public:
  CObjectDisplay* CreateChildDisplay(CPersistObject* object) override {
    return object != nullptr ? new DragNode(this) : nullptr;
  }
};

TEST_F(TimelineTest, ANodeDragRunsFromPressToRelease) {
  DragWindow window;
  ASSERT_TRUE(window.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 50), host, 951));
  CPersistList spans;
  spans.Add(new CDuration);
  window.SetObject(&spans);
  DragNode::log.clear();
  window.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_TRUE(DragNode::log.empty()) << "no drag yet";
  window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 5));
  EXPECT_EQ(window.GetDraggedNode(), window.GetChildDisplay(0));
  window.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, 5));
  window.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(30, 5));
  // SendMessage returns only after the window has handled the message, so the log is complete
  // here. The release yields three entries: the stop, then the action while the indicator still
  // exists, then its destruction.
  EXPECT_EQ(DragNode::log, (std::vector<std::string>{"start 10", "move 20", "stop 30", "action", "indicator gone"}));
  EXPECT_EQ(window.GetDraggedNode(), nullptr);
  window.SetObject(nullptr);
  window.DestroyWindow();
}

}  // namespace

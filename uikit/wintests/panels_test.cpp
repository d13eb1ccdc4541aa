/*
 * Tests the expandable settings panels on real windows inside a popup dialog. For each test the
 * fixture creates a host dialog, and most tests hand that host to its panel manager, add expand
 * panels with child panels of known pixel height, call Arrange and compare window positions with
 * sums worked out by hand. Messages go from controllers and panels to their listeners, so some
 * tests attach a small listener and count or log what arrives. The parent must be set before
 * panels are added, and the heights must be fixed before Arrange.
 */
#include "uikit/panels/Panel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "corekit/persist/ObjectController.h"
#include "platform/mfc/testing/ToolkitTest.h"
#include "uikit/app/WindowsUtils.h"

namespace {

using mfc::testing::Settle;

constexpr UINT kHostTemplate = 32100;
constexpr UINT kChildTemplate = 32101;

// Runs from SetUp ahead of host.Create, because the dialog is created from the template registered
// under its id. The child template serves every test panel, so panels differ only in the height,
// text and state that a test gives them.
void RegisterTemplates() {
  DialogTemplate host;
  host.id = kHostTemplate;
  host.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
  host.cx = 220;
  host.cy = 60;
  host.caption = "Settings";
  // The dialog's designed content, above the panels.
  host.items = {dlg::LText("Choose the settings of the output:", -1, 4, 4, 200, 8, WS_VISIBLE)};
  RegisterDialogTemplate(host);
  DialogTemplate child;
  child.id = kChildTemplate;
  child.style = WS_CHILD | DS_SETFONT;
  child.cx = 200;
  child.cy = 30;
  child.items = {dlg::LText("A setting", -1, 4, 4, 120, 8, WS_VISIBLE),
                 dlg::EditText(1200, 130, 2, 60, 12, WS_VISIBLE)};
  RegisterDialogTemplate(child);
}

// What a listener heard, in order.
class Recorder : public CListener {
 public:
  bool ListenToMessage(LONG message, const void* p, const void* q) override {
    if (message != kBroadcasterDyingMessage && message != kNotifyMessage) heard.push_back(Name(message));
    return CListener::ListenToMessage(message, p, q);
  }
  static std::string Name(LONG message) { return std::to_string(message); }
  std::vector<std::string>* log = nullptr;
  std::vector<std::string> heard;
};

// A settings panel of fixed designed height that sums itself up.
class TestPanel : public CPanel {
 public:
  // The height is in pixels and is only stored here; it has no effect until Fix writes it into the
  // native rectangle.
  explicit TestPanel(int height, const char* summary = "", bool complete = true)
      : CPanel(kChildTemplate, nullptr), mHeight(height), mSummary(summary), mComplete(complete) {}
  // Replaces the height that comes from the template's dialog units, which depend on the font,
  // with an exact pixel height. The tests call it after the panel has been added and before
  // Arrange, so that the sums they expect hold.
  void Fix() { GetNativeRect().bottom = GetNativeRect().top + mHeight; }
  // The log is null unless a test sets it, so panels in the other tests can be enabled and
  // disabled without recording anything.
  void OnEnable(bool enable) override {
    if (log != nullptr) log->push_back(enable ? "OnEnable(true)" : "OnEnable(false)");
  }
  CString GetDetailedText(bool& complete) override {
    // The flag is written in both cases, so whatever the caller had in it before is lost.
    complete = mComplete;
    return mSummary;
  }
  std::vector<std::string>* log = nullptr;
  int mHeight;
  CString mSummary;
  bool mComplete;
};

// An object panel whose controllers are given by the test.
class TestObjectPanel : public CObjectPanel {
 public:
  explicit TestObjectPanel(int height) : CObjectPanel(kChildTemplate, nullptr), mHeight(height) {}
  // Empty on purpose: the panel has just the controllers that a test passes to SetController and
  // SetController2.
  void SetupController() override {}
  void Fix() { GetNativeRect().bottom = GetNativeRect().top + mHeight; }
  int mHeight;
};

// An expand panel with the header height of the designed template (18).
class FixedExpandPanel : public CExpandPanel {
 public:
  explicit FixedExpandPanel(int header = 18) : mHeader(header) {}
  BOOL OnInitDialog() override {
    // The base class must run first, since it derives the header height from the template;
    // assigning the member afterwards makes the fixed value the one that lasts. The default of 18
    // pixels keeps the expected positions independent of the dialog font.
    CExpandPanel::OnInitDialog();
    mHeaderHeight = mHeader;
    return TRUE;
  }
  int mHeader;
};

// The top-level window under test. It owns the manager and lets it draw as part of the host's own
// WM_PAINT handling.
class Host : public CDialog {
 public:
  Host() : CDialog(kHostTemplate) {}
  CDialogPanelManager manager;

 protected:
  afx_msg void OnPaint() {
    // Constructing the paint DC also validates the update region; without it Windows would keep
    // sending WM_PAINT.
    CPaintDC dc(this);
    manager.Paint(&dc);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Host, CDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

class Panels : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTemplates();
    ASSERT_TRUE(host.Create(kHostTemplate));
    // The host has to be visible, because IsWindowVisible on a panel is true only if all of its
    // parents are shown too.
    host.ShowWindow(SW_SHOW);
  }
  // The panels are locals of the test body and are already destroyed when this runs, so the
  // manager must have dropped them by itself. Reset comes before DestroyWindow so that the manager
  // lets go of the host while its window still exists.
  void TearDown() override {
    host.manager.Reset();
    host.DestroyWindow();
  }
  // Makes the host's client area `height` pixels high.
  void SetClientHeight(int height) {
    CRect outer, client;
    host.GetWindowRect(&outer);
    host.GetClientRect(&client);
    // The outer height minus the client height is the caption and frame. With an outer height of
    // 230 and a client height of 200 the frame takes 30, so asking for 100 gives an outer height
    // of 130.
    host.MoveWindow(outer.left, outer.top, outer.Width(), outer.Height() - client.Height() + height, TRUE);
    Settle();
  }
  int ClientHeight() {
    CRect client;
    host.GetClientRect(&client);
    return client.Height();
  }
  // Gives a window's rectangle in its direct parent's client coordinates: an expand panel is
  // measured within the host, a child panel within its expand panel.
  static CRect InParent(CWnd* w) {
    CRect r;
    UWindowsUtils::GetInParentRect(w, r);
    return r;
  }
  Host host;
};

// Follows one group with two children through expanding and collapsing. The client height is set
// before SetParent because the manager takes its top line, here 200, from the host at that moment;
// the first panel starts there.
TEST_F(Panels, ExpandPanelStacksItsChildrenBelowItsHeader) {
  SetClientHeight(200);
  host.manager.SetParent(&host);
  EXPECT_EQ(host.manager.GetTopLine(), 200);
  FixedExpandPanel video;
  TestPanel first(40), second(60);
  host.manager.AddPanel(&video, &first, "Video");
  host.manager.AttachChildPanel(&video, &second);
  first.Fix();
  second.Fix();
  video.ExpandSelf();
  host.manager.Arrange();
  Settle();

  // Header 18, first child 40, gap 3, second child 60 and bottom margin 4 add up to 125.
  EXPECT_EQ(video.GetExpanderRect(true).Height(), 18 + 40 + 3 + 60 + 4);
  EXPECT_EQ(InParent(&video).Height(), 125);
  EXPECT_EQ(InParent(&video).top, 200);
  EXPECT_EQ(InParent(&first).TopLeft(), CPoint(4, 18));
  EXPECT_EQ(InParent(&second).TopLeft(), CPoint(4, 18 + 40 + 3));
  CRect client;
  video.GetClientRect(&client);
  // The children are indented by 4 pixels on the left and on the right, hence 8 less than the
  // client width.
  EXPECT_EQ(InParent(&first).Width(), client.Width() - 8);
  // The host's client area ends where the last panel ends.
  EXPECT_EQ(ClientHeight(), 200 + 125);

  // Collapsing leaves only the header, so after Arrange the host shrinks from 325 to 218 pixels.
  video.CollapsSelf();
  host.manager.Arrange();
  Settle();
  EXPECT_EQ(video.GetExpanderRect(false).Height(), 18);
  EXPECT_EQ(InParent(&video).Height(), 18);
  EXPECT_EQ(ClientHeight(), 200 + 18);
  // Arranged children stay shown, below the collapsed panel's visible area.
  EXPECT_GE(InParent(&first).top, InParent(&video).Height());
  EXPECT_FALSE(video.GetExpander().GetCheck());
}

// Uses a plain CExpandPanel, not the fixed one, so the header height really comes from the
// template: it is the top edge of a hidden marker control.
TEST_F(Panels, TheDesignedHeaderEndsAtTheHiddenMarker) {
  host.manager.SetParent(&host);
  CExpandPanel plain;
  TestPanel child(40);
  host.manager.AddPanel(&plain, &child, "Plain");
  CRect marker;
  UWindowsUtils::GetInParentRect(plain.GetDlgItem(kExpandMarkerId), marker);
  EXPECT_EQ(plain.GetHeaderHeight(), marker.top);
  EXPECT_GT(plain.GetHeaderHeight(), 0);
  EXPECT_FALSE(plain.GetDlgItem(kExpandMarkerId)->IsWindowVisible());
  // The expander sits at the horizontal indent.
  EXPECT_EQ(InParent(&plain.GetExpander()).left, 4);

  // The rest is laid out from the template's dialog units: the marker at
  // (4, 11) 287 × 8, the title at (17, 1), the expander 11 × 9 at y 1.
  auto units = [&](int x, int y, int cx, int cy) {
    // MapDialogRect converts dialog units to pixels. Position and size are mapped separately, each
    // from the origin, because mapping x + cx in one step could round to a different pixel.
    CRect at(0, 0, x, y), size(0, 0, cx, cy);
    plain.MapDialogRect(&at);
    plain.MapDialogRect(&size);
    return CRect(at.BottomRight(), size.BottomRight() + at.BottomRight());
  };
  EXPECT_EQ(marker, units(4, 11, 287, 8));
  EXPECT_EQ(InParent(&plain.GetTitleControl()).TopLeft(), units(17, 1, 277, 8).TopLeft());
  // Only the size and the top edge are compared with the template. The left edge is not at the
  // template's 3 units, since the panel moves the expander to its indent of 4 pixels.
  const CRect expander = units(3, 1, 11, 9);
  EXPECT_EQ(InParent(&plain.GetExpander()).Size(), expander.Size());
  EXPECT_EQ(InParent(&plain.GetExpander()).top, expander.top);
  EXPECT_EQ(plain.GetNativeRect().Width(), units(0, 0, 302, 22).Width());
}

// The two headers differ, 22 and 18, so the stack comes out right only if each panel's own height
// is used. The audio group stays collapsed and its 30 pixel child adds nothing: video starts at
// 200 + 22 + 2 = 224 and the host ends at 224 + 125 = 349.
TEST_F(Panels, TwoPanelsMakeTheTopLevelHostFit) {
  SetClientHeight(200);
  host.manager.SetParent(&host);
  FixedExpandPanel audio(22), video;
  TestPanel a(30), b(40), c(60);
  host.manager.AddPanel(&audio, &a, "Audio");
  host.manager.AddPanel(&video, &b, "Video");
  host.manager.AttachChildPanel(&video, &c);
  a.Fix(), b.Fix(), c.Fix();
  video.ExpandSelf();
  host.manager.Arrange();
  Settle();
  EXPECT_EQ(InParent(&audio).top, 200);
  EXPECT_EQ(InParent(&audio).Height(), 22);
  EXPECT_EQ(InParent(&video).top, 200 + 22 + 2);
  EXPECT_EQ(ClientHeight(), 200 + 22 + 2 + 125);
  std::string shot = mfc::testing::SaveScreenshot(&host, "expand-panels");
  EXPECT_FALSE(shot.empty());
}

// The panel and the listener write into the same log, which makes the order of the two calls
// visible. Setting the state the panel already has must do neither.
TEST_F(Panels, SetEnableCallsOnEnableThenBroadcasts) {
  std::vector<std::string> log;
  TestPanel panel(40);
  panel.log = &log;
  struct Logger : public CListener {
    std::vector<std::string>* log;
    bool ListenToMessage(LONG message, const void* p, const void* q) override {
      // The text is merely the mark by which the broadcast is recognised in the log.
      if (message == kPanelsEnabledMessage) log->push_back("775342");
      return CListener::ListenToMessage(message, p, q);
    }
  } listener;
  listener.log = &log;
  panel.AddListener(&listener);
  panel.SetEnable(true);  // already enabled
  EXPECT_TRUE(log.empty());
  panel.SetEnable(false);
  EXPECT_EQ(log, (std::vector<std::string>{"OnEnable(false)", "775342"}));
  EXPECT_FALSE(panel.IsEnabled());
  // The helper must go through the same pair of steps, so two more entries follow the first two.
  UWindowsUtils::EnablePanel(&panel, true);
  EXPECT_EQ(log.size(), 4u);
  EXPECT_EQ(log[2], "OnEnable(true)");
  EXPECT_EQ(log[3], "775342");
}

// At most one group is open after the manager has been asked to show a panel. Here the request
// comes first from a controller's message and later from a click.
TEST_F(Panels, AFailedValidationExpandsItsPanelAndCollapsesTheOthers) {
  SetClientHeight(100);
  host.manager.SetParent(&host);
  FixedExpandPanel e1, e2, e3;
  TestPanel p1(30), p2(30);
  TestObjectPanel p3(50);
  CObjectController2 controller;
  p3.SetController(&controller);
  host.manager.AddPanel(&e1, &p1, "One");
  host.manager.AddPanel(&e2, &p2, "Two");
  host.manager.AddPanel(&e3, &p3, "Three");
  p1.Fix(), p2.Fix(), p3.Fix();
  e1.ExpandSelf();
  host.manager.Arrange();
  Settle();
  EXPECT_TRUE(e1.IsExpanded());

  // Nothing in the test expands the third group itself; the message travels from the controller
  // through its object panel to the manager.
  controller.Broadcast(kControllerObjectInvalidMessage, nullptr, nullptr);
  Settle();
  EXPECT_FALSE(e1.IsExpanded());
  EXPECT_FALSE(e2.IsExpanded());
  EXPECT_TRUE(e3.IsExpanded());
  EXPECT_EQ(InParent(&e1).top, 100);
  EXPECT_EQ(InParent(&e2).top, 100 + 18 + 2);
  // Two collapsed groups of 18 with a gap of 2 after each put the third at 140. Its height is 18 +
  // 50 + 4 = 72, so the host ends at 212.
  EXPECT_EQ(InParent(&e3).top, 100 + 18 + 2 + 18 + 2);
  EXPECT_EQ(InParent(&e3).Height(), 18 + 50 + 4);
  EXPECT_EQ(ClientHeight(), 100 + 18 + 2 + 18 + 2 + 72);
  EXPECT_EQ(StWindowUpdate::GetLockedWindow(), nullptr) << "the arranging guards have ended";

  // The expander's click asks the manager the same way.
  e2.GetExpander().SetCheck(1);
  // SetCheck changes the button without notifying its parent, so the test sends the WM_COMMAND of
  // a real click: the id in the low word, BN_CLICKED in the high word. SendMessage returns after
  // the handling, so no Settle is needed.
  e2.SendMessage(WM_COMMAND, MAKEWPARAM(kExpanderButtonId, BN_CLICKED),
                 reinterpret_cast<LPARAM>(e2.GetExpander().GetSafeHwnd()));
  EXPECT_TRUE(e2.IsExpanded());
  EXPECT_FALSE(e3.IsExpanded());
  // The controller is declared after the panel and is therefore destroyed before it; detaching
  // first keeps the panel from holding a pointer to a dead controller.
  p3.SetController(nullptr);
}

// A group whose only child is disabled disappears and the ones below move up; enabling the child
// brings it back.
TEST_F(Panels, DisabledPanelsLeaveTheStack) {
  SetClientHeight(100);
  host.manager.SetParent(&host);
  FixedExpandPanel e1, e2;
  TestPanel p1(30), p2(30);
  host.manager.AddPanel(&e1, &p1, "One");
  host.manager.AddPanel(&e2, &p2, "Two");
  p1.Fix(), p2.Fix();
  host.manager.Arrange();
  Settle();
  EXPECT_EQ(InParent(&e2).top, 100 + 18 + 2);

  host.manager.SetLiveArrange(false);
  p1.SetEnable(false);  // the only child: the whole group goes
  Settle();
  EXPECT_TRUE(e1.IsWindowVisible()) << "nothing moves while live arrange is off";
  EXPECT_EQ(InParent(&e2).top, 100 + 18 + 2);
  // Switching live arrange on again catches up on the change made meanwhile, without a call to
  // Arrange. The second group moves from 120 to 100 and the host ends at 118.
  host.manager.SetLiveArrange(true);
  Settle();
  EXPECT_FALSE(e1.IsWindowVisible());
  EXPECT_EQ(InParent(&e2).top, 100);
  EXPECT_EQ(ClientHeight(), 100 + 18);

  p1.SetEnable(true);
  Settle();
  EXPECT_TRUE(e1.IsWindowVisible());
  EXPECT_EQ(InParent(&e2).top, 100 + 18 + 2);
}

// A collapsed header shows the title followed by its children's texts, an expanded one the title
// alone.
TEST_F(Panels, CollapsedPanelsSumUpTheirChildren) {
  host.manager.SetParent(&host);
  FixedExpandPanel video;
  TestPanel a(20, "A"), empty(20, ""), b(20, "B", false);
  host.manager.AddPanel(&video, &a, "Video");
  host.manager.AttachChildPanel(&video, &empty);
  host.manager.AttachChildPanel(&video, &b);
  host.manager.Arrange();
  bool complete = true;
  // Texts are joined by a comma, and the empty one is left out, so there is no second comma
  // between A and B. One incomplete child makes the whole group incomplete.
  EXPECT_STREQ(video.GetText(complete), "Video A, B");
  EXPECT_FALSE(complete);
  video.ShowText();
  EXPECT_STREQ(UWindowsUtils::GetWindowTextA(&video.GetTitleControl()), "Video A, B");
  // Red marks an incomplete group, and only while it is collapsed.
  EXPECT_EQ(video.GetTitleControl().GetTextColor(), RGB(255, 0, 0));
  video.ExpandSelf();
  EXPECT_STREQ(UWindowsUtils::GetWindowTextA(&video.GetTitleControl()), "Video");
  EXPECT_EQ(video.GetTitleControl().GetTextColor(), RGB(0, 0, 0));
  // Changing the flag alone repaints nothing; collapsing collects the children's state again and
  // now finds all of them complete.
  b.mComplete = true;
  video.CollapsSelf();
  EXPECT_EQ(video.GetTitleControl().GetTextColor(), RGB(0, 0, 0));
}

// Destroys panels in an unusual order and then makes the manager walk over what is left, so that a
// pointer kept to a destroyed panel would be used here.
TEST_F(Panels, PanelsDestroyedFirstAreForgotten) {
  SetClientHeight(100);
  host.manager.SetParent(&host);
  FixedExpandPanel keep;
  auto goner = std::make_unique<FixedExpandPanel>();
  TestPanel keepChild(30);
  auto child = std::make_unique<TestPanel>(40, "gone");
  auto otherChild = std::make_unique<TestPanel>(20);
  host.manager.AddPanel(goner.get(), otherChild.get(), "Goner");
  host.manager.AddPanel(&keep, &keepChild, "Keep");
  host.manager.AttachChildPanel(&keep, child.get());
  keepChild.Fix();
  child->Fix();
  host.manager.Arrange();
  // This count covers the expand panels only; the three child panels are counted by their own
  // groups.
  EXPECT_EQ(host.manager.GetPanelCount(), 2);
  EXPECT_EQ(keep.GetChildCount(), 2);

  child.reset();  // a child panel goes before its expand panel
  EXPECT_EQ(keep.GetChildCount(), 1);
  goner.reset();  // an expand panel goes before the manager
  otherChild.reset();
  EXPECT_EQ(host.manager.GetPanelCount(), 1);
  keep.ExpandSelf();
  host.manager.Arrange();
  host.manager.UpdateText();
  Settle();
  // With the group above gone, the remaining one starts at the top line. Its height of 18 + 30 + 4
  // = 52 no longer contains the destroyed 40 pixel child.
  EXPECT_EQ(InParent(&keep).top, 100);
  EXPECT_EQ(InParent(&keep).Height(), 18 + 30 + 4);
  // A copy of a manager is attached to nothing.
  CDialogPanelManager copy(host.manager);
  // The list of panels is copied, but the copy listens to none of them.
  EXPECT_EQ(copy.GetPanelCount(), 1);
  EXPECT_EQ(copy.GetBroadcasterCount(), 0);
}

// A controller that sums its object up in a fixed text.
class TextController : public CObjectController2 {
 public:
  explicit TextController(const char* text, bool valid = true) : mText(text), mValid(valid) {}
  // The cast only satisfies the signature. The text is a string literal, so a caller must not
  // write to the result.
  char* GetText() override { return const_cast<char*>(mText); }
  bool IsValid() override { return mValid; }
  const char* mText;
  bool mValid;
};

// The object panel never gets a window here; its summary and its messages work without one.
TEST_F(Panels, ObjectPanelsSumUpTheirControllers) {
  TestObjectPanel panel(30);
  TextController first("44.1 kHz", false), second("Stereo");
  bool complete = true;
  EXPECT_STREQ(panel.GetDetailedText(complete), "");
  EXPECT_TRUE(complete) << "without a first controller complete stays as set";
  panel.SetController2(&second);
  EXPECT_STREQ(panel.GetDetailedText(complete), "Stereo");
  panel.SetController(&first);
  // The first controller's text comes first, whichever controller was set earlier. The first one
  // is invalid, so the summary is incomplete.
  EXPECT_STREQ(panel.GetDetailedText(complete), "44.1 kHz, Stereo");
  EXPECT_FALSE(complete);
  // The panel hears its controllers' changes and passes a summary change on.
  struct TextListener : public CListener {
    int count = 0;
    bool ListenToMessage(LONG message, const void* p, const void* q) override {
      if (message == kPanelTextMessage) ++count;
      return CListener::ListenToMessage(message, p, q);
    }
  } listener;
  panel.AddListener(&listener);
  second.Broadcast(kControllerObjectChangedMessage, nullptr, nullptr);
  EXPECT_EQ(listener.count, 1);
  panel.SetEnable(false);
  second.Broadcast(kControllerObjectChangedMessage, nullptr, nullptr);
  EXPECT_EQ(listener.count, 1) << "a disabled panel's summary is not shown";
  // Auto show: enabled exactly while the first controller has an object.
  panel.SetAutoShow(true);
  // The first controller holds no object, so switching auto show on leaves the panel disabled.
  EXPECT_FALSE(panel.IsEnabled());
  // Both controllers die before the panel, which is declared ahead of them, so they are detached
  // here; the listener count then proves that the panel has let go.
  panel.SetController(nullptr);
  panel.SetController2(nullptr);
  EXPECT_EQ(first.GetListenerCount(), 0);
}

// Without SetParent the manager refuses a panel: it is neither counted nor given a window, and
// Arrange has nothing to do.
TEST_F(Panels, NothingHappensWithoutAParent) {
  CDialogPanelManager manager;
  FixedExpandPanel e;
  TestPanel p(30);
  manager.AddPanel(&e, &p, "x");
  EXPECT_EQ(manager.GetPanelCount(), 0);
  EXPECT_EQ(e.GetSafeHwnd(), nullptr);
  manager.Arrange();
  EXPECT_FALSE(p.CreateInWindow(nullptr, true));
}

// A container manages its own groups. Instead of resizing the host it broadcasts the rectangle it
// needs and leaves the rest to its listeners.
TEST_F(Panels, ContainerAsksForItsSize) {
  CContainerPanel container;
  ASSERT_TRUE(container.CreateInWindow(&host, false));
  container.ShowWindow(SW_SHOW);
  struct SizeListener : public CListener {
    CRect asked;
    int count = 0;
    bool ListenToMessage(LONG message, const void* p, const void* q) override {
      // The second pointer leads to the rectangle, which is copied during the call. The comma
      // keeps both the copy and the count under the condition.
      if (message == kContainerSizeMessage) asked = *static_cast<const CRect*>(q), ++count;
      return CListener::ListenToMessage(message, p, q);
    }
  } listener;
  container.AddListener(&listener);
  FixedExpandPanel e;
  TestPanel p(40);
  container.AddPanel(&e, &p, "Inside");
  p.Fix();
  e.ExpandSelf();
  container.Arrange();
  // How often the container asks is left open; the checks below look at the last request. The
  // height is header 18, child 40 and margin 4, so 62.
  EXPECT_GE(listener.count, 1);
  CRect hostClient;
  host.GetClientRect(&hostClient);
  EXPECT_EQ(listener.asked.Width(), hostClient.Width()) << "the width of the container's parent";
  CRect own;
  container.GetClientRect(&own);
  EXPECT_EQ(listener.asked.Height(), 18 + 40 + 4);
  // The inner manager is reset while the container's window and its panels still exist.
  container.GetManager().Reset();
  container.DestroyWindow();
}

}  // namespace

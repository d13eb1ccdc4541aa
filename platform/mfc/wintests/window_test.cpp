/*
 * Checks the basic life of windows: creation, painting, messages from this and other threads,
 * timers, control notifications, destruction, update locks, tray icons and the address field. The
 * window classes at the top log what reaches them or count it, and the tests compare those logs
 * after running the toolkit's loop. The order of steps matters where a worker thread sends a
 * message, since the send returns only when the owning thread has served it. Frames free
 * themselves when destroyed, so the tests create them with new and do not delete them; other
 * windows live on the stack or are deleted by hand.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/mfc/testing/ToolkitTest.h"

namespace {

using mfc::testing::Settle;
constexpr DWORD kGuardMs = 10000;
constexpr UINT kPing = WM_USER + 77;

// Shared by the canvases so that the order across windows can be seen. It points to a local of the
// test that sets it, which must put it back to null before that local ends; while it is null
// nothing is logged.
std::vector<std::string>* gOrder = nullptr;

// A plain window that paints itself and keeps a log of what reached it.
class Canvas : public CWnd {
 public:
  std::vector<std::string> log;
  int paints = 0;
  int ticks = 0;
  COLORREF fill = RGB(10, 200, 30);
  std::string name = "canvas";

 protected:
  int OnCreate(LPCREATESTRUCT cs) {
    log.push_back("create");
    return CWnd::OnCreate(cs);
  }
  void OnPaint() {
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(&r, fill);
    ++paints;
  }
  void OnTimer(UINT_PTR id) {
    if (id == 3) ++ticks;
  }
  void OnSize(UINT, int cx, int cy) { log.push_back("size " + std::to_string(cx) + "x" + std::to_string(cy)); }
  // Answers w + 1, so a caller can tell a real answer from the 0 it started with: 9 gives 10.
  LRESULT OnPing(WPARAM w, LPARAM) {
    log.push_back("ping " + std::to_string(w));
    return static_cast<LRESULT>(w) + 1;
  }
  // Logged before the base class does its part, while the window is still being taken down.
  void OnDestroy() {
    if (gOrder != nullptr) gOrder->push_back("destroy " + name);
    CWnd::OnDestroy();
  }
  void OnLButtonDown(UINT, CPoint p) { log.push_back("down " + std::to_string(p.x) + "," + std::to_string(p.y)); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Canvas, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_SIZE()
ON_WM_DESTROY()
ON_WM_LBUTTONDOWN()
ON_MESSAGE(kPing, OnPing)
END_MESSAGE_MAP()

class Host : public CFrameWnd {
 public:
  std::vector<std::string> log;
  void OnChildClick() { log.push_back("clicked"); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Host, CFrameWnd)
ON_BN_CLICKED(500, OnChildClick)
END_MESSAGE_MAP()

// An edit that handles its own change notification and spares its parent.
class SelfishEdit : public CEdit {
 public:
  int changes = 0;
  // TRUE ends the notification here. With FALSE it would go on to the parent, which counts its
  // own.
  BOOL OnChange() {
    ++changes;
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SelfishEdit, CEdit)
ON_CONTROL_REFLECT_EX(EN_CHANGE, OnChange)
END_MESSAGE_MAP()

class Listener : public CFrameWnd {
 public:
  int parentChanges = 0;
  void OnEditChange() { ++parentChanges; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Listener, CFrameWnd)
ON_EN_CHANGE(600, OnEditChange)
END_MESSAGE_MAP()

// An owner-drawn button that paints a colour of its state.
class Swatch : public CButton {
 public:
  std::vector<UINT> states;
  // Called through the parent's draw request. The CDC from FromHandle wraps the handle it was
  // given and is not the caller's to delete.
  void DrawItem(LPDRAWITEMSTRUCT item) override {
    states.push_back(item->itemState);
    CDC* dc = CDC::FromHandle(item->hDC);
    dc->FillSolidRect(&item->rcItem, (item->itemState & ODS_SELECTED) != 0 ? RGB(255, 0, 0) : RGB(0, 0, 255));
  }
};

TEST(Windows, PlainWindowPaintsTimesAndReceivesMessagesFromAnyThread) {
  auto* frame = new Host;
  ASSERT_TRUE(frame->Create(nullptr, "Host", WS_OVERLAPPEDWINDOW, CRect(10, 10, 310, 210)));
  Canvas canvas;
  ASSERT_TRUE(canvas.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(5, 5, 105, 65), frame, 42));
  EXPECT_EQ(canvas.log.front(), "create");
  EXPECT_EQ(frame->GetDlgItem(42), &canvas);
  EXPECT_EQ(canvas.GetParent(), frame);
  EXPECT_EQ(canvas.GetDlgCtrlID(), 42);
  frame->ShowWindow(SW_SHOW);
  Settle(100);
  EXPECT_GT(canvas.paints, 0);

  EXPECT_EQ(canvas.SendMessage(kPing, 4), 5);
  std::atomic<LRESULT> fromWorker{0};
  std::thread worker([&] { fromWorker = ::SendMessage(canvas.m_hWnd, kPing, 9, 0); });
  // The worker is blocked in SendMessage until this thread serves it, so the loop must run before
  // the join; joining first would leave both waiting for each other.
  EXPECT_TRUE(mfc::RunToolkitLoopUntil([&] { return fromWorker.load() != 0; }, kGuardMs));
  worker.join();
  EXPECT_EQ(fromWorker.load(), 10);
  canvas.PostMessage(kPing, 1);
  // The post returns before the handler runs, so the last entry is still the worker's ping until
  // the loop gets its turn.
  EXPECT_EQ(canvas.log.back(), "ping 9") << "posted messages wait for the loop";
  EXPECT_TRUE(mfc::RunToolkitLoopUntil([&] { return canvas.log.back() == "ping 1"; }, kGuardMs));

  canvas.SetTimer(3, 10);
  EXPECT_TRUE(mfc::RunToolkitLoopUntil([&] { return canvas.ticks >= 3; }, kGuardMs));
  canvas.KillTimer(3);

  canvas.MoveWindow(20, 30, 80, 40);
  Settle();
  CRect r;
  canvas.GetWindowRect(&r);
  // GetWindowRect gives screen coordinates. In the frame's client area the position 20,30 and size
  // 80 by 40 become the rectangle 20, 30, 100, 70.
  frame->ScreenToClient(&r);
  EXPECT_EQ(r, CRect(20, 30, 100, 70));
  EXPECT_EQ(canvas.log.back(), "size 80x40");

  // Handed straight to the toolkit window, so neither the real pointer nor its position on the
  // screen matters.
  wxMouseEvent down(wxEVT_LEFT_DOWN);
  down.SetPosition(wxPoint(7, 8));
  canvas.GetWx()->ProcessWindowEvent(down);
  EXPECT_EQ(canvas.log.back(), "down 7,8");
  frame->DestroyWindow();  // frames free themselves
  // canvas is on the stack and outlives its window; just its handle is cleared.
  EXPECT_EQ(canvas.m_hWnd, nullptr) << "children go with their parent";
}

TEST(Windows, DestroyingAParentReachesItsChildrenAfterIt) {
  std::vector<std::string> order;
  gOrder = &order;
  Canvas outer;
  outer.name = "outer";
  auto* frame = new Host;
  ASSERT_TRUE(frame->Create(nullptr, "Host", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 200)));
  ASSERT_TRUE(outer.Create(nullptr, "", WS_CHILD, CRect(0, 0, 100, 100), frame, 1));
  Canvas inner;
  inner.name = "inner";
  ASSERT_TRUE(inner.Create(nullptr, "", WS_CHILD, CRect(0, 0, 50, 50), &outer, 2));
  // inner is a child of outer, which is told first and its child after it, so a handler in the
  // parent can still count on its children being there.
  outer.DestroyWindow();
  EXPECT_EQ(order, (std::vector<std::string>{"destroy outer", "destroy inner"}));
  EXPECT_EQ(inner.m_hWnd, nullptr);
  // No window, so no handler runs and the answer is 0.
  EXPECT_FALSE(::SendMessage(nullptr, kPing, 0, 0));
  // Must come before order goes out of scope, as later canvases would otherwise write to a dead
  // vector.
  gOrder = nullptr;
  frame->DestroyWindow();
}

TEST(Windows, ControlsNotifyTheirParentOrThemselves) {
  auto* frame = new Host;
  ASSERT_TRUE(frame->Create(nullptr, "Host", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
  CButton button;
  ASSERT_TRUE(button.Create("Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(5, 5, 80, 30), frame, 500));
  mfc::testing::Click(&button);
  EXPECT_EQ(frame->log, (std::vector<std::string>{"clicked"}));
  CString label;
  button.GetWindowText(label);
  EXPECT_EQ(label, "Go");

  Swatch swatch;
  // Has the same id as the push button, so its click lands in the same handler and makes the
  // second entry in the frame's log.
  ASSERT_TRUE(swatch.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(90, 5, 130, 30), frame, 500));
  frame->ShowWindow(SW_SHOW);
  Settle(100);
  ASSERT_FALSE(swatch.states.empty()) << "the owner-drawn button drew itself through its parent";
  mfc::testing::Click(&swatch);
  EXPECT_EQ(frame->log.size(), 2u) << "a press and release on an owner-drawn button is a click";
  frame->DestroyWindow();

  auto* listener = new Listener;
  ASSERT_TRUE(listener->Create(nullptr, "Listener", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100)));
  SelfishEdit selfish;
  ASSERT_TRUE(selfish.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(5, 5, 100, 25), listener, 600));
  CEdit plain;
  // Both edits have id 600, and the listener's map cannot tell them apart. One character typed in
  // each would make two changes at the parent; the count of 1 shows that the first edit kept its
  // own.
  ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(5, 30, 100, 50), listener, 600));
  mfc::testing::Type(&selfish, "a");
  mfc::testing::Type(&plain, "b");
  EXPECT_EQ(selfish.changes, 1);
  EXPECT_EQ(listener->parentChanges, 1) << "the reflected handler spared the parent";
  listener->DestroyWindow();
}

TEST(Windows, HiddenFrameWithoutShowingAnything) {
  // A frame never shown: it receives messages and timers like any window.
  class Hidden : public CFrameWnd {
   public:
    // Used unchecked when a ping arrives, so it must be set before anyone can send one; the test
    // does so before Create.
    std::atomic<int>* count = nullptr;
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
      if (message == kPing) ++*count;
      return CFrameWnd::WindowProc(message, w, l);
    }
  };
  std::atomic<int> count{0};
  auto* hidden = new Hidden;
  hidden->count = &count;
  ASSERT_TRUE(hidden->Create(nullptr, "Threads", WS_POPUP | WS_BORDER | WS_SYSMENU));
  EXPECT_FALSE(hidden->IsWindowVisible());
  std::thread worker([&] { ::SendMessage(hidden->m_hWnd, kPing, 0, 0); });
  EXPECT_TRUE(mfc::RunToolkitLoopUntil([&] { return count.load() == 1; }, kGuardMs));
  worker.join();
  // The handle is copied first, because closing frees the object and hidden may not be touched
  // after it.
  HWND h = hidden->m_hWnd;
  hidden->SendMessage(WM_CLOSE);  // closes and frees itself
  EXPECT_FALSE(IsWindow(h));
}

TEST(Windows, NestedUpdateLocksKeepTheOuterLock) {
  auto* frame = new Host;
  ASSERT_TRUE(frame->Create(nullptr, "Host", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100)));
  EXPECT_TRUE(frame->LockWindowUpdate());
  // Locks are counted: two of them need two unlocks before the window draws again.
  EXPECT_TRUE(frame->LockWindowUpdate());
  frame->UnlockWindowUpdate();
  EXPECT_TRUE(frame->GetWx()->IsFrozen()) << "the inner unlock leaves the outer lock in place";
  frame->UnlockWindowUpdate();
  EXPECT_FALSE(frame->GetWx()->IsFrozen());
  frame->DestroyWindow();
}

TEST(Windows, TrayIconTellsItsWindowAndSystemMenuKeepsItsItems) {
  // A Canvas is no frame and does not free itself, hence both DestroyWindow and delete at the end.
  auto* frame = new Canvas;
  frame->name = "tray";
  ASSERT_TRUE(frame->CreateEx(0, "AfxFrameOrView", "Tray", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
  Picture art;
  art.width = art.height = 16;
  // Four bytes for each of the 16 by 16 pixels, 1024 in all.
  art.bgra.assign(16 * 16 * 4, 200);
  RegisterIconResource(39100u, art);
  NOTIFYICONDATA data{};
  data.cbSize = sizeof data;
  data.hWnd = frame->m_hWnd;
  data.uID = 100;
  data.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
  data.uCallbackMessage = kPing;
  data.hIcon = LoadIcon(nullptr, MAKEINTRESOURCE(39100));
  std::strcpy(data.szTip, "Lyrafold");
  ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
  EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &data)) << "one icon per window and id";
  std::strcpy(data.szTip, "Copying");
  // The flags say which fields count. With the tip alone, the icon and the callback message stay
  // as they were added, and the click below still arrives as kPing.
  data.uFlags = NIF_TIP;
  ASSERT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &data));
  char tip[32] = {};
  ASSERT_TRUE(mfc::TrayIconShown(frame->m_hWnd, 100, tip, sizeof tip));
  EXPECT_STREQ(tip, "Copying");
  ASSERT_TRUE(mfc::ClickTrayIcon(frame->m_hWnd, 100, WM_LBUTTONDBLCLK));
  // The mouse message itself would come in lParam, which OnPing does not look at.
  EXPECT_EQ(frame->log.back(), "ping 100") << "the icon's id comes as wParam";
  ASSERT_TRUE(Shell_NotifyIcon(NIM_DELETE, &data));
  EXPECT_FALSE(mfc::TrayIconShown(frame->m_hWnd, 100));
  EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &data));

  CMenu* system = frame->GetSystemMenu(FALSE);
  ASSERT_NE(system, nullptr);
  // The old count is also the zero-based position of the item appended next, which is how it is
  // found again below.
  int before = system->GetMenuItemCount();
  system->AppendMenu(MF_STRING, 0x0110, "About...");
  // Asked for afresh, to show that the change is kept in the window's menu and not in a passing
  // copy.
  EXPECT_EQ(frame->GetSystemMenu(FALSE)->GetMenuItemCount(), before + 1);
  EXPECT_EQ(frame->GetSystemMenu(FALSE)->GetMenuItemID(before), 0x0110u);
  frame->DestroyWindow();
  delete frame;
}

TEST(Windows, AddressFieldReadsAndWritesDottedNumbers) {
  auto* frame = new Host;
  ASSERT_TRUE(frame->Create(nullptr, "Address", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 80)));
  CIPAddressCtrl address;
  ASSERT_TRUE(address.Create(WS_CHILD | WS_VISIBLE, CRect(5, 5, 150, 25), frame, 800));
  EXPECT_TRUE(address.IsBlank());
  // One byte for each field from the top: 0xC0 is 192, 0xA8 is 168, 0x01 is 1 and 0x14 is 20.
  address.SetAddress(0xC0A80114u);
  CString text;
  address.GetWindowText(text);
  EXPECT_EQ(text, "192.168.1.20");
  DWORD value = 0;
  // The result is the number of fields filled in, not a success flag; the address comes through
  // the reference.
  EXPECT_EQ(address.GetAddress(value), 4);
  EXPECT_EQ(value, 0xC0A80114u);
  address.SetWindowText("10.300");
  EXPECT_EQ(address.GetAddress(value), 2) << "two fields filled";
  // 10 is 0x0A and 300 is held to 255, 0xFF; the two empty fields give the zero bytes.
  EXPECT_EQ(value, 0x0AFF0000u) << "a field above 255 is 255, missing ones 0";
  address.ClearAddress();
  EXPECT_TRUE(address.IsBlank());
  frame->DestroyWindow();
}

}  // namespace

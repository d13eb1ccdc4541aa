// The same message-queue scenarios through both drivers: the headless loop
// (on a thread of its own, which has no driver) and the toolkit's event loop
// (on the main thread, where the toolkit runs).
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/mfc/testing/ToolkitTest.h"
#include "platform/win32/thread.h"

namespace {

constexpr DWORD kGuardMs = 10000;

struct Log {
  std::vector<std::string> seen;
  std::vector<DWORD> threads;
};

LRESULT LogProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
  auto* log = static_cast<Log*>(GetWindowUserData(window));
  if (log == nullptr || message == WM_CREATE || message == WM_DESTROY || message == WM_NCDESTROY) return 0;
  std::string entry = message == WM_TIMER ? "timer" + std::to_string(wParam) : "msg" + std::to_string(message);
  log->seen.push_back(entry);
  log->threads.push_back(GetCurrentThreadId());
  return static_cast<LRESULT>(wParam) * 2;
}

using Loop = std::function<bool(const std::function<bool()>&, DWORD)>;

// Each scenario runs on the thread that owns the window, with that thread's loop.
void WorkerMessagesAreServedInOrder(const Loop& loop) {
  Log log;
  HWND w = CreateMessageWindow("Threads", WS_POPUP, RECT{0, 0, 20, 20}, LogProc, &log);
  ASSERT_NE(w, nullptr);
  std::atomic<LRESULT> answer{0};
  std::atomic<bool> sent{false};
  std::thread worker([&] {
    PostMessage(w, WM_USER + 1, 0, 0);
    answer = SendMessage(w, WM_USER + 2, 21, 0);  // blocks until the owner served it
    sent = true;
    PostMessage(w, WM_USER + 3, 0, 0);
  });
  EXPECT_TRUE(loop([&] { return log.seen.size() >= 3; }, kGuardMs));
  worker.join();
  EXPECT_TRUE(sent);
  EXPECT_EQ(answer.load(), 42);
  // A sent message may overtake the posted one before it, never the reverse
  // of the worker's own order after the send returned.
  ASSERT_EQ(log.seen.size(), 3u);
  EXPECT_EQ(log.seen.back(), "msg" + std::to_string(WM_USER + 3));
  for (DWORD t : log.threads) EXPECT_EQ(t, GetCurrentThreadId()) << "served on the owner's thread";
  DestroyWindow(w);
}

void TimersTickAndStop(const Loop& loop) {
  Log log;
  HWND w = CreateMessageWindow("Timers", WS_POPUP, RECT{0, 0, 20, 20}, LogProc, &log);
  ASSERT_EQ(SetTimer(w, 200, 20, nullptr), 200u);
  ASSERT_EQ(SetTimer(w, 201, 60, nullptr), 201u);
  EXPECT_TRUE(loop([&] { return log.seen.size() >= 4; }, kGuardMs));
  int fast = 0;
  int slow = 0;
  for (const std::string& s : log.seen) (s == "timer200" ? fast : slow)++;
  EXPECT_GT(fast, slow) << "the shorter period ticks more often";
  KillTimer(w, 200);
  KillTimer(w, 201);
  size_t before = log.seen.size();
  loop([] { return false; }, 100);
  EXPECT_EQ(log.seen.size(), before) << "killed timers stay quiet";
  DestroyWindow(w);
}

void SentMessagesAreServedWhileWaitingForAWorker(const Loop& loop) {
  Log log;
  HWND w = CreateMessageWindow("Threads", WS_POPUP, RECT{0, 0, 20, 20}, LogProc, &log);
  std::atomic<bool> finished{false};
  std::thread worker([&] {
    for (int i = 0; i < 5; ++i) SendMessage(w, WM_USER + 200, static_cast<WPARAM>(i), 0);
    finished = true;
  });
  // The owner waits for the worker without its loop: sent messages still go through.
  EXPECT_TRUE(win32::WaitServingSentMessages([&] { return finished.load(); }, kGuardMs));
  worker.join();
  EXPECT_EQ(log.seen.size(), 5u);
  loop([] { return true; }, 0);
  DestroyWindow(w);
}

const std::vector<std::pair<const char*, void (*)(const Loop&)>>& Scenarios() {
  static const std::vector<std::pair<const char*, void (*)(const Loop&)>> all = {
      {"worker messages", WorkerMessagesAreServedInOrder},
      {"timers", TimersTickAndStop},
      {"waiting for a worker", SentMessagesAreServedWhileWaitingForAWorker},
  };
  return all;
}

TEST(MessageDrivers, HeadlessLoopOnAThreadWithoutDriver) {
  for (const auto& [name, scenario] : Scenarios()) {
    SCOPED_TRACE(name);
    std::thread owner([&, run = scenario] {
      run([](const std::function<bool()>& done, DWORD timeout) { return win32::RunMessageLoopUntil(done, timeout); });
    });
    owner.join();
  }
}

TEST(MessageDrivers, ToolkitEventLoop) {
  for (const auto& [name, scenario] : Scenarios()) {
    SCOPED_TRACE(name);
    scenario([](const std::function<bool()>& done, DWORD timeout) { return mfc::RunToolkitLoopUntil(done, timeout); });
  }
}

class WaitingDialog : public CDialog {
 public:
  WaitingDialog() : CDialog(31100u) {}
  int ticks = 0;
  std::thread worker;

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    SetTimer(7, 15);
    HWND self = m_hWnd;
    worker = std::thread([self] {
      // The worker's synchronous message reaches the dialog's map inside the modal loop.
      ::SendMessage(self, WM_USER + 202, 0, 0);
    });
    return TRUE;
  }
  void OnTimer(UINT_PTR id) {
    if (id == 7 && ++ticks == 3) {
      KillTimer(7);
      PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
    }
  }
  LRESULT OnFinished(WPARAM, LPARAM) {
    ++finished;
    return 1;
  }

 public:
  int finished = 0;
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(WaitingDialog, CDialog)
ON_WM_TIMER()
ON_MESSAGE(WM_USER + 202, OnFinished)
END_MESSAGE_MAP()

// Modal dialogs run a nested loop of the toolkit: the queue is served there too.
TEST(MessageDrivers, ModalLoopServesTimersAndWorkers) {
  DialogTemplate t;
  t.id = 31100;
  t.style = WS_POPUP | WS_CAPTION;
  t.cx = 100;
  t.cy = 50;
  t.items = {dlg::DefPushButton("OK", IDOK, 25, 20, 50, 14)};
  RegisterDialogTemplate(t);

  WaitingDialog d;
  EXPECT_EQ(d.DoModal(), IDOK);
  d.worker.join();
  EXPECT_EQ(d.ticks, 3);
  EXPECT_EQ(d.finished, 1);
}

}  // namespace

/*
 * Exercises message windows, sends across threads, posted messages and timers. LogProc records
 * what reaches a window in the Log passed as its user data and answers wParam plus one, so a test
 * can tell a served send from one answered with zero. Sent messages run on the thread that made
 * the window, either at once or when that thread waits or pumps; posted ones and timers need a
 * pump. The fixture stops the tick count at 1000, so timers come due only when a test advances it
 * or goes back to the real clock.
 */
#include "platform/win32/message_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/win32/faults.h"
#include "platform/win32/sync.h"
#include "platform/win32/thread.h"
#include "platform/win32/ticks.h"

namespace {

constexpr DWORD kGuardMs = 10000;  // failure guard only

// What a test window saw, in order.
struct Log {
  std::vector<UINT> messages;
  std::vector<WPARAM> params;
  std::vector<DWORD> threads;
  HWND reenter = nullptr;  // a message 1500 sends itself to this window
  // Runs inside LogProc after the message is recorded, so messages.back() is the one being
  // handled.
  std::function<void()> onMessage;
};

LRESULT LogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* log = static_cast<Log*>(GetWindowUserData(window));
  if (log == nullptr) return 0;
  if (message == WM_CREATE && lParam != 0) {
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
    // Refuses before anything is recorded, so a refused window's log holds no WM_CREATE. The -1
    // makes the creation fail.
    if (std::string(cs->lpszName) == "refuse") return -1;
  }
  log->messages.push_back(message);
  log->params.push_back(wParam);
  log->threads.push_back(GetCurrentThreadId());
  if (log->onMessage) log->onMessage();
  return static_cast<LRESULT>(wParam) + 1;
}

HWND MakeWindow(Log& log, const char* title = "Test") {
  return CreateMessageWindow(title, WS_POPUP | WS_BORDER | WS_SYSMENU | WS_VISIBLE, RECT{0, 0, 20, 20}, LogProc, &log);
}

class MessageQueue : public ::testing::Test {
 protected:
  void SetUp() override { win32::SetManualTickCount(true, 1000); }
  void TearDown() override { win32::SetManualTickCount(false); }
};

TEST_F(MessageQueue, WindowLifecycle) {
  Log log;
  HWND w = MakeWindow(log);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(IsWindow(w));
  char title[16];
  EXPECT_EQ(GetWindowTextA(w, title, sizeof title), 4);
  EXPECT_STREQ(title, "Test");
  // WS_VISIBLE was asked for in MakeWindow and must be gone from the stored style.
  EXPECT_EQ(GetWindowStyle(w), WS_POPUP | WS_BORDER | WS_SYSMENU) << "hidden windows are never shown";
  EXPECT_EQ(GetWindowThreadId(w), GetCurrentThreadId());
  EXPECT_TRUE(DestroyWindow(w));
  EXPECT_FALSE(IsWindow(w));
  EXPECT_FALSE(DestroyWindow(w));
  EXPECT_EQ(SendMessage(w, 1500, 1, 0), 0);
  EXPECT_FALSE(PostMessage(w, 1500, 1, 0));
  EXPECT_EQ(log.messages, (std::vector<UINT>{WM_CREATE, WM_DESTROY, WM_NCDESTROY}));

  Log refused;
  EXPECT_EQ(MakeWindow(refused, "refuse"), nullptr);
  // The destroy messages still arrive after the refusal, so a procedure must cope with them
  // without a completed WM_CREATE.
  EXPECT_EQ(refused.messages, (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
  // The injected fault ends the creation before LogProc records anything, unlike a refusal, which
  // is followed by the destroy messages.
  win32::InjectFault(win32::EFault::kWindowCreate, 1);
  Log failed;
  EXPECT_EQ(MakeWindow(failed), nullptr);
  EXPECT_TRUE(failed.messages.empty());
}

TEST_F(MessageQueue, SendFromOwnerThreadCallsDirectlyAndPostWaitsForThePump) {
  Log log;
  HWND w = MakeWindow(log);
  log.messages.clear();
  EXPECT_EQ(SendMessage(w, 1500, 4, 0), 5);
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_TRUE(PostMessage(w, 1501, 0, 0));
  EXPECT_EQ(log.messages.size(), 1u);
  EXPECT_EQ(win32::PumpMessages(), 1);
  EXPECT_EQ(log.messages.back(), 1501u);
  DestroyWindow(w);
}

TEST_F(MessageQueue, SendFromWorkerBlocksUntilTheOwnerServesIt) {
  Log log;
  HWND w = MakeWindow(log);
  log.messages.clear();
  std::atomic<bool> returned{false};
  std::atomic<LRESULT> result{0};
  DWORD workerId = 0;
  std::thread worker([&] {
    workerId = GetCurrentThreadId();
    result = SendMessage(w, 1500, 9, 0);
    returned = true;
  });
  // The worker cannot return before the owner serves the message.
  ASSERT_TRUE(win32::WaitServingSentMessages([&] { return !log.messages.empty(); }, kGuardMs));
  // Joining before the wait above would deadlock: the worker sits in SendMessage until this thread
  // serves it.
  worker.join();
  EXPECT_TRUE(returned);
  EXPECT_EQ(result.load(), 10);
  EXPECT_EQ(log.threads.back(), GetCurrentThreadId()) << "the procedure runs on the owner's thread";
  DestroyWindow(w);
}

TEST_F(MessageQueue, WorkerIsStillBlockedWhileTheOwnerHasNotPumped) {
  Log log;
  HWND w = MakeWindow(log);
  HANDLE sent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> returned{false};
  std::thread worker([&] {
    // Set before the send, as nothing after the send runs until the owner serves it. The event
    // therefore shows that the worker is about to send, not that the message is queued.
    SetEvent(sent);
    SendMessage(w, 1500, 0, 0);
    returned = true;
  });
  ASSERT_EQ(WaitForSingleObject(sent, kGuardMs), WAIT_OBJECT_0);
  // Whatever the worker does now, its message is not served.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(returned);
  ASSERT_TRUE(win32::RunMessageLoopUntil([&] { return returned.load(); }, kGuardMs));
  worker.join();
  CloseHandle(sent);
  DestroyWindow(w);
}

TEST_F(MessageQueue, WaitServingSentMessagesLeavesPostedOnesQueued) {
  Log log;
  HWND w = MakeWindow(log);
  log.messages.clear();
  PostMessage(w, 1601, 0, 0);
  std::thread worker([&] { SendMessage(w, 1602, 0, 0); });
  // The condition turns true on the first message of either kind, so a posted message let through
  // by mistake would show as 1601 in the log.
  ASSERT_TRUE(win32::WaitServingSentMessages([&] { return !log.messages.empty(); }, kGuardMs));
  worker.join();
  EXPECT_EQ(log.messages, (std::vector<UINT>{1602}));
  win32::PumpMessages();
  EXPECT_EQ(log.messages, (std::vector<UINT>{1602, 1601}));
  DestroyWindow(w);
}

TEST_F(MessageQueue, WaitServingSentMessagesNestsInsideAHandler) {
  // The owner waits for worker A; while A's message is handled the handler
  // waits for worker B, whose message must still be served.
  Log log;
  HWND w = MakeWindow(log);
  log.messages.clear();
  std::atomic<bool> bDone{false};
  std::thread b;
  log.onMessage = [&] {
    // Only A's message starts B. Without this test, B's own message 1701 would assign a new thread
    // to b while it is still joinable, which ends the program.
    if (log.messages.back() != 1700) return;
    b = std::thread([&] {
      SendMessage(w, 1701, 0, 0);
      bDone = true;
    });
    EXPECT_TRUE(win32::WaitServingSentMessages([&] { return bDone.load(); }, kGuardMs));
  };
  std::atomic<bool> aDone{false};
  std::thread a([&] {
    SendMessage(w, 1700, 0, 0);
    aDone = true;
  });
  EXPECT_TRUE(win32::WaitServingSentMessages([&] { return aDone.load(); }, kGuardMs));
  a.join();
  b.join();
  EXPECT_EQ(log.messages, (std::vector<UINT>{1700, 1701}));
  // The cast picks the overload that takes a handle; a null handle reports failure, not a timeout.
  EXPECT_EQ(win32::WaitServingSentMessages(static_cast<HANDLE>(nullptr), 0), WAIT_FAILED);
  DestroyWindow(w);
}

TEST_F(MessageQueue, WaitOnAThreadHandleServesItsMessages) {
  Log log;
  HWND w = MakeWindow(log);
  struct Arg {
    HWND w;
  } arg{w};
  // The thread's exit code is the answer to its send, 6 + 1 = 7. It reads arg through a pointer,
  // so arg must outlive the thread, which the wait below sees to.
  HANDLE t = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD { return static_cast<DWORD>(SendMessage(static_cast<Arg*>(p)->w, 1500, 6, 0)); }, &arg, 0,
      nullptr);
  ASSERT_NE(t, nullptr);
  // A wait that served no messages would run into its timeout, as the thread cannot end before its
  // send is answered.
  EXPECT_EQ(win32::WaitServingSentMessages(t, kGuardMs), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(t, &code);
  EXPECT_EQ(code, 7u);
  CloseHandle(t);
  DestroyWindow(w);
}

TEST_F(MessageQueue, MessageToAWindowDestroyedMeanwhileAnswersZero) {
  Log log;
  HWND w = MakeWindow(log);
  // A start value that no outcome gives: a served send would answer 4 and a lost one 0. The loop
  // below can thus tell that SendMessage has returned.
  std::atomic<LRESULT> result{-5};
  std::atomic<bool> queued{false};
  std::thread worker([&] {
    queued = true;
    result = SendMessage(w, 1500, 3, 0);
  });
  while (!queued) std::this_thread::yield();
  DestroyWindow(w);  // its message may be queued or not yet: either way it answers 0
  ASSERT_TRUE(win32::RunMessageLoopUntil([&] { return result.load() != -5; }, kGuardMs));
  worker.join();
  EXPECT_EQ(result.load(), 0);
}

TEST_F(MessageQueue, SenderIsReleasedWhenTheOwningThreadEnds) {
  Log log;
  std::atomic<HWND> w{nullptr};
  HANDLE queued = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread owner([&] {
    w = MakeWindow(log);
    // Ends without serving the message sent to it.
    win32::WaitServingSentMessages([&] { return WaitForSingleObject(queued, 0) == WAIT_OBJECT_0; }, kGuardMs);
  });
  while (w.load() == nullptr) std::this_thread::yield();
  HWND window = w.load();
  std::atomic<LRESULT> result{-5};
  std::thread sender([&] { result = SendMessage(window, 1500, 1, 0); });
  // The owner may or may not have served it before it saw the event: either
  // way the sender returns, and the window is gone with its thread.
  SetEvent(queued);
  owner.join();
  sender.join();
  // Zero when the thread ended with the message unserved, 1 + 1 = 2 when its wait served it first.
  EXPECT_TRUE(result.load() == 0 || result.load() == 2);
  EXPECT_FALSE(IsWindow(window));
  CloseHandle(queued);
}

// RecordTick is a plain function and can capture nothing, so the test lends it its local list
// here. It must be set before a timer fires and cleared before the list goes.
std::vector<std::pair<UINT_PTR, DWORD>>* gTicks = nullptr;
void RecordTick(HWND, UINT message, UINT_PTR id, DWORD time) {
  EXPECT_EQ(message, static_cast<UINT>(WM_TIMER));
  gTicks->push_back({id, time});
}

TEST_F(MessageQueue, TimersFireInDueOrderAndMergeMissedTicks) {
  Log log;
  HWND w = MakeWindow(log);
  std::vector<std::pair<UINT_PTR, DWORD>> ticks;
  gTicks = &ticks;
  EXPECT_EQ(SetTimer(w, 201, 300, RecordTick), 201u);
  EXPECT_EQ(SetTimer(w, 200, 100, RecordTick), 200u);
  EXPECT_EQ(SetTimer(w, 202, 300, RecordTick), 202u);
  EXPECT_EQ(win32::GetNextTimerDelay(), 100u);
  EXPECT_EQ(win32::PumpMessages(), 0);
  win32::AdvanceTickCount(100);
  EXPECT_EQ(win32::PumpMessages(), 1);
  // At 1350, timer 200 is overdue from 1200 and 1300, and 201 and 202 from 1300. So 200 comes
  // first and fires once, then 201 before 202.
  win32::AdvanceTickCount(250);  // 200 missed two ticks: they merge into one
  win32::PumpMessages();
  using T = std::vector<std::pair<UINT_PTR, DWORD>>;
  EXPECT_EQ(ticks, (T{{200, 1100}, {200, 1350}, {201, 1350}, {202, 1350}}))
      << "earliest due first, equal due times in the order they were set";
  ticks.clear();
  EXPECT_TRUE(KillTimer(w, 201));
  EXPECT_FALSE(KillTimer(w, 201));
  win32::AdvanceTickCount(300);
  win32::PumpMessages();
  EXPECT_EQ(ticks, (T{{200, 1650}, {202, 1650}}));
  gTicks = nullptr;
  DestroyWindow(w);
  EXPECT_EQ(win32::GetNextTimerDelay(), INFINITE) << "a window's timers die with it";
}

TEST_F(MessageQueue, TimerWithoutProcedureSendsWmTimerAndFailuresGiveZero) {
  Log log;
  HWND w = MakeWindow(log);
  log.messages.clear();
  EXPECT_EQ(SetTimer(w, 5, 1, nullptr), 5u);
  // The period of 1 is raised to the minimum, so the first tick is due that much later.
  EXPECT_EQ(win32::GetNextTimerDelay(), USER_TIMER_MINIMUM);
  win32::AdvanceTickCount(USER_TIMER_MINIMUM);
  win32::PumpMessages();
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_EQ(log.messages[0], static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(log.params.back(), 5u);
  EXPECT_EQ(SetTimer(nullptr, 5, 10, nullptr), 0u);
  EXPECT_EQ(SetTimer(w, 0, 10, nullptr), 0u);
  win32::InjectFault(win32::EFault::kSetTimer, 1);
  EXPECT_EQ(SetTimer(w, 6, 10, nullptr), 0u);
  DestroyWindow(w);
}

TEST_F(MessageQueue, HeadlessLoopServesTimersOnTheRealClock) {
  // Undoes SetUp's stopped clock, on which the loop below would wait for a tick that never comes
  // due.
  win32::SetManualTickCount(false);
  Log log;
  HWND w = MakeWindow(log);
  log.messages.clear();
  SetTimer(w, 9, 10, nullptr);
  EXPECT_TRUE(win32::RunMessageLoopUntil([&] { return log.messages.size() >= 2; }, kGuardMs));
  DestroyWindow(w);
}

// The counters are atomic because a message may be posted from another thread than the one reading
// them.
struct CountingDriver : win32::IMessageDriver {
  std::atomic<int> wakeUps{0};
  std::atomic<DWORD> lastDue{0};
  void WakeUp() override { ++wakeUps; }
  void TimerDueIn(DWORD ms) override { lastDue = ms; }
};

TEST_F(MessageQueue, DriverLearnsOfMessagesAndTimers) {
  CountingDriver driver;
  win32::SetMessageDriver(&driver);
  Log log;
  HWND w = MakeWindow(log);
  log.messages.clear();
  std::thread worker([&] { PostMessage(w, 1500, 0, 0); });
  worker.join();
  EXPECT_GE(driver.wakeUps.load(), 1);
  SetTimer(w, 3, 40, nullptr);
  // Exactly 40, as the stopped clock takes nothing off the delay.
  EXPECT_EQ(driver.lastDue.load(), 40u);
  win32::PumpMessages();
  EXPECT_EQ(log.messages, (std::vector<UINT>{1500}));
  KillTimer(w, 3);
  EXPECT_EQ(driver.lastDue.load(), INFINITE);
  // The driver is a local object, so it is unregistered before it goes out of scope.
  win32::SetMessageDriver(nullptr);
  DestroyWindow(w);
}

}  // namespace

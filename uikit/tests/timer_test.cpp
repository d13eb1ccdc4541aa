/*
 * Drives timers, delayed functions and posted calls with a manual tick count, so time moves when a
 * test moves it and real speed plays no part. Moving the clock makes a timer due, but its tick is
 * delivered when the queue is pumped; Advance does both in that order. Active timers and pending
 * posted calls share one dispatcher window, made for the first of them and given back with the
 * last. TearDown checks that no timer and no window is left.
 */
#include "uikit/threads/Timer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/faults.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/ticks.h"

namespace {

// One counter can listen to several timers; the order of its list is then the order in which they
// ticked.
class TickCounter : public CListener {
 public:
  bool ListenToMessage(LONG message, const void* p, const void* q) override {
    if (message == kTimerTickMessage) {
      ticks.push_back(static_cast<const CTimer*>(p));
      EXPECT_EQ(q, nullptr);
      // Calls back into the timer from inside its own broadcast. If the timer did not drop that
      // inner tick, this would recurse without end.
      if (reenter != nullptr) reenter->OnTimer();
    }
    return CListener::ListenToMessage(message, p, q);
  }
  std::vector<const CTimer*> ticks;
  CTimer* reenter = nullptr;
};

class Timers : public ::testing::Test {
 protected:
  void SetUp() override { win32::SetManualTickCount(true, 5000); }
  // Runs after the test's local timers are destroyed, so it also checks that a timer still active
  // at that point takes itself off the list.
  void TearDown() override {
    win32::SetManualTickCount(false);
    EXPECT_EQ(CTimer::sTimerList.GetItemCount(), 0);
    EXPECT_EQ(CTimer::GetDispatcher(), nullptr);
  }
  static void Advance(DWORD ms) {
    win32::AdvanceTickCount(ms);
    win32::PumpMessages();
  }
};

TEST_F(Timers, IdsStartAt200AndFollowTheHighestActiveOne) {
  CTimer a, b, c, d;
  ASSERT_TRUE(a.Activate(100));
  ASSERT_TRUE(b.Activate(100));
  EXPECT_EQ(a.GetTimerId(), 200u);
  EXPECT_EQ(b.GetTimerId(), 201u);
  b.Deactivate();
  ASSERT_TRUE(c.Activate(100));
  EXPECT_EQ(c.GetTimerId(), 201u);
  a.Deactivate();
  ASSERT_TRUE(d.Activate(100));
  // A new id is one above the highest active id, and gaps are not refilled. With 200 and 201
  // active, stopping 201 lets c take 201; stopping 200 then leaves 201 as the highest, so d gets
  // 202.
  EXPECT_EQ(d.GetTimerId(), 202u);
}

TEST_F(Timers, TicksBroadcastOnTheirOwnTimerOnly) {
  CTimer slow, fast;
  TickCounter l;
  slow.AddListener(&l);
  fast.AddListener(&l);
  ASSERT_TRUE(slow.Activate(300));
  ASSERT_TRUE(fast.Activate(100));
  EXPECT_FALSE(fast.Activate(50)) << "already active";
  // The refused call must not change the running timer, which keeps its period of 100 instead of
  // 50.
  EXPECT_EQ(fast.GetPeriod(), 100u);
  Advance(100);
  Advance(100);
  Advance(100);
  // The fast timer ticks at 100 and 200 ms. At 300 ms both are due, and the slow one goes first
  // because it was activated first.
  EXPECT_EQ(l.ticks, (std::vector<const CTimer*>{&fast, &fast, &slow, &fast}))
      << "equal due times tick in the order the timers were set";
  fast.Deactivate();
  EXPECT_FALSE(fast.IsActive());
  l.ticks.clear();
  Advance(300);
  EXPECT_EQ(l.ticks, (std::vector<const CTimer*>{&slow}));
}

TEST_F(Timers, TickInsideItsOwnBroadcastIsDropped) {
  CTimer t;
  TickCounter l;
  l.reenter = &t;
  t.AddListener(&l);
  // OnTimer is called directly, so the timer needs neither activation nor the clock.
  t.OnTimer();
  EXPECT_EQ(l.ticks.size(), 1u);
}

TEST_F(Timers, TimersWindowLivesWhileAnyTimerIsActive) {
  CTimer a, b;
  ASSERT_TRUE(a.Activate(100));
  ASSERT_NE(CTimer::GetDispatcher(), nullptr);
  HWND first = CTimer::GetDispatcher()->GetSafeHwnd();
  char title[16];
  GetWindowTextA(first, title, sizeof title);
  EXPECT_STREQ(title, "Timers");
  ASSERT_TRUE(b.Activate(100));
  a.Deactivate();
  EXPECT_TRUE(IsWindow(first));
  b.Deactivate();
  EXPECT_FALSE(IsWindow(first));
  EXPECT_EQ(CTimer::GetDispatcher(), nullptr);
  ASSERT_TRUE(a.Activate(100));
  EXPECT_NE(CTimer::GetDispatcher()->GetSafeHwnd(), first);
}

TEST_F(Timers, ActivateThatCannotSetTheSystemTimerFails) {
  CTimer t;
  win32::InjectFault(win32::EFault::kSetTimer, 1);
  EXPECT_FALSE(t.Activate(100));
  EXPECT_FALSE(t.IsActive());
  // The window is obtained before the system timer is set, so a failure at the second step has to
  // release it again. The next attempt then needs a new window, which is where the second fault
  // strikes.
  EXPECT_EQ(CTimer::GetDispatcher(), nullptr) << "the window was given back";
  win32::InjectFault(win32::EFault::kWindowCreate, 1);
  EXPECT_FALSE(t.Activate(100));
  EXPECT_TRUE(t.Activate(100));
}

TEST_F(Timers, CopiesStartInactive) {
  CTimer a;
  ASSERT_TRUE(a.Activate(100));
  CTimer copy(a);
  EXPECT_FALSE(copy.IsActive());
  // The copy has the same timer id as the original. A destructor that stopped the timer by id
  // without checking that its own object is active would silence the original.
  EXPECT_EQ(copy.GetTimerId(), a.GetTimerId());
  { CTimer gone(a); }
  EXPECT_TRUE(a.IsActive()) << "destroying a copy leaves the original ticking";
  TickCounter l;
  a.AddListener(&l);
  Advance(100);
  EXPECT_EQ(l.ticks.size(), 1u);
}

// Record is a plain function without state of its own, so its calls go into a global list that
// each test using it clears first.
std::vector<std::pair<LONG, LONG>> gCalls;
LONG Record(LONG first, LONG second) {
  gCalls.push_back({first, second});
  return 0;
}

TEST_F(Timers, DelayedFunctionRunsOnceFromTheLoopAndFreesItself) {
  gCalls.clear();
  ASSERT_TRUE(CDelayedFunction::Run(Record, 3, 4));
  // A null function is accepted too: its delay runs out without a call.
  ASSERT_TRUE(CDelayedFunction::Run(nullptr, 0, 0));
  win32::PumpMessages();
  EXPECT_TRUE(gCalls.empty()) << "not before 10 ms";
  Advance(10);
  EXPECT_EQ(gCalls, (std::vector<std::pair<LONG, LONG>>{{3, 4}}));
  // A second period passes to show that the call is not repeated.
  Advance(10);
  EXPECT_EQ(gCalls.size(), 1u);
  // Both objects, the one without a function too, are gone with their timers.
}

TEST_F(Timers, SetFunctionStopsAnActiveDelayedFunction) {
  gCalls.clear();
  // Built with false because this object stands on the stack and is used again after its run, so
  // it must not free itself.
  CDelayedFunction f(false);
  f.SetFunction(Record, 1, 2);
  ASSERT_TRUE(f.Activate(10));
  // Replacing the function drops the pending call with 1 and 2. The new one runs after another
  // Activate.
  f.SetFunction(Record, 5, 6);
  EXPECT_FALSE(f.IsActive());
  Advance(10);
  EXPECT_TRUE(gCalls.empty());
  ASSERT_TRUE(f.Activate(10));
  Advance(10);
  EXPECT_EQ(gCalls, (std::vector<std::pair<LONG, LONG>>{{5, 6}}));
  EXPECT_FALSE(f.IsActive());
}

TEST_F(Timers, DelayedFunctionThatCannotBeScheduledSaysSo) {
  gCalls.clear();
  win32::InjectFault(win32::EFault::kSetTimer, 1);
  EXPECT_FALSE(CDelayedFunction::Run(Record, 1, 1));
  Advance(10);
  EXPECT_TRUE(gCalls.empty());
}

// A posted call runs at the queue's next serving, once, without time passing:
// after what was posted before it, before a timer that fell due meanwhile.
TEST_F(Timers, PostedCallRunsOnceAtTheNextServingBeforeDueTimers) {
  std::vector<std::string> order;
  CTimer due;
  TickCounter l;
  due.AddListener(&l);
  ASSERT_TRUE(due.Activate(10));
  // The clock moves without pumping, so the timer is already due but not yet delivered when the
  // call is posted.
  win32::AdvanceTickCount(10);
  CPostedCall call([&] { order.push_back(l.ticks.empty() ? "call before the tick" : "call after the tick"); });
  ASSERT_TRUE(call.Post());
  EXPECT_FALSE(call.Post()) << "pending: it runs once";
  EXPECT_TRUE(call.IsPending());
  EXPECT_TRUE(order.empty()) << "not inside Post";
  win32::PumpMessages();
  EXPECT_EQ(order, std::vector<std::string>{"call before the tick"});
  EXPECT_EQ(l.ticks.size(), 1u);
  EXPECT_FALSE(call.IsPending());
  // With the timer stopped, a further pump could only reveal a second run of the call.
  due.Deactivate();
  win32::PumpMessages();
  EXPECT_EQ(order.size(), 1u);
}

TEST_F(Timers, PostedCallCancelledOrGoneDoesNotRun) {
  int runs = 0;
  CPostedCall kept([&] { ++runs; });
  ASSERT_TRUE(kept.Post());
  kept.Cancel();
  EXPECT_EQ(CTimer::GetDispatcher(), nullptr) << "the window was given back";
  // Posted again after a cancel, with the window kept by a timer: the
  // earlier postings stay queued and void.
  CTimer keep;
  // This timer never ticks, as the clock stands still; it merely keeps the window, and with it the
  // queued postings, alive.
  ASSERT_TRUE(keep.Activate(1000));
  {
    CPostedCall gone([&] { ++runs; });
    ASSERT_TRUE(gone.Post());
  }
  ASSERT_TRUE(kept.Post());
  kept.Cancel();
  ASSERT_TRUE(kept.Post());
  win32::PumpMessages();
  // Of the four postings two were cancelled and one lost its object, so a single run remains.
  EXPECT_EQ(runs, 1);
  keep.Deactivate();
}

TEST_F(Timers, PostedCallMayPostItselfAgainOrFreeItsObject) {
  int runs = 0;
  CPostedCall* again = nullptr;
  // The lambda captures the pointer by reference because it is assigned after the lambda has been
  // made.
  again = new CPostedCall([&] {
    if (++runs < 3) {
      // Posting from inside the run succeeds, so the call must stop being pending before its
      // function is entered.
      EXPECT_TRUE(again->Post());
    } else {
      // The function deletes the object that is running it, so nothing may touch that object after
      // the function returns.
      delete again;
    }
  });
  ASSERT_TRUE(again->Post());
  // Three pumps are enough for the three runs; the other two check that nothing runs after the
  // deletion.
  for (int i = 0; i < 5; ++i) win32::PumpMessages();
  EXPECT_EQ(runs, 3);
  CPostedCall failing([&] { ++runs; });
  // The deleted call gave its window back, so this Post has to create one and meets the fault.
  win32::InjectFault(win32::EFault::kWindowCreate, 1);
  EXPECT_FALSE(failing.Post());
  EXPECT_FALSE(failing.IsPending());
}

}  // namespace

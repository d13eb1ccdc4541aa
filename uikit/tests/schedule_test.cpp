/*
 * Tests CScheduleClock in simulated time. Pass moves the clock's present time and the tick counter
 * together and then pumps messages, which lets due timers run; a Recorder registered as listener
 * collects the messages in order. Setting a time either starts at once or arms a timer, and the
 * tests follow that timer until it fires or is armed again.
 */
#include "uikit/threads/ScheduleClock.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/win32/message_queue.h"
#include "platform/win32/ticks.h"

namespace {

// A clock whose present time the test moves together with the tick counter.
class TestClock : public CScheduleClock {
 public:
  CTime GetCurrentTime() const override { return now; }
  CTime now{1700000000};
};

class Recorder : public CListener {
 public:
  bool ListenToMessage(LONG message, const void* p, const void* q) override {
    // Left out so that the list holds schedule messages only; the base class still receives it.
    if (message != kBroadcasterDyingMessage) heard.push_back(message);
    return CListener::ListenToMessage(message, p, q);
  }
  std::vector<LONG> heard;
};

class ScheduleClock : public ::testing::Test {
 protected:
  void SetUp() override {
    win32::SetManualTickCount(true, 0);
    clock.AddListener(&r);
  }
  void TearDown() override { win32::SetManualTickCount(false); }
  // The present time must move before the messages are pumped, because the timer's handler
  // compares against it. Only whole seconds reach the clock: 2147483647 ms advance it by 2147483
  // s.
  void Pass(DWORD ms) {
    clock.now += CTimeSpan(static_cast<time_t>(ms / 1000));
    win32::AdvanceTickCount(ms);
    win32::PumpMessages();
  }
  TestClock clock;
  Recorder r;
};

TEST_F(ScheduleClock, TimeWithin25SecondsStartsAtOnce) {
  clock.SetStartTime(clock.now + CTimeSpan(24), true);
  EXPECT_EQ(r.heard, (std::vector<LONG>{kScheduleStartMessage, kScheduleChangedMessage}))
      << "fired before the change is announced";
  EXPECT_FALSE(clock.StartTimerOn());
  EXPECT_FALSE(clock.GetStartTimer().IsActive());
}

TEST_F(ScheduleClock, LaterTimeArmsTheTimerAndStartsWhenItTicks) {
  clock.SetStartTime(clock.now + CTimeSpan(26), true);
  EXPECT_EQ(r.heard, (std::vector<LONG>{kScheduleChangedMessage}));
  ASSERT_TRUE(clock.GetStartTimer().IsActive());
  EXPECT_EQ(clock.GetStartTimer().GetPeriod(), 26000u);
  // One second remains, which is within the immediate range, yet the start waits for the armed
  // timer.
  Pass(25000);
  EXPECT_TRUE(clock.StartTimerOn());
  Pass(1000);
  EXPECT_EQ(r.heard.back(), kScheduleStartMessage);
  EXPECT_FALSE(clock.StartTimerOn());
  EXPECT_FALSE(clock.GetStartTimer().IsActive());
}

TEST_F(ScheduleClock, LongWaitIsCoveredBySeveralPeriods) {
  // Thirty days are 2592000000 ms, more than the longest period of 2147483647 ms, so the first
  // period cannot reach the stop time.
  clock.SetStopTime(clock.now + CTimeSpan(30, 0, 0, 0), true);
  ASSERT_TRUE(clock.GetStopTimer().IsActive());
  EXPECT_EQ(clock.GetStopTimer().GetPeriod(), 2147483647u);
  Pass(2147483647u);
  ASSERT_TRUE(clock.GetStopTimer().IsActive()) << "re-armed for the rest";
  // 2592000 s minus the 2147483 s passed leaves 444517 s, armed as 444517000 ms.
  EXPECT_EQ(clock.GetStopTimer().GetPeriod(), (30u * 86400u - 2147483u) * 1000u);
  EXPECT_TRUE(clock.StopTimerOn());
}

TEST_F(ScheduleClock, SameTimeAndSwitchAgainChangesNothing) {
  CTime t = clock.now + CTimeSpan(100);
  clock.SetStartTime(t, true);
  clock.SetStartTime(t, true);
  // The stop was already off, so this is no change; the single message comes from the first call.
  clock.SetStopTime(CTime(), false);
  EXPECT_EQ(r.heard.size(), 1u);
  clock.SetStartTime(t, false);
  EXPECT_EQ(r.heard.size(), 2u);
  EXPECT_FALSE(clock.GetStartTimer().IsActive());
}

TEST_F(ScheduleClock, TextShowsTheStartFirstThenTheStop) {
  EXPECT_EQ(clock.GetText(), CString());
  CTime start = clock.now + CTimeSpan(60);
  CTime stop = clock.now + CTimeSpan(120);
  clock.SetStopTime(stop, true);
  EXPECT_EQ(clock.GetText(), stop.Format("Stop recording at: %c"));
  clock.SetStartTime(start, true);
  EXPECT_EQ(clock.GetText(), start.Format("Start recording at: %c"));
  // Once the start has fired its switch is off, and the text falls back to the stop time.
  Pass(60000);
  EXPECT_FALSE(clock.StartTimerOn());
  EXPECT_EQ(clock.GetText(), stop.Format("Stop recording at: %c"));
}

}  // namespace

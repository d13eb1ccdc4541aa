/*
 * Checks how device events travel from the dispatcher's window to the listeners of the controller.
 * Events are injected or sent to the window, wait in the dispatcher's queue, and leave it one per
 * 500 ms timer tick. The clock is set by hand, so a test moves time with Pass and then looks at
 * what its Recorder has noted. Further tests cover stopping, closing the window from outside, and
 * the lock during a broadcast.
 */
#include "uikit/threads/DeviceController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/message_queue.h"
#include "platform/win32/ticks.h"

namespace {

struct Change {
  intptr_t event;
  std::string name;
  DWORD at;
};

// Notes each device change with the manual clock's time, then runs the optional callback while the
// broadcast is still under way.
class Recorder : public CListener {
 public:
  bool ListenToMessage(LONG message, const void* p, const void* q) override {
    if (message == kDeviceChangedMessage) {
      auto* record = static_cast<const DEV_BROADCAST_DEVICEINTERFACE_A*>(q);
      // The name becomes a std::string of its own, so the entry does not depend on the record
      // after the call.
      changes.push_back({reinterpret_cast<intptr_t>(p), record->dbcc_name, GetTickCount()});
      if (during) during();
    }
    return CListener::ListenToMessage(message, p, q);
  }
  std::vector<Change> changes;
  std::function<void()> during;
};

class DeviceNotification : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both switches are set before the test body creates its controller, so its timer starts from
    // tick 0.
    win32::SetDeviceMonitorEnabled(false);
    win32::SetManualTickCount(true, 0);
  }
  void TearDown() override { win32::SetManualTickCount(false); }
  // The clock moves first and the messages are pumped after it, so a timer that falls due within
  // ms fires in this call.
  static void Pass(DWORD ms) {
    win32::AdvanceTickCount(ms);
    win32::PumpMessages();
  }
};

TEST_F(DeviceNotification, BurstIsHandedOutOneEventPerTick) {
  CDeviceController controller;
  EXPECT_EQ(CDeviceController::sController, &controller);
  CDeviceDispatcher* d = controller.GetDispatcher();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->IsRegistered());
  char title[16];
  GetWindowTextA(d->GetSafeHwnd(), title, sizeof title);
  EXPECT_STREQ(title, "Devices");
  Recorder r;
  controller.AddListener(&r);
  for (const char* name : {"cam-a", "cam-b", "cam-c"}) {
    win32::InjectDeviceEvent(DBT_DEVICEARRIVAL, KSCATEGORY_CAPTURE, name);
  }
  EXPECT_EQ(d->GetQueuedCount(), 3);
  // One millisecond short of the interval nothing may arrive; the next Pass(1) completes the 500.
  Pass(499);
  EXPECT_TRUE(r.changes.empty());
  Pass(1);
  Pass(500);
  Pass(500);
  ASSERT_EQ(r.changes.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(r.changes[i].event, DBT_DEVICEARRIVAL);
    // The three events arrive at 500, 1000 and 1500: one per tick, although they were queued
    // together.
    EXPECT_EQ(r.changes[i].at, 500u * (i + 1));
  }
  EXPECT_EQ(r.changes[2].name, "cam-c");
  EXPECT_TRUE(d->IsTimerRunning());
  Pass(500);
  EXPECT_FALSE(d->IsTimerRunning()) << "stops on the tick that finds nothing";
}

TEST_F(DeviceNotification, OrderIsKeptAndOtherEventsAreIgnored) {
  CDeviceController controller;
  Recorder r;
  controller.AddListener(&r);
  win32::InjectDeviceEvent(DBT_DEVICEREMOVEPENDING, KSCATEGORY_CAPTURE, "pending");
  win32::InjectDeviceEvent(DBT_DEVICEREMOVECOMPLETE, KSCATEGORY_CAPTURE, "gone");
  // A notification of another device type (a volume) is queued but not handed out.
  DEV_BROADCAST_HDR volume{sizeof(DEV_BROADCAST_HDR), 2, 0};
  SendMessage(controller.GetDispatcher()->GetSafeHwnd(), WM_DEVICECHANGE, DBT_DEVICEARRIVAL,
              reinterpret_cast<LPARAM>(&volume));
  win32::InjectDeviceEvent(DBT_DEVICEARRIVAL, KSCATEGORY_CAPTURE, "new");
  // Four events went in and three are queued: the pending removal was dropped on arrival.
  EXPECT_EQ(controller.GetDispatcher()->GetQueuedCount(), 3);
  Pass(500);
  Pass(500);
  // The second tick is used up by the volume record, so "new" has to wait for the third.
  EXPECT_EQ(r.changes.size(), 1u);
  Pass(500);
  ASSERT_EQ(r.changes.size(), 2u);
  EXPECT_EQ(r.changes[0].event, DBT_DEVICEREMOVECOMPLETE);
  EXPECT_EQ(r.changes[1].name, "new");
}

TEST_F(DeviceNotification, StopEndsTheWindowOnceAndEventsStop) {
  CDeviceController controller;
  Recorder r;
  controller.AddListener(&r);
  win32::InjectDeviceEvent(DBT_DEVICEARRIVAL, KSCATEGORY_CAPTURE, "queued");
  HWND window = controller.GetDispatcher()->GetSafeHwnd();
  controller.Stop();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(controller.GetDispatcher(), nullptr);
  // A second Stop must be harmless when the dispatcher is already gone.
  controller.Stop();
  win32::InjectDeviceEvent(DBT_DEVICEARRIVAL, KSCATEGORY_CAPTURE, "late");
  Pass(500);
  EXPECT_TRUE(r.changes.empty()) << "queued events are dropped with the window";
}

TEST_F(DeviceNotification, ControllerForgetsAWindowThatWasClosed) {
  auto* controller = new CDeviceController;
  HWND window = controller->GetDispatcher()->GetSafeHwnd();
  SendMessage(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(controller->GetDispatcher(), nullptr);
  // The controller lives on the heap so that the static pointer can be checked after its
  // destruction.
  delete controller;
  EXPECT_EQ(CDeviceController::sController, nullptr);
}

TEST_F(DeviceNotification, ListenerMayWaitForAThreadThatTakesTheDispatchersLock) {
  CDeviceController controller;
  CDeviceDispatcher* d = controller.GetDispatcher();
  Recorder r;
  controller.AddListener(&r);
  // Starts at -1, so the final 0 shows both that the thread ran and that the event had left the
  // queue before the broadcast.
  std::atomic<int> seen{-1};
  r.during = [&] {
    std::thread other([&] { seen = d->GetQueuedCount(); });
    other.join();  // would never return were the lock held during the broadcast
  };
  win32::InjectDeviceEvent(DBT_DEVICEARRIVAL, KSCATEGORY_CAPTURE, "cam");
  Pass(500);
  EXPECT_EQ(seen.load(), 0);
}

}  // namespace

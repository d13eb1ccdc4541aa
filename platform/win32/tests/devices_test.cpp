#include "platform/win32/devices.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/win32/message_queue.h"

namespace {

struct Seen {
  std::vector<WPARAM> events;
  std::vector<std::string> names;
  std::vector<DWORD> sizes;
};

LRESULT DeviceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* seen = static_cast<Seen*>(GetWindowUserData(window));
  if (message == WM_DEVICECHANGE && seen != nullptr) {
    auto* record = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_A*>(lParam);
    EXPECT_EQ(record->dbcc_devicetype, DBT_DEVTYP_DEVICEINTERFACE);
    EXPECT_EQ(record->dbcc_classguid, KSCATEGORY_CAPTURE);
    seen->events.push_back(wParam);
    seen->names.push_back(record->dbcc_name);
    seen->sizes.push_back(record->dbcc_size);
  }
  return 0;
}

DEV_BROADCAST_DEVICEINTERFACE_A CaptureFilter() {
  DEV_BROADCAST_DEVICEINTERFACE_A f{};
  f.dbcc_size = sizeof f;
  f.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  f.dbcc_classguid = KSCATEGORY_CAPTURE;
  return f;
}

class Devices : public ::testing::Test {
 protected:
  void SetUp() override {
    win32::SetDeviceMonitorEnabled(false);
    window = CreateMessageWindow("Devices", WS_POPUP, RECT{0, 0, 20, 20}, DeviceProc, &seen);
  }
  void TearDown() override { DestroyWindow(window); }
  Seen seen;
  HWND window = nullptr;
};

TEST_F(Devices, RegisteredWindowReceivesInjectedEventsWithTheRecord) {
  auto reg = reinterpret_cast<PFN_RegisterDeviceNotificationA>(
      win32::GetDeviceNotificationEntry("RegisterDeviceNotificationA"));
  auto unreg = reinterpret_cast<PFN_UnregisterDeviceNotification>(
      win32::GetDeviceNotificationEntry("UnregisterDeviceNotification"));
  ASSERT_NE(reg, nullptr);
  ASSERT_NE(unreg, nullptr);
  EXPECT_EQ(win32::GetDeviceNotificationEntry("RegisterClassA"), nullptr);

  DEV_BROADCAST_DEVICEINTERFACE_A filter = CaptureFilter();
  HDEVNOTIFY n = reg(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
  ASSERT_NE(n, nullptr);
  win32::InjectDeviceEvent(DBT_DEVICEREMOVECOMPLETE, KSCATEGORY_CAPTURE, "/dev/video1");
  win32::InjectDeviceEvent(DBT_DEVICEARRIVAL, KSCATEGORY_CAPTURE, "/dev/video2");
  GUID other = KSCATEGORY_CAPTURE;
  other.Data1 ^= 1;
  win32::InjectDeviceEvent(DBT_DEVICEARRIVAL, other, "/dev/other");
  EXPECT_EQ(seen.events, (std::vector<WPARAM>{DBT_DEVICEREMOVECOMPLETE, DBT_DEVICEARRIVAL}));
  EXPECT_EQ(seen.names, (std::vector<std::string>{"/dev/video1", "/dev/video2"}));
  EXPECT_EQ(seen.sizes[0], 28u + 12u) << "header, GUID and the name with its terminator";

  EXPECT_TRUE(unreg(n));
  EXPECT_FALSE(unreg(n));
  win32::InjectDeviceEvent(DBT_DEVICEARRIVAL, KSCATEGORY_CAPTURE, "/dev/video3");
  EXPECT_EQ(seen.events.size(), 2u);
}

TEST_F(Devices, BadRegistrationsAreRefused) {
  DEV_BROADCAST_DEVICEINTERFACE_A filter = CaptureFilter();
  EXPECT_EQ(RegisterDeviceNotificationA(nullptr, &filter, 0), nullptr);
  EXPECT_EQ(RegisterDeviceNotificationA(window, nullptr, 0), nullptr);
  filter.dbcc_devicetype = 2;
  EXPECT_EQ(RegisterDeviceNotificationA(window, &filter, 0), nullptr);
}

TEST_F(Devices, EventFromAnotherThreadIsHandledOnTheWindowsThread) {
  DEV_BROADCAST_DEVICEINTERFACE_A filter = CaptureFilter();
  HDEVNOTIFY n = RegisterDeviceNotificationA(window, &filter, 0);
  ASSERT_NE(n, nullptr);
  std::atomic<bool> returned{false};
  std::thread monitor([&] {
    win32::InjectDeviceEvent(DBT_DEVICEARRIVAL, KSCATEGORY_CAPTURE, "/dev/video0");
    returned = true;
  });
  ASSERT_TRUE(win32::RunMessageLoopUntil([&] { return returned.load(); }, 10000));
  monitor.join();
  EXPECT_EQ(seen.names, (std::vector<std::string>{"/dev/video0"}));
  UnregisterDeviceNotification(n);
}

TEST_F(Devices, MonitorStartsAndStopsWithoutEvents) {
  // With the udev monitor on, a registration starts it and the last
  // unregistration stops it; a machine without udev simply reports nothing.
  win32::SetDeviceMonitorEnabled(true);
  DEV_BROADCAST_DEVICEINTERFACE_A filter = CaptureFilter();
  HDEVNOTIFY n = RegisterDeviceNotificationA(window, &filter, 0);
  ASSERT_NE(n, nullptr);
  EXPECT_TRUE(UnregisterDeviceNotification(n));
  win32::SetDeviceMonitorEnabled(false);
}

}  // namespace

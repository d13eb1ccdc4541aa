/*
 * Checks that device and volume changes reach windows as WM_DEVICECHANGE with a correctly filled
 * record. Window procedures copy each record into a log that the window carries as its user data,
 * and the tests compare that log with what they caused. Interface events are injected by hand;
 * volume events come from rewriting a mount table, or from a real mount in a child process.
 * Changes that arrive from outside the window's thread need the message loop to run before the log
 * is read.
 */
#include "platform/win32/devices.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/win32/drives.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/testing/TempHome.h"

namespace {

// The three lists grow together, so one index describes one notification in all of them.
struct Seen {
  std::vector<WPARAM> events;
  std::vector<std::string> names;
  std::vector<DWORD> sizes;
};

// The fixture hands its Seen to the window at creation and it comes back here as the user data.
// The name is copied into a string, so later checks don't depend on how long the record lives.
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
    // Switched off before a test can register, so that real devices on the machine add nothing to
    // the injected events.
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
  // One flipped bit makes a different class GUID, so the filter must drop this event; DeviceProc
  // would also fail its class check if it came through.
  other.Data1 ^= 1;
  win32::InjectDeviceEvent(DBT_DEVICEARRIVAL, other, "/dev/other");
  // No message loop has run: an event injected on the window's own thread has to be handled before
  // the call returns.
  EXPECT_EQ(seen.events, (std::vector<WPARAM>{DBT_DEVICEREMOVECOMPLETE, DBT_DEVICEARRIVAL}));
  EXPECT_EQ(seen.names, (std::vector<std::string>{"/dev/video1", "/dev/video2"}));
  // Three DWORDs and a 16-byte GUID make 28; "/dev/video1" has 11 characters and a terminator,
  // which makes 12, so the record is 40 bytes.
  EXPECT_EQ(seen.sizes[0], 28u + 12u) << "header, GUID and the name with its terminator";

  EXPECT_TRUE(unreg(n));
  // The handle is spent after the first call, and a second one must report failure.
  EXPECT_FALSE(unreg(n));
  win32::InjectDeviceEvent(DBT_DEVICEARRIVAL, KSCATEGORY_CAPTURE, "/dev/video3");
  EXPECT_EQ(seen.events.size(), 2u);
}

TEST_F(Devices, BadRegistrationsAreRefused) {
  DEV_BROADCAST_DEVICEINTERFACE_A filter = CaptureFilter();
  EXPECT_EQ(RegisterDeviceNotificationA(nullptr, &filter, 0), nullptr);
  EXPECT_EQ(RegisterDeviceNotificationA(window, nullptr, 0), nullptr);
  // The rest of the filter and the window are valid, so the device type alone causes this refusal.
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
  // The loop has to run before the join, because this thread is the one that serves the window.
  // Once the injecting call has returned, the event must already be in the log.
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

// Top-level windows over a mount table of the test's own.
struct Volumes {
  std::vector<std::pair<WPARAM, std::string>> events;
};

LRESULT VolumeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* seen = static_cast<Volumes*>(GetWindowUserData(window));
  if (message == WM_DEVICECHANGE && seen != nullptr) {
    auto* record = reinterpret_cast<const DEV_BROADCAST_VOLUME*>(lParam);
    EXPECT_EQ(record->dbcv_devicetype, DBT_DEVTYP_VOLUME);
    // The fixed part is three DWORDs, followed by the root and its terminator: "/media/CARD" gives
    // 12 + 11 + 1 = 24.
    EXPECT_EQ(record->dbcv_size, 12u + std::string(record->dbcv_root).size() + 1);
    seen->events.emplace_back(wParam, record->dbcv_root);
  }
  return 0;
}

// Two top-level windows watch one table, each with its own log. The home is declared first, so it
// points the platform at the temporary table before SetUp runs and is destroyed after the other
// members.
class VolumeWatch : public ::testing::Test {
 protected:
  void SetUp() override {
    table = home.Path("mounts");
    // Written before the windows are added, so the root and this card are the starting state and
    // bring no arrivals.
    WriteTable(table, {"/media/CARD"});
    // The bindings are references into the array, so the log's address given to the window stays
    // valid for the whole test.
    for (auto& [window, seen] : windows) {
      window = CreateMessageWindow("Top", WS_POPUP, RECT{0, 0, 20, 20}, VolumeProc, &seen);
      win32::AddTopLevelWindow(window);
    }
  }
  void TearDown() override {
    for (auto& [window, seen] : windows) {
      win32::RemoveTopLevelWindow(window);
      DestroyWindow(window);
    }
  }
  // The system's root and the volumes, each in the kernel's form.
  static void WriteTable(const std::string& path, const std::vector<std::string>& roots) {
    std::ofstream out(path, std::ios::trunc);
    // The proc line stands for mounts that are not volumes; no test expects an event for it.
    out << "/dev/sda1 / ext4 rw 0 0\nproc /proc proc rw 0 0\n";
    for (size_t i = 0; i < roots.size(); ++i) {
      std::string root = roots[i];
      // Mount tables write a space as \040, so "/media/PLAYER 1" becomes "/media/PLAYER\0401". The
      // replacement holds no space, so the loop ends.
      for (size_t at; (at = root.find(' ')) != std::string::npos;) root.replace(at, 1, "\\040");
      // The device name follows the position: the first root gets /dev/sdb1, the second /dev/sdc1.
      // Reordering the roots therefore changes their devices too.
      out << "/dev/sd" << char('b' + i) << "1 " << root << " vfat rw 0 0\n";
    }
  }
  // The same, written beside the table and renamed over it.
  void ReplaceTable(const std::vector<std::string>& roots) {
    WriteTable(table + ".new", roots);
    // The rename swaps the whole table at once, so a reader never finds it half written, and the
    // path then leads to a different file.
    ASSERT_EQ(std::rename((table + ".new").c_str(), table.c_str()), 0);
  }
  // Serves the queue until the window has seen `count` events (a guard only).
  bool Until(const Volumes& seen, size_t count) {
    // Stops as soon as the count is reached, so the tests compare the log itself afterwards to
    // catch wrong or extra events.
    return win32::RunMessageLoopUntil([&] { return seen.events.size() >= count; }, 20000);
  }
  using Events = std::vector<std::pair<WPARAM, std::string>>;

  win32::testing::TempHome home;
  std::string table;
  std::pair<HWND, Volumes> windows[2];
};

TEST_F(VolumeWatch, EachMountAndUnmountReachesTheTopLevelWindowsAsADeviceChange) {
  Volumes& first = windows[0].second;
  Volumes& second = windows[1].second;
  // A volume joins (the table written in place), then one goes and another
  // comes at once (the table renamed over): removals come before arrivals.
  WriteTable(table, {"/media/CARD", "/media/PLAYER 1"});
  ASSERT_TRUE(Until(second, 1));
  EXPECT_EQ(first.events, (Events{{DBT_DEVICEARRIVAL, "/media/PLAYER 1"}}));
  ReplaceTable({"/media/PLAYER 1", "/media/PHONE"});
  // One arrival from before, then the card's removal and the phone's arrival, make three.
  ASSERT_TRUE(Until(second, 3));
  EXPECT_EQ(second.events, (Events{{DBT_DEVICEARRIVAL, "/media/PLAYER 1"},
                                   {DBT_DEVICEREMOVECOMPLETE, "/media/CARD"},
                                   {DBT_DEVICEARRIVAL, "/media/PHONE"}}));
  EXPECT_EQ(first.events, second.events);

  // A table written again with the same volumes says nothing; a window
  // that is no longer top-level hears nothing more.
  win32::RemoveTopLevelWindow(windows[0].first);
  // The same two roots in the other order, and so on swapped devices: volumes are told apart by
  // their root.
  ReplaceTable({"/media/PHONE", "/media/PLAYER 1"});
  ReplaceTable({"/media/PHONE"});
  // The fourth event belongs to the second replacement; had the reordering been reported, the last
  // entry or the total below would differ.
  ASSERT_TRUE(Until(second, 4));
  EXPECT_EQ(second.events.back(), (std::pair<WPARAM, std::string>{DBT_DEVICEREMOVECOMPLETE, "/media/PLAYER 1"}));
  EXPECT_EQ(second.events.size(), 4u);
  EXPECT_EQ(first.events.size(), 3u);

  // Another table is another list of volumes.
  const std::string other = home.Path("other mounts");
  WriteTable(other, {"/media/PHONE", "/media/CARD"});
  win32::SetMountTable(other);
  // The phone is in both tables and stays silent; only the card is new compared with the last
  // list.
  ASSERT_TRUE(Until(second, 5));
  EXPECT_EQ(second.events.back(), (std::pair<WPARAM, std::string>{DBT_DEVICEARRIVAL, "/media/CARD"}));
  win32::SetMountTable("");
}

TEST_F(VolumeWatch, ARemovedTableListsNoVolumesUntilItIsWrittenAgain) {
  std::remove(table.c_str());
  Volumes& seen = windows[0].second;
  ASSERT_TRUE(Until(seen, 2));
  // The card goes before the root, matching ListVolumes, which puts user-mounted volumes first.
  // The arrivals below keep that order.
  EXPECT_EQ(seen.events, (Events{{DBT_DEVICEREMOVECOMPLETE, "/media/CARD"}, {DBT_DEVICEREMOVECOMPLETE, "/"}}));
  WriteTable(table, {"/media/PLAYER"});
  ASSERT_TRUE(Until(seen, 4));
  EXPECT_EQ(seen.events[2], (std::pair<WPARAM, std::string>{DBT_DEVICEARRIVAL, "/media/PLAYER"}));
  EXPECT_EQ(seen.events[3], (std::pair<WPARAM, std::string>{DBT_DEVICEARRIVAL, "/"}));
}

// The kernel's own table, in a mount namespace of the test's own (where the
// machine lets a test make one): a real mount and unmount.
bool CanMountPrivately(const std::string& folder) {
  // Tried in a child, so that the namespace and the trial mount vanish with it and this process
  // keeps its own view.
  const pid_t child = ::fork();
  if (child == 0) {
    // Marking the whole tree private comes before the mount; otherwise the mount could spread back
    // to the machine's namespace.
    const bool ok = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                    ::mount("lyra", folder.c_str(), "tmpfs", 0, nullptr) == 0;
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  // A failed fork, a child ended by a signal and a refused step all count as "cannot", which skips
  // the test.
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(KernelMountTable, AMountAndAnUnmountReachATopLevelWindow) {
  char pattern[] = "/tmp/lyra-mount-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  if (!CanMountPrivately(folder)) {
    ::rmdir(folder.c_str());
    GTEST_SKIP() << "no private mount namespace here";
  }
  // This style runs the test program afresh for the child instead of continuing after a fork,
  // which suits a process that may have threads. The child thus goes through this test from the
  // top and makes a folder of its own, so both processes remove one.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Each step that can fail exits with its own code, 2 to 6, so the reported status tells which
  // one it was.
  EXPECT_EXIT(
      {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(2);
        win32::SetMountTable("/proc/self/mounts");
        Volumes seen;
        HWND window = CreateMessageWindow("Top", WS_POPUP, RECT{0, 0, 20, 20}, VolumeProc, &seen);
        win32::AddTopLevelWindow(window);
        if (::mount("lyra", folder.c_str(), "tmpfs", 0, nullptr) != 0) ::_exit(3);
        auto seenFor = [&](WPARAM event) {
          return win32::RunMessageLoopUntil(
              [&] {
                // Looks for this folder among all events instead of counting, since other mounts
                // may change while the test runs.
                for (const auto& e : seen.events)
                  if (e == std::pair<WPARAM, std::string>{event, folder}) return true;
                return false;
              },
              20000);
        };
        if (!seenFor(DBT_DEVICEARRIVAL)) ::_exit(4);
        if (::umount(folder.c_str()) != 0) ::_exit(5);
        const bool removed = seenFor(DBT_DEVICEREMOVECOMPLETE);
        ::rmdir(folder.c_str());  // the folder this run of the test made
        ::_exit(removed ? 0 : 6);
      },
      ::testing::ExitedWithCode(0), "");
  ::rmdir(folder.c_str());
}

}  // namespace

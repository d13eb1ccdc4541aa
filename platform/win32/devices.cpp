#include "platform/win32/devices.h"

#include <libudev.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/win32/message_queue.h"

namespace {

struct Registration {
  HWND window;
  GUID category;
};

struct Registry {
  std::mutex mutex;
  std::vector<std::unique_ptr<Registration>> registrations;
  bool monitorEnabled = true;
  std::shared_ptr<std::atomic<bool>> monitorStop;  // set: the running monitor ends
};

// Never destroyed: the monitor thread may still run while the process exits.
Registry& Devices() {
  static Registry* registry = new Registry;
  return *registry;
}

// Video capture nodes, and sound nodes that capture (pcmC<card>D<device>c).
bool IsCaptureDevice(udev_device* device) {
  const char* subsystem = udev_device_get_subsystem(device);
  const char* node = udev_device_get_devnode(device);
  if (subsystem == nullptr || node == nullptr) return false;
  if (std::strcmp(subsystem, "video4linux") == 0) return true;
  if (std::strcmp(subsystem, "sound") != 0) return false;
  const char* base = std::strrchr(node, '/');
  base = base != nullptr ? base + 1 : node;
  size_t n = std::strlen(base);
  return std::strncmp(base, "pcmC", 4) == 0 && n > 0 && base[n - 1] == 'c';
}

void RunMonitor(std::shared_ptr<std::atomic<bool>> stop) {
  udev* context = udev_new();
  if (context == nullptr) return;
  udev_monitor* monitor = udev_monitor_new_from_netlink(context, "udev");
  if (monitor != nullptr && udev_monitor_filter_add_match_subsystem_devtype(monitor, "video4linux", nullptr) >= 0 &&
      udev_monitor_filter_add_match_subsystem_devtype(monitor, "sound", nullptr) >= 0 &&
      udev_monitor_enable_receiving(monitor) >= 0) {
    int fd = udev_monitor_get_fd(monitor);
    while (!stop->load()) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 250) <= 0 || (p.revents & POLLIN) == 0) continue;
      udev_device* device = udev_monitor_receive_device(monitor);
      if (device == nullptr) continue;
      const char* action = udev_device_get_action(device);
      if (action != nullptr && IsCaptureDevice(device) && !stop->load()) {
        DWORD event = 0;
        if (std::strcmp(action, "add") == 0) event = DBT_DEVICEARRIVAL;
        if (std::strcmp(action, "remove") == 0) event = DBT_DEVICEREMOVECOMPLETE;
        if (event != 0) win32::InjectDeviceEvent(event, KSCATEGORY_CAPTURE, udev_device_get_devnode(device));
      }
      udev_device_unref(device);
    }
  }
  if (monitor != nullptr) udev_monitor_unref(monitor);
  udev_unref(context);
}

// Called with the registry locked: starts or stops the monitor to match.
void UpdateMonitorLocked(Registry& r) {
  bool wanted = r.monitorEnabled && !r.registrations.empty();
  if (wanted && !r.monitorStop) {
    auto stop = std::make_shared<std::atomic<bool>>(false);
    try {
      // Detached: it may be blocked handing an event to the very thread that
      // stops it, so nobody joins it; it ends at its next look at the flag.
      std::thread(RunMonitor, stop).detach();
      r.monitorStop = stop;
    } catch (const std::system_error&) {}
  } else if (!wanted && r.monitorStop) {
    r.monitorStop->store(true);
    r.monitorStop.reset();
  }
}

}  // namespace

HDEVNOTIFY RegisterDeviceNotificationA(HANDLE recipient, LPVOID filter, DWORD flags) {
  HWND window = static_cast<HWND>(recipient);
  auto* f = static_cast<const DEV_BROADCAST_DEVICEINTERFACE_A*>(filter);
  if (flags != DEVICE_NOTIFY_WINDOW_HANDLE || !IsWindow(window) || f == nullptr ||
      f->dbcc_size < sizeof(DEV_BROADCAST_DEVICEINTERFACE_A) - 1 || f->dbcc_devicetype != DBT_DEVTYP_DEVICEINTERFACE) {
    return nullptr;
  }
  Registry& r = Devices();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.registrations.push_back(std::make_unique<Registration>(Registration{window, f->dbcc_classguid}));
  HDEVNOTIFY handle = r.registrations.back().get();
  UpdateMonitorLocked(r);
  return handle;
}

BOOL UnregisterDeviceNotification(HDEVNOTIFY notification) {
  Registry& r = Devices();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = std::find_if(r.registrations.begin(), r.registrations.end(),
                         [notification](const auto& reg) { return reg.get() == notification; });
  if (it == r.registrations.end()) return FALSE;
  r.registrations.erase(it);
  UpdateMonitorLocked(r);
  return TRUE;
}

namespace win32 {

void* GetDeviceNotificationEntry(const char* name) {
  if (name == nullptr) return nullptr;
  if (std::strcmp(name, "RegisterDeviceNotificationA") == 0) {
    return reinterpret_cast<void*>(&RegisterDeviceNotificationA);
  }
  if (std::strcmp(name, "UnregisterDeviceNotification") == 0) {
    return reinterpret_cast<void*>(&UnregisterDeviceNotification);
  }
  return nullptr;
}

void InjectDeviceEvent(DWORD event, const GUID& category, const char* name) {
  if (name == nullptr) name = "";
  size_t nameLength = std::strlen(name);
  size_t size = offsetof(DEV_BROADCAST_DEVICEINTERFACE_A, dbcc_name) + nameLength + 1;
  std::vector<DWORD> storage((std::max(size, sizeof(DEV_BROADCAST_DEVICEINTERFACE_A)) + 3) / 4, 0);
  auto* record = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_A*>(storage.data());
  record->dbcc_size = static_cast<DWORD>(size);
  record->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  record->dbcc_reserved = 0;
  record->dbcc_classguid = category;
  std::memcpy(record->dbcc_name, name, nameLength + 1);

  std::vector<HWND> windows;
  {
    Registry& r = Devices();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (const auto& reg : r.registrations) {
      if (reg->category == category && std::find(windows.begin(), windows.end(), reg->window) == windows.end()) {
        windows.push_back(reg->window);
      }
    }
  }
  // Sent without the registry lock: a window may unregister while it handles it.
  for (HWND window : windows) SendMessage(window, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(record));
}

void SetDeviceMonitorEnabled(bool enabled) {
  Registry& r = Devices();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.monitorEnabled = enabled;
  UpdateMonitorLocked(r);
}

}  // namespace win32

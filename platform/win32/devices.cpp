#include "platform/win32/devices.h"

#include <fcntl.h>
#include <libudev.h>
#include <linux/magic.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/win32/drives.h"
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
  std::vector<HWND> topLevel;
  std::shared_ptr<std::atomic<bool>> volumeStop;  // set: the running mount-table watch ends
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

// The mount table's changes. The kernel's table (a file of the proc file
// system) reports each change to poll() as POLLPRI and POLLERR; a plain
// file standing as the table is watched through its folder with inotify, so
// that a table written anew, renamed over or made later is seen. Without
// inotify the file's state is compared at each look.
class MountTableWatch {
 public:
  explicit MountTableWatch(const std::string& table) : mTable(table), mStamp(Stamp()) { Open(); }
  ~MountTableWatch() { Close(); }
  MountTableWatch(const MountTableWatch&) = delete;
  MountTableWatch& operator=(const MountTableWatch&) = delete;

  // Waits at most `milliseconds`; true when the table may have changed.
  bool Wait(int milliseconds) {
    if (mFd < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
      if (mKernel) return false;
      // A table that could not be watched is tried again; meanwhile its
      // state tells.
      const bool watched = Open();
      const std::string stamp = Stamp();
      const bool changed = watched || stamp != mStamp;
      mStamp = stamp;
      return changed;
    }
    pollfd p{mFd, static_cast<short>(mKernel ? POLLPRI : POLLIN), 0};
    if (::poll(&p, 1, milliseconds) <= 0) return false;
    if (mKernel) return (p.revents & (POLLPRI | POLLERR)) != 0;
    return ReadEvents();
  }

 private:
  bool Open() {
    Close();
    struct statfs fs {};
    mKernel = ::statfs(mTable.c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
    if (mKernel) {
      mFd = ::open(mTable.c_str(), O_RDONLY | O_CLOEXEC);
      return mFd >= 0;
    }
    const size_t slash = mTable.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : mTable.substr(0, slash);
    mName = slash == std::string::npos ? mTable : mTable.substr(slash + 1);
    mFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (mFd < 0) return false;
    if (::inotify_add_watch(mFd, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE) < 0) {
      Close();
      return false;
    }
    return true;
  }

  void Close() {
    if (mFd >= 0) ::close(mFd);
    mFd = -1;
  }

  // Drains the events; true when one names the table.
  bool ReadEvents() {
    bool named = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(mFd, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && mName == event->name) named = true;
        if ((event->mask & IN_Q_OVERFLOW) != 0) named = true;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return named;
  }

  std::string Stamp() const {
    struct stat st {};
    if (::stat(mTable.c_str(), &st) != 0) return std::string();
    return std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) +
           "." + std::to_string(st.st_mtim.tv_nsec);
  }

  std::string mTable, mName, mStamp;
  bool mKernel = false;
  int mFd = -1;
};

std::vector<std::string> VolumeRoots() {
  std::vector<std::string> roots;
  for (const win32::Volume& volume : win32::ListVolumes()) roots.push_back(volume.root);
  return roots;
}

void SendVolumeEvent(DWORD event, const std::string& root) {
  const size_t size = offsetof(DEV_BROADCAST_VOLUME, dbcv_root) + root.size() + 1;
  std::vector<DWORD> storage((std::max(size, sizeof(DEV_BROADCAST_VOLUME)) + 3) / 4, 0);
  auto* record = reinterpret_cast<DEV_BROADCAST_VOLUME*>(storage.data());
  record->dbcv_size = static_cast<DWORD>(size);
  record->dbcv_devicetype = DBT_DEVTYP_VOLUME;
  std::memcpy(record->dbcv_root, root.c_str(), root.size() + 1);
  std::vector<HWND> windows;
  {
    Registry& r = Devices();
    std::lock_guard<std::mutex> lock(r.mutex);
    windows = r.topLevel;
  }
  // Sent without the registry lock: a window may go while it handles it.
  for (HWND window : windows) SendMessage(window, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(record));
}

// What the watch knows: the table it watches and the volumes it listed last.
struct VolumeWatch {
  // The watch is open before the list is read, so no change falls between.
  VolumeWatch() : table(win32::MountTable()), watch(std::make_unique<MountTableWatch>(table)), known(VolumeRoots()) {}
  std::string table;
  std::unique_ptr<MountTableWatch> watch;
  std::vector<std::string> known;
};

void RunVolumeWatch(std::shared_ptr<VolumeWatch> state, std::shared_ptr<std::atomic<bool>> stop) {
  while (!stop->load()) {
    bool changed = false;
    const std::string wanted = win32::MountTable();
    if (wanted != state->table) {
      state->table = wanted;
      state->watch = std::make_unique<MountTableWatch>(wanted);
      changed = true;
    } else {
      changed = state->watch->Wait(250);
    }
    if (!changed || stop->load()) continue;
    const std::vector<std::string> now = VolumeRoots();
    const std::vector<std::string>& known = state->known;
    for (const std::string& root : known)
      if (std::find(now.begin(), now.end(), root) == now.end() && !stop->load())
        SendVolumeEvent(DBT_DEVICEREMOVECOMPLETE, root);
    for (const std::string& root : now)
      if (std::find(known.begin(), known.end(), root) == known.end() && !stop->load())
        SendVolumeEvent(DBT_DEVICEARRIVAL, root);
    state->known = now;
  }
}

// Called with the registry locked: starts or stops the watch to match.
void UpdateVolumeWatchLocked(Registry& r) {
  bool wanted = !r.topLevel.empty();
  if (wanted && !r.volumeStop) {
    auto stop = std::make_shared<std::atomic<bool>>(false);
    try {
      // The volumes are listed here, so that a change made once the first
      // window is there is reported. Detached, as the udev monitor is.
      std::thread(RunVolumeWatch, std::make_shared<VolumeWatch>(), stop).detach();
      r.volumeStop = stop;
    } catch (const std::system_error&) {}
  } else if (!wanted && r.volumeStop) {
    r.volumeStop->store(true);
    r.volumeStop.reset();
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

void AddTopLevelWindow(HWND window) {
  if (!IsWindow(window)) return;
  Registry& r = Devices();
  std::lock_guard<std::mutex> lock(r.mutex);
  if (std::find(r.topLevel.begin(), r.topLevel.end(), window) == r.topLevel.end()) r.topLevel.push_back(window);
  UpdateVolumeWatchLocked(r);
}

void RemoveTopLevelWindow(HWND window) {
  Registry& r = Devices();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = std::find(r.topLevel.begin(), r.topLevel.end(), window);
  if (it == r.topLevel.end()) return;
  r.topLevel.erase(it);
  UpdateVolumeWatchLocked(r);
}

}  // namespace win32

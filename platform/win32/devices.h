// Device notification. Device interfaces: windows register for a class of
// device interfaces and receive WM_DEVICECHANGE when one arrives or goes
// away; the events come from the udev monitor (video capture and sound
// capture devices, both reported in the capture category) or from
// InjectDeviceEvent. Volumes: every top-level window receives
// WM_DEVICECHANGE, unasked, when a volume is mounted or unmounted; the
// events come from a watch of the mount table.
#pragma once

#include "platform/win32/types.h"

#define DBT_DEVICEARRIVAL 0x8000u
#define DBT_DEVICEQUERYREMOVE 0x8001u
#define DBT_DEVICEREMOVEPENDING 0x8003u
#define DBT_DEVICEREMOVECOMPLETE 0x8004u
#define DBT_DEVTYP_VOLUME 2u
#define DBT_DEVTYP_DEVICEINTERFACE 5u
#define DEVICE_NOTIFY_WINDOW_HANDLE 0u

struct DEV_BROADCAST_HDR {
  DWORD dbch_size;
  DWORD dbch_devicetype;
  DWORD dbch_reserved;
};

struct DEV_BROADCAST_DEVICEINTERFACE_A {
  DWORD dbcc_size;
  DWORD dbcc_devicetype;
  DWORD dbcc_reserved;
  GUID dbcc_classguid;
  char dbcc_name[1];
};
static_assert(sizeof(DEV_BROADCAST_DEVICEINTERFACE_A) == 32);

// A volume that was mounted or unmounted, named by its root folder (a
// drive); the structure is as long as its size field says.
struct DEV_BROADCAST_VOLUME {
  DWORD dbcv_size;
  DWORD dbcv_devicetype;
  DWORD dbcv_reserved;
  char dbcv_root[1];
};

typedef void* HDEVNOTIFY;

// The capture category that video and sound capture devices are reported in.
inline constexpr GUID KSCATEGORY_CAPTURE{0x65E8773D, 0x8F56, 0x11D0, {0xA3, 0xB9, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};

// `recipient` is a window (flags DEVICE_NOTIFY_WINDOW_HANDLE); `filter` a
// DEV_BROADCAST_DEVICEINTERFACE_A of type 5 naming the class. Null on failure.
HDEVNOTIFY RegisterDeviceNotificationA(HANDLE recipient, LPVOID filter, DWORD flags);
BOOL UnregisterDeviceNotification(HDEVNOTIFY notification);

typedef HDEVNOTIFY (*PFN_RegisterDeviceNotificationA)(HANDLE, LPVOID, DWORD);
typedef BOOL (*PFN_UnregisterDeviceNotification)(HDEVNOTIFY);

namespace win32 {

// The two entry points of the user library by name, as a run-time look-up
// finds them; null for any other name.
void* GetDeviceNotificationEntry(const char* name);

// Hands one event to every window registered for `category`, as the monitor
// does: each window receives WM_DEVICECHANGE (event, the structure) through
// SendMessage, so the call returns once every window has handled it.
void InjectDeviceEvent(DWORD event, const GUID& category, const char* name);

// The udev monitor runs while windows are registered and it is enabled (the
// default). Tests switch it off so that only injected events arrive.
void SetDeviceMonitorEnabled(bool enabled);

// The window layer names its top-level windows (and forgets them when they
// go). While there is one, the mount table (MountTable in drives.h) is
// watched: after each change, every volume that left the list and then every
// volume that joined it is sent to each top-level window as WM_DEVICECHANGE
// with DBT_DEVICEREMOVECOMPLETE or DBT_DEVICEARRIVAL and a
// DEV_BROADCAST_VOLUME, valid while the window handles it. Pointing the mount
// table elsewhere while the watch runs counts as a change of the list.
void AddTopLevelWindow(HWND window);
void RemoveTopLevelWindow(HWND window);

}  // namespace win32

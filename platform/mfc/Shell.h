// The shell's notification area: icons with a tip that tell their window of
// the mouse on them through a message of its choice (wParam: the icon's id,
// lParam: the mouse message).
#pragma once

#include "platform/mfc/WinDefs.h"

#define NIM_ADD 0x00000000u
#define NIM_MODIFY 0x00000001u
#define NIM_DELETE 0x00000002u
#define NIF_MESSAGE 0x00000001u
#define NIF_ICON 0x00000002u
#define NIF_TIP 0x00000004u

struct NOTIFYICONDATA {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  HICON hIcon;
  char szTip[128];
  DWORD dwState;
  DWORD dwStateMask;
  char szInfo[256];
  UINT uTimeout;
  char szInfoTitle[64];
  DWORD dwInfoFlags;
};
typedef NOTIFYICONDATA NOTIFYICONDATAA;
typedef NOTIFYICONDATA* PNOTIFYICONDATA;

// Adds, changes or removes an icon (by window and id); FALSE for an icon that
// is not there (modify, delete) or already there (add).
BOOL Shell_NotifyIcon(DWORD message, PNOTIFYICONDATA data);

namespace mfc {
// Whether the icon is shown, and its tip.
bool TrayIconShown(HWND window, UINT id, char* tip = nullptr, int size = 0);
// The user's mouse on the icon: its window gets the icon's message.
bool ClickTrayIcon(HWND window, UINT id, UINT mouseMessage);
}  // namespace mfc

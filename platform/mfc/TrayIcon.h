// Icons in the desktop's notification area, kept per window and id. A click
// on an icon reaches its window as the callback message with the id in
// wParam and the mouse message in lParam. Where the desktop has no
// notification area the records are kept all the same (and can be read).
#pragma once

#include <vector>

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
};

// NIM_ADD fails for an icon that exists, NIM_MODIFY and NIM_DELETE for one
// that does not.
BOOL Shell_NotifyIcon(DWORD message, NOTIFYICONDATA* data);
// The icons shown now.
std::vector<NOTIFYICONDATA> GetNotifyIcons();

// The mouse position on the screen.
BOOL GetCursorPos(POINT* point);
#ifndef TPM_RIGHTALIGN
#define TPM_RIGHTALIGN 0x0008u
#endif

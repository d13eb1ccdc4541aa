// The shell's notification area: icons with a tip that tell their window of
// the mouse on them through a message of its choice (wParam: the icon's id,
// lParam: the mouse message).
#pragma once

#include <string>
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

// Files dropped onto a window (CWnd::DragAcceptFiles): the window gets
// WM_DROPFILES with the drop in wParam, valid until the handler returns.
// DragQueryFile with index 0xFFFFFFFF gives the count; with a null buffer, the
// length of that name; else copies the name, terminated within size bytes.
#define WM_DROPFILES 0x0233
typedef struct HDROP__* HDROP;
UINT DragQueryFile(HDROP drop, UINT index, LPSTR name, UINT size);
// The platform frees the drop when the message has been handled.
void DragFinish(HDROP drop);
// Message-map entry: void OnDropFiles(HDROP) of the window's class.
#define ON_WM_DROPFILES()                                                                                        \
  { WM_DROPFILES, 0, 0, 0, MFC_ENTRY_THUNK(self->OnDropFiles(reinterpret_cast<HDROP>(m.wParam)); return true;) } \
  ,

namespace mfc {
// The names of a drop, in order.
std::vector<std::string> DroppedFiles(HDROP drop);
// Drops the names on the window as the toolkit would (tests).
void DropFiles(HWND window, const std::vector<std::string>& names);
// Whether the window takes dropped files.
bool AcceptsDroppedFiles(HWND window);

// Whether the icon is shown, and its tip.
bool TrayIconShown(HWND window, UINT id, char* tip = nullptr, int size = 0);
// The user's mouse on the icon: its window gets the icon's message.
bool ClickTrayIcon(HWND window, UINT id, UINT mouseMessage);
}  // namespace mfc

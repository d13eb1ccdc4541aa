/*
 * Keeps one record per window and id, and shows it as a desktop icon when the toolkit is running
 * and the desktop offers an area for icons. Shell_NotifyIcon adds, changes or removes records, and
 * GetNotifyIcons copies them out, both under gMutex. A click takes a separate path: the icon
 * object posts a message to the window named in its own copy of the record, without touching the
 * list. The mouse position call shares nothing with the records.
 */
#include "platform/mfc/TrayIcon.h"

#include <wx/bitmap.h>
#include <wx/gdicmn.h>
#include <wx/icon.h>
#include <wx/bmpbndl.h>
#include <wx/taskbar.h>
#include <wx/utils.h>

#include <memory>
#include <mutex>

#include "platform/mfc/Gdi.h"
#include "platform/mfc/WndInternal.h"
#include "platform/win32/message_queue.h"

namespace {

// The desktop's icon of one record; clicks become the record's callback.
class TrayIcon : public wxTaskBarIcon {
 public:
  explicit TrayIcon(const NOTIFYICONDATA& data) : mData(data) {
    Bind(wxEVT_TASKBAR_LEFT_DCLICK, [this](wxTaskBarIconEvent&) { Post(0x0203); });
    Bind(wxEVT_TASKBAR_RIGHT_UP, [this](wxTaskBarIconEvent&) { Post(0x0205); });
  }
  void Show(const NOTIFYICONDATA& data) {
    // Stored before the image check, so clicks follow a changed callback message even when the
    // record has no image. With a null hIcon the desktop icon is left as it was.
    mData = data;
    if (data.hIcon == nullptr) return;
    wxIcon icon;
    icon.CopyFromBitmap(CBitmap::ToolkitBitmap(static_cast<HBITMAP>(data.hIcon)));
    SetIcon(wxBitmapBundle::FromBitmap(icon), wxString::FromUTF8(data.szTip));
  }

 private:
  void Post(UINT mouseMessage) {
    ::PostMessage(mData.hWnd, mData.uCallbackMessage, mData.uID, static_cast<LPARAM>(mouseMessage));
  }
  NOTIFYICONDATA mData;
};

struct Entry {
  NOTIFYICONDATA data;
  std::unique_ptr<TrayIcon> icon;
};

// Guards the list behind Entries(); take it before calling that function.
std::mutex gMutex;
std::vector<Entry>& Entries() {
  static std::vector<Entry> entries;
  return entries;
}

}  // namespace

BOOL Shell_NotifyIcon(DWORD message, NOTIFYICONDATA* data) {
  if (data == nullptr) return FALSE;
  NOTIFYICONDATA copy = *data;
  // The tip is read as a C string later, so the copy is terminated here. The caller's structure
  // stays unchanged.
  copy.szTip[sizeof(copy.szTip) - 1] = '\0';
  std::lock_guard<std::mutex> lock(gMutex);
  std::vector<Entry>& entries = Entries();
  auto it = entries.begin();
  while (it != entries.end() && !(it->data.hWnd == copy.hWnd && it->data.uID == copy.uID)) ++it;
  // Only NIM_ADD uses this: a record added while no icon can be shown stays without one, even if
  // it is modified later.
  const bool shown = mfc_internal::ToolkitRunning() && wxTaskBarIcon::IsAvailable();
  switch (message) {
    case NIM_ADD: {
      if (it != entries.end()) return FALSE;
      Entry entry{copy, nullptr};
      if (shown) {
        entry.icon = std::make_unique<TrayIcon>(copy);
        entry.icon->Show(copy);
      }
      entries.push_back(std::move(entry));
      return TRUE;
    }
    case NIM_MODIFY:
      if (it == entries.end()) return FALSE;
      // Only the flagged fields are merged: uFlags of NIF_TIP alone changes the tip and keeps icon
      // and callback. NIM_ADD stores the whole structure whatever the flags.
      if ((copy.uFlags & NIF_ICON) != 0) it->data.hIcon = copy.hIcon;
      if ((copy.uFlags & NIF_TIP) != 0) std::copy(std::begin(copy.szTip), std::end(copy.szTip), it->data.szTip);
      if ((copy.uFlags & NIF_MESSAGE) != 0) it->data.uCallbackMessage = copy.uCallbackMessage;
      if (it->icon) it->icon->Show(it->data);
      return TRUE;
    case NIM_DELETE:
      if (it == entries.end()) return FALSE;
      if (it->icon) it->icon->RemoveIcon();
      entries.erase(it);
      return TRUE;
    default:
      return FALSE;
  }
}

std::vector<NOTIFYICONDATA> GetNotifyIcons() {
  std::lock_guard<std::mutex> lock(gMutex);
  std::vector<NOTIFYICONDATA> out;
  for (const Entry& e : Entries()) out.push_back(e.data);
  return out;
}

BOOL GetCursorPos(POINT* point) {
  if (point == nullptr) return FALSE;
  wxPoint p(0, 0);
  // Without the toolkit the call still succeeds and gives 0, 0.
  if (mfc_internal::ToolkitRunning()) ::wxGetMousePosition(&p.x, &p.y);
  point->x = p.x;
  point->y = p.y;
  return TRUE;
}

/*
 * Gives windows two services of the shell, tray icons and dropped files, both delivered through
 * SendMessage. Shell_NotifyIcon keeps one TrayIcon per window and id in the map behind Icons;
 * mouse events on it end in Tell, which sends the message chosen through Update. A drop goes from
 * FileDropTarget to DropFiles, which builds the list on its stack and sends WM_DROPFILES, so the
 * handle is valid only during that call. ClickTrayIcon and DropFiles let a caller enter the same
 * paths without a toolkit event.
 */
#include "platform/mfc/Shell.h"

#include <wx/bitmap.h>
#include <wx/dnd.h>
#include <wx/window.h>
#include <wx/bmpbndl.h>
#include <wx/taskbar.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/mfc/Gdi.h"
#include "platform/mfc/WndInternal.h"

namespace {

class TrayIcon : public wxTaskBarIcon {
 public:
  TrayIcon(HWND window, UINT id) : window_(window), id_(id) {
    // The handlers capture this, so the object must not move; the map therefore holds it through a
    // unique_ptr.
    Bind(wxEVT_TASKBAR_LEFT_DOWN, [this](wxTaskBarIconEvent&) { Tell(WM_LBUTTONDOWN); });
    Bind(wxEVT_TASKBAR_LEFT_UP, [this](wxTaskBarIconEvent&) { Tell(WM_LBUTTONUP); });
    Bind(wxEVT_TASKBAR_LEFT_DCLICK, [this](wxTaskBarIconEvent&) { Tell(WM_LBUTTONDBLCLK); });
    Bind(wxEVT_TASKBAR_RIGHT_DOWN, [this](wxTaskBarIconEvent&) { Tell(WM_RBUTTONDOWN); });
    Bind(wxEVT_TASKBAR_RIGHT_UP, [this](wxTaskBarIconEvent&) { Tell(WM_RBUTTONUP); });
  }
  void Tell(UINT mouse) const {
    // Until an Update with NIF_MESSAGE has set a message, the mouse is ignored.
    if (message_ != 0) ::SendMessage(window_, message_, id_, static_cast<LPARAM>(mouse));
  }
  // Takes over only the fields whose flag is set and keeps the others from earlier calls, so
  // NIM_MODIFY can change the tip alone.
  void Update(const NOTIFYICONDATA& d) {
    if ((d.uFlags & NIF_MESSAGE) != 0) message_ = d.uCallbackMessage;
    // A tip may fill all of szTip without a terminator, so its length is bounded by the array.
    if ((d.uFlags & NIF_TIP) != 0) tip_.assign(d.szTip, strnlen(d.szTip, sizeof d.szTip));
    if ((d.uFlags & NIF_ICON) != 0) icon_ = d.hIcon;
    wxBitmap bitmap = icon_ != nullptr ? CBitmap::ToolkitBitmap(icon_) : wxBitmap();
    // The tip reaches the toolkit only together with a usable icon; until there is one it is
    // merely remembered.
    if (bitmap.IsOk()) SetIcon(wxBitmapBundle(bitmap), wxString::FromUTF8(tip_.c_str()));
  }
  const std::string& Tip() const { return tip_; }

 private:
  HWND window_;
  UINT id_;
  UINT message_ = 0;
  HICON icon_ = nullptr;
  std::string tip_;
};

// Made on first use and never deleted, so no icon is destroyed during static clean-up, when the
// toolkit may already have ended.
std::map<std::pair<HWND, UINT>, std::unique_ptr<TrayIcon>>& Icons() {
  static auto* icons = new std::map<std::pair<HWND, UINT>, std::unique_ptr<TrayIcon>>;
  return *icons;
}

}  // namespace

BOOL Shell_NotifyIcon(DWORD message, PNOTIFYICONDATA data) {
  if (data == nullptr || !mfc_internal::ToolkitRunning()) return FALSE;
  auto key = std::make_pair(data->hWnd, data->uID);
  auto& icons = Icons();
  auto it = icons.find(key);
  switch (message) {
    case NIM_ADD:
      // Only adding needs a live window. Modify and delete go by the key alone, so an icon can
      // still be removed after its window has gone.
      if (it != icons.end() || !IsWindow(data->hWnd)) return FALSE;
      it = icons.emplace(key, std::make_unique<TrayIcon>(data->hWnd, data->uID)).first;
      it->second->Update(*data);
      return TRUE;
    case NIM_MODIFY:
      if (it == icons.end()) return FALSE;
      it->second->Update(*data);
      return TRUE;
    case NIM_DELETE:
      if (it == icons.end()) return FALSE;
      it->second->RemoveIcon();
      icons.erase(it);
      return TRUE;
    default:
      return FALSE;
  }
}

namespace mfc {

bool TrayIconShown(HWND window, UINT id, char* tip, int size) {
  auto it = Icons().find(std::make_pair(window, id));
  if (it == Icons().end()) return false;
  if (tip != nullptr && size > 0) {
    // Leaves room for the terminator: size 4 with the tip "Hello" gives "Hel".
    size_t n = std::min(it->second->Tip().size(), static_cast<size_t>(size - 1));
    std::memcpy(tip, it->second->Tip().data(), n);
    tip[n] = '\0';
  }
  return true;
}

bool ClickTrayIcon(HWND window, UINT id, UINT mouseMessage) {
  auto it = Icons().find(std::make_pair(window, id));
  if (it == Icons().end()) return false;
  it->second->Tell(mouseMessage);
  return true;
}

}  // namespace mfc

// ---------------------------------------------------------------------------
// Dropped files

struct HDROP__ {
  std::vector<std::string> names;
};

namespace {

// Hands the toolkit's file drops to the window as WM_DROPFILES.
class FileDropTarget : public wxFileDropTarget {
 public:
  explicit FileDropTarget(HWND window) : mWindow(window) {}
  bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) override {
    std::vector<std::string> names;
    for (const wxString& f : files) names.push_back(f.ToStdString(wxConvUTF8));
    mfc::DropFiles(mWindow, names);
    // Reports the drop as accepted, whatever the window did with the message.
    return true;
  }

 private:
  HWND mWindow;
};

}  // namespace

void CWnd::DragAcceptFiles(BOOL accept) {
  wxWindow* wx = GetWx();
  if (!wx) return;
  // The wx window owns its drop target and deletes the previous one, so a repeated call does not
  // leak; null ends the accepting.
  wx->SetDropTarget(accept ? new FileDropTarget(m_hWnd) : nullptr);
}

UINT DragQueryFile(HDROP drop, UINT index, LPSTR name, UINT size) {
  if (!drop) return 0;
  if (index == 0xFFFFFFFFu) return static_cast<UINT>(drop->names.size());
  if (index >= drop->names.size()) return 0;
  const std::string& n = drop->names[index];
  // The length leaves out the terminator, so a caller needs a buffer one byte larger.
  if (!name) return static_cast<UINT>(n.size());
  if (size == 0) return 0;
  // "photo.png" with size 5 is cut to "phot", and 4 is returned.
  const size_t copied = std::min<size_t>(n.size(), size - 1);
  std::memcpy(name, n.data(), copied);
  name[copied] = '\0';
  return static_cast<UINT>(copied);
}

void DragFinish(HDROP) {}

namespace mfc {

std::vector<std::string> DroppedFiles(HDROP drop) { return drop ? drop->names : std::vector<std::string>(); }

void DropFiles(HWND window, const std::vector<std::string>& names) {
  // Lives on the stack: SendMessage returns only after the handler has run, and a handle kept
  // beyond that would dangle. Handlers that need the names later must copy them, for instance with
  // DroppedFiles.
  HDROP__ drop{names};
  ::SendMessage(window, WM_DROPFILES, reinterpret_cast<WPARAM>(&drop), 0);
}

bool AcceptsDroppedFiles(HWND window) {
  CWnd* w = CWnd::FromHandle(window);
  return w && w->GetWx() && w->GetWx()->GetDropTarget() != nullptr;
}

}  // namespace mfc

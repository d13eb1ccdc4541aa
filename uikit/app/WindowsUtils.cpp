/*
 * Stores and restores a main window's location, and offers helpers for moving, showing and reading
 * windows. StoreLocation writes the outer rectangle to an ini file; PlaceWindow reads it back,
 * fits it to the screens and moves the window there. Both act only on a window in its normal
 * state. Most helpers pass over a null pointer or a window without a handle, so callers can use
 * them before the window is created. Layout helpers work in the coordinates of the window's
 * parent.
 */
#include "uikit/app/WindowsUtils.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/mfc/Windows.h"
#include "uikit/panels/Panel.h"
#include "uikit/storage/XmlPersistStorage.h"
#include "winkit/DirectoryUtils.h"
#include "winkit/IniProfile.h"

namespace {

const char kLocationFile[] = "window.ini";
const char kLocationSection[] = "Window";

std::string LocationFile() { return std::string(UDirectoryUtils::GetUserAppDataDirectory()) + kLocationFile; }

// The stored number, or nothing when the key is missing or empty.
bool ReadNumber(CIniProfile& ini, const char* key, LONG& value) {
  const char* text = ini.Read(kLocationSection, key, "");
  if (text == nullptr || *text == '\0') return false;
  value = XmlValues::ParseLong(text);
  return true;
}

// Rectangles that do not overlap share an area of 0.
long SharedArea(const CRect& a, const CRect& b) {
  CRect r;
  return r.IntersectRect(&a, &b) ? static_cast<long>(r.Width()) * r.Height() : 0;
}

}  // namespace

UWindowsUtils::SLocation UWindowsUtils::ReadLocation() {
  SLocation location;
  CIniProfile ini;
  ini.SetIniFile(LocationFile().c_str());
  LONG left = 0, top = 0, width = 0, height = 0;
  // A position counts only when both of its numbers are stored; the size is read separately, so
  // either can be present without the other.
  if (ReadNumber(ini, "Left", left) && ReadNumber(ini, "Top", top)) {
    location.hasPosition = true;
    location.position = CPoint(left, top);
  }
  // A size of 0 × 0 is no size to restore.
  if (ReadNumber(ini, "Width", width) && ReadNumber(ini, "Height", height) && (width != 0 || height != 0)) {
    location.hasSize = true;
    location.size = CSize(width, height);
  }
  return location;
}

bool UWindowsUtils::WriteLocation(const CRect& outer) {
  const std::string file = LocationFile();
  // The folder may not exist yet, so the path is set up before the first write.
  if (!UDirectoryUtils::EstablishPath(file.c_str())) return false;
  CIniProfile ini;
  ini.SetIniFile(file.c_str());
  const LONG values[4] = {outer.left, outer.top, outer.Width(), outer.Height()};
  const char* keys[4] = {"Left", "Top", "Width", "Height"};
  bool ok = true;
  for (int i = 0; i < 4; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(values[i]));
    // Write stands before ok so that it runs even after an earlier key has failed; the other way
    // round, the first failure would skip the remaining keys.
    ok = ini.Write(kLocationSection, keys[i], text) && ok;
  }
  return ok;
}

CRect UWindowsUtils::FitOnScreens(const CRect& outer, const std::vector<CRect>& screens) {
  if (screens.empty()) return outer;
  const CRect* best = &screens.front();
  long bestArea = 0;
  for (const CRect& screen : screens) {
    CRect inside;
    // A rectangle that lies wholly on one screen is returned unchanged.
    if (inside.IntersectRect(&outer, &screen) && inside == outer) return outer;
    const long area = SharedArea(outer, screen);
    // The screen sharing the largest area wins, and the earlier one on a tie. A rectangle that
    // touches no screen falls back to the first in the list.
    if (area > bestArea) best = &screen, bestArea = area;
  }
  CRect r = outer;
  // Cutting the size to the screen also keeps the upper limit of each clamp from falling below its
  // lower limit, which std::clamp requires. On a screen of 1920 × 1080, a rectangle from x 1800 to
  // 2200 keeps its width of 400 and moves to 1520.
  const int width = std::min(r.Width(), best->Width()), height = std::min(r.Height(), best->Height());
  const int left = std::clamp<int>(r.left, best->left, best->right - width);
  const int top = std::clamp<int>(r.top, best->top, best->bottom - height);
  return CRect(left, top, left + width, top + height);
}

namespace {

bool HasWindow(const CWnd* window) { return window != nullptr && window->GetSafeHwnd() != nullptr; }

bool InNormalState(CWnd* window) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!HasWindow(window) || !window->GetWindowPlacement(&placement)) return false;
  // A minimised or maximised window is rejected, as its current rectangle is not the one it has in
  // its normal state.
  return placement.showCmd == SW_SHOWNORMAL || placement.showCmd == SW_RESTORE;
}

}  // namespace

bool UWindowsUtils::GetInParentRect(CWnd* window, CRect& rect) {
  if (window == nullptr) return false;
  window->GetWindowRect(&rect);
  // Without a parent the rectangle stays in screen coordinates.
  if (CWnd* parent = window->GetParent()) parent->ScreenToClient(&rect);
  return true;
}

bool UWindowsUtils::AlignWindow(CWnd* reference, CWnd* moved, int edge) {
  if (reference == nullptr || moved == nullptr) return false;
  // A window not created yet leaves nothing to move and still counts as success; only a null
  // pointer gives false.
  if (!HasWindow(moved)) return true;
  CRect r, m;
  GetInParentRect(reference, r);
  GetInParentRect(moved, m);
  // Only the position changes, never the size. To align right with a reference ending at 300, a
  // window 80 wide goes to x 220. An unknown edge leaves the rectangle as it was.
  switch (edge) {
    case kAlignLeft:
      m.MoveToX(r.left);
      break;
    case kAlignRight:
      m.MoveToX(r.right - m.Width());
      break;
    case kAlignTop:
      m.MoveToY(r.top);
      break;
    case kAlignBottom:
      m.MoveToY(r.bottom - m.Height());
      break;
    default:
      break;
  }
  moved->MoveWindow(&m, TRUE);
  return true;
}

void UWindowsUtils::Refresh(CWnd* window) {
  if (HasWindow(window)) window->Invalidate(TRUE);
}

void UWindowsUtils::ShowWindow(CWnd* window, bool show) {
  if (HasWindow(window)) window->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void UWindowsUtils::EnableWindow(CWnd* window, bool enable) {
  if (HasWindow(window)) window->EnableWindow(enable ? TRUE : FALSE);
}

void UWindowsUtils::SetCheck(CButton* button, bool check) {
  if (HasWindow(button)) button->SetCheck(check ? BST_CHECKED : BST_UNCHECKED);
}

// The third, indeterminate state of a button also counts as checked.
bool UWindowsUtils::GetCheck(CButton* button) { return HasWindow(button) && button->GetCheck() != BST_UNCHECKED; }

void UWindowsUtils::ReplaceWindow(CWnd* newWindow, CWnd* oldWindow) {
  // The new window takes its place before it is shown, and the old one is hidden last, so the area
  // is not left empty in between.
  Overlap(newWindow, oldWindow, false);
  ShowWindow(newWindow, true);
  ShowWindow(oldWindow, false);
}

void UWindowsUtils::ReplaceWindowCentered(CWnd* newWindow, CWnd* oldWindow) {
  Overlap(newWindow, oldWindow, true);
  ShowWindow(newWindow, true);
  ShowWindow(oldWindow, false);
}

void UWindowsUtils::Overlap(CWnd* window, CWnd* reference, bool centred) {
  if (!HasWindow(window) || !HasWindow(reference)) return;
  CRect r;
  // The rectangle is in the coordinates of the reference's parent but is applied in those of the
  // window's parent, so both windows need the same parent.
  GetInParentRect(reference, r);
  if (centred) {
    CRect own;
    window->GetWindowRect(&own);
    const int w = own.Width(), h = own.Height();
    // Each direction is centred only if the window is smaller there; otherwise it takes the
    // reference's extent. A window 120 wide over a reference from 10 to 210 is placed from 50 to
    // 170.
    if (w < r.Width()) {
      r.left += (r.Width() - w) / 2;
      r.right = r.left + w;
    }
    if (h < r.Height()) {
      r.top += (r.Height() - h) / 2;
      r.bottom = r.top + h;
    }
  }
  window->MoveWindow(&r, TRUE);
}

CString UWindowsUtils::GetWindowTextA(CWnd* window) {
  CString text;
  if (HasWindow(window)) window->GetWindowText(text);
  return text;
}

int UWindowsUtils::GetWindowNumber(CWnd* window) { return XmlValues::ParseLong(GetWindowTextA(window)); }

void UWindowsUtils::SetWindowTextA(CWnd* window, const char* text) {
  if (!HasWindow(window)) return;
  if (text == nullptr) text = "";
  // Text that is already shown is not set again, which avoids needless redrawing and change
  // notifications.
  if (GetWindowTextA(window).str() != text) window->SetWindowText(text);
}

void UWindowsUtils::SetWindowTextA(CWnd* window, int number) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", number);
  SetWindowTextA(window, text);
}

void UWindowsUtils::MoveVertical(CWnd* window, int offset) {
  CRect r;
  if (!HasWindow(window) || !GetInParentRect(window, r)) return;
  // A positive offset moves the window down.
  r.OffsetRect(0, offset);
  window->MoveWindow(&r, TRUE);
}

void UWindowsUtils::EnablePanel(CPanel* panel, bool enable) {
  if (panel != nullptr) panel->SetEnable(enable);
}

void UWindowsUtils::StoreLocation(CWnd* window) {
  if (!InNormalState(window)) return;
  CRect outer;
  window->GetWindowRect(&outer);
  WriteLocation(outer);
}

void UWindowsUtils::PlaceWindow(CWnd* window, bool withSize) {
  if (!InNormalState(window)) return;
  const SLocation location = ReadLocation();
  // When the size is wanted but not stored, the window is not moved at all, even if a position is
  // known.
  if (!location.hasPosition || (withSize && !location.hasSize)) return;
  CRect outer;
  window->GetWindowRect(&outer);
  const CSize size = withSize ? location.size : outer.Size();
  // The screen may have changed since the location was stored, so the rectangle is fitted before
  // it is used.
  const CRect placed = FitOnScreens(CRect(location.position, size), GetScreens());
  window->MoveWindow(&placed, TRUE);
}

std::vector<CRect> UWindowsUtils::GetScreens() {
  // These two metrics describe the primary display, whose top-left corner is the origin of screen
  // coordinates.
  return {CRect(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN))};
}

#include "uikit/app/WindowsUtils.h"

#include <algorithm>
#include <cstdio>
#include <string>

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
  if (!UDirectoryUtils::EstablishPath(file.c_str())) return false;
  CIniProfile ini;
  ini.SetIniFile(file.c_str());
  const LONG values[4] = {outer.left, outer.top, outer.Width(), outer.Height()};
  const char* keys[4] = {"Left", "Top", "Width", "Height"};
  bool ok = true;
  for (int i = 0; i < 4; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(values[i]));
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
    if (inside.IntersectRect(&outer, &screen) && inside == outer) return outer;
    const long area = SharedArea(outer, screen);
    if (area > bestArea) best = &screen, bestArea = area;
  }
  CRect r = outer;
  const int width = std::min(r.Width(), best->Width()), height = std::min(r.Height(), best->Height());
  const int left = std::clamp<int>(r.left, best->left, best->right - width);
  const int top = std::clamp<int>(r.top, best->top, best->bottom - height);
  return CRect(left, top, left + width, top + height);
}

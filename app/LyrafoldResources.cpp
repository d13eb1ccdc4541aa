// The sync program's resources: the main icon, the desktop's icon file that
// the build and the installation put in the icon theme's folder beside the
// program (drawn here when that file is missing); the four button icons
// (32 × 32) and the splash picture, drawn here; the menu, the main dialog's
// template and the prompts of the "Advanced" items.
#include <algorithm>
#include <cmath>
#include <string>

#include "app/LyrafoldIds.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/Dialogs.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/Resources.h"
#include "platform/win32/folders.h"

namespace {

// The drawing functions below place their shapes by fixed coordinates meant for this size, so a
// new value here would not scale them.
constexpr int kIconSize = 32;

// Zeroed bytes give alpha 0, so whatever is not drawn later stays transparent. The cast makes the
// product a size_t before it can overflow an int.
Picture Blank(int width, int height) {
  Picture p;
  p.width = width;
  p.height = height;
  p.bgra.assign(static_cast<size_t>(width) * height * 4, 0);
  return p;
}

// Points outside the picture are dropped, so shapes may run over its edge. A pixel is replaced,
// not blended, and becomes opaque: what is drawn later covers what came before.
void Put(Picture& p, int x, int y, COLORREF c) {
  if (x < 0 || y < 0 || x >= p.width || y >= p.height) return;
  BYTE* px = p.Pixel(x, y);
  px[0] = GetBValue(c), px[1] = GetGValue(c), px[2] = GetRValue(c), px[3] = 255;
}

// Each pixel is tested at its centre, hence the 0.5, and is either filled or left alone, so edges
// are not smoothed.
void Disc(Picture& p, double cx, double cy, double r, COLORREF c) {
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r) Put(p, x, y, c);
}

// Angles run counter-clockwise from the right. An arc cannot cross 0 degrees: fromDeg must not
// exceed toDeg, and a gap at the right is drawn as 20 to 340.
void Ring(Picture& p, double cx, double cy, double outer, double inner, COLORREF c, double fromDeg = 0,
          double toDeg = 360) {
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy, d = std::hypot(dx, dy);
      // Rows grow downwards, so dy is negated to make angles grow upwards. A point straight below
      // gives -90, which becomes 270 to fit the range of the limits.
      double angle = std::atan2(-dy, dx) * 180 / M_PI;
      if (angle < 0) angle += 360;
      if (d <= outer && d >= inner && angle >= fromDeg && angle <= toDeg) Put(p, x, y, c);
    }
}

// The right and bottom edges are excluded: 8 to 24 fills 16 columns, and equal edges fill nothing.
void Box(Picture& p, int left, int top, int right, int bottom, COLORREF c) {
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) Put(p, x, y, c);
}

// A small player: a rounded body with a screen and a wheel.
Picture Player(COLORREF body) {
  Picture p = Blank(kIconSize, kIconSize);
  Box(p, 8, 2, 24, 30, body);
  Box(p, 10, 4, 22, 14, RGB(200, 230, 255));
  Ring(p, 16, 22, 5, 2, RGB(240, 240, 240));
  return p;
}

// The icon theme's folder, from the program's folder.
#ifndef LYRA_DATA_ROOT_FROM_PROGRAMS
#define LYRA_DATA_ROOT_FROM_PROGRAMS "../share"
#endif

Picture MainIcon() {
  Picture file;
  // The neighbouring literals join at compile time, so LYRA_DATA_ROOT_FROM_PROGRAMS must be a
  // string literal, relative to the program's folder.
  const std::string path = win32::ProgramFolder() + "/" LYRA_DATA_ROOT_FROM_PROGRAMS "/icons/hicolor/48x48/apps/" +
                           kLyrafoldIconName + ".png";
  if (ReadPictureFile(path.c_str(), file)) return file;
  Picture p = Blank(kIconSize, kIconSize);
  Disc(p, 16, 16, 15, RGB(40, 110, 190));
  Ring(p, 16, 16, 11, 8, RGB(255, 255, 255), 20, 340);
  Disc(p, 16, 16, 4, RGB(255, 210, 60));
  return p;
}

Picture SettingsIcon() {
  Picture p = Blank(kIconSize, kIconSize);
  // Eight discs 45 degrees apart, centred on the ring's outer edge, so that their outer halves
  // stand out as teeth.
  for (int tooth = 0; tooth < 8; ++tooth) {
    const double a = tooth * M_PI / 4;
    Disc(p, 16 + 11 * std::cos(a), 16 + 11 * std::sin(a), 3.5, RGB(110, 110, 120));
  }
  Ring(p, 16, 16, 11, 5, RGB(110, 110, 120));
  return p;
}

Picture RefreshIcon() {
  Picture p = Blank(kIconSize, kIconSize);
  Ring(p, 16, 16, 13, 9, RGB(40, 150, 60), 30, 330);
  // The arrowhead points down at the arc's upper end. Halving i drops the remainder, so it narrows
  // every second row: 8 pixels wide at row 3, 2 at row 9.
  for (int i = 0; i < 7; ++i) Box(p, 22 + i / 2, 3 + i, 30 - i / 2, 4 + i, RGB(40, 150, 60));
  return p;
}

Picture SyncIcon() {
  Picture p = Player(RGB(60, 60, 70));
  // The arrowhead points left, growing by two rows per column around row 14. The first column is
  // empty (14 to 14), so the tip shows at x = 2; the last covers rows 9 to 18.
  for (int i = 0; i < 6; ++i) Box(p, 1 + i, 14 - i, 2 + i, 14 + i, RGB(230, 120, 20));
  Box(p, 7, 12, 12, 16, RGB(230, 120, 20));
  return p;
}

Picture Splash() {
  Picture p = Blank(360, 180);
  // The gradient runs from (30, 80, 160) at the top to (74, 139, 204) in row 179. A much taller
  // picture would push blue past 255, where it wraps.
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) Put(p, x, y, RGB(30 + y / 4, 80 + y / 3, 160 + y / 4));
  // The emblem is the drawn main icon at four times its size: radii 15, 11, 8 and 4 become 60, 44,
  // 32 and 16.
  Disc(p, 90, 90, 60, RGB(255, 255, 255));
  Ring(p, 90, 90, 44, 32, RGB(40, 110, 190), 20, 340);
  Disc(p, 90, 90, 16, RGB(255, 210, 60));
  return p;
}

DialogTemplate MainDialog() {
  using namespace dlg;
  DialogTemplate t;
  t.id = kLyrafoldDialogTemplate;
  t.style = DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  // Sizes and positions are in dialog units, which follow the font, not in pixels.
  t.cx = 376;
  t.cy = 233;
  t.caption = "AppLyrafold";
  // With BS_OWNERDRAW the system paints neither face nor text; the dialog has to draw these
  // buttons itself.
  const DWORD button = BS_OWNERDRAW | WS_VISIBLE | WS_TABSTOP;
  // The order of the items is also the tab order. The conversion list and the video window overlap
  // and, unlike the rest, are given no WS_VISIBLE. LVS_OWNERDATA means that the conversion list
  // stores no rows but asks its parent for their text.
  t.items = {
      Control("Settings...", kSettingsButtonId, "Button", button, 7, 7, 44, 34),
      Control("Refresh", kRefreshButtonId, "Button", button, 59, 7, 44, 34),
      Control("Find Device", kFindDeviceButtonId, "Button", button, 111, 7, 44, 34),
      Control("Sync", kSyncButtonId, "Button", button, 163, 7, 44, 34),
      LText("", kStatusLineId, 7, 44, 362, 8, WS_VISIBLE),
      Control("", kPlayListListId, "SysListView32",
              LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 7, 57, 362, 169),
      Control("", kConversionListId, "SysListView32", LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | WS_BORDER, 293,
              7, 76, 31),
      Control("Video Window", kVideoWindowId, "Static", SS_BLACKRECT, 322, 18, 47, 8),
  };
  return t;
}

MenuItemTemplate Item(const char* text, UINT id) { return {text, id, MF_STRING, {}}; }
MenuItemTemplate Separator() { return {"", 0, MF_SEPARATOR, {}}; }
MenuItemTemplate Popup(const char* text, std::vector<MenuItemTemplate> items) {
  return {text, 0, MF_POPUP, std::move(items)};
}

// An ampersand marks the access key, and a tab sets off the shortcut's text. That text is only a
// label: the keys themselves have to be bound elsewhere.
std::vector<MenuItemTemplate> MainMenu() {
  return {
      Popup("&File", {Item("Open Settings...", ID_FILE_OPEN), Item("Save Settings...", ID_FILE_SAVE), Separator(),
                      Item("Options...", kOptionsCommand), Separator(), Item("E&xit", kAppExitCommand)}),
      Popup("Edit",
            {Item("Undo", ID_EDIT_UNDO), Item("Redo", ID_EDIT_REDO), Separator(), Item("Cu&t\tCtrl+X", ID_EDIT_CUT),
             Item("&Copy\tCtrl+C", ID_EDIT_COPY), Item("&Paste\tCtrl+V", ID_EDIT_PASTE),
             Item("Clear\tCtrl+K", ID_EDIT_CLEAR), Item("Select &All\tCtrl+A", ID_EDIT_SELECT_ALL)}),
      Popup("Advanced", {Item("File Parsers...", kFileParsersCommand), Item("Video Decoders...", kVideoDecodersCommand),
                         Item("Audio Decoders...", kAudioDecodersCommand)}),
      Popup("&Help",
            {Item("Contents", ID_HELP_FINDER), Item("Auto Update...", kAutoUpdateCommand), Separator(),
             Item("Go to Ombrelle Website", kWebsiteCommand), Item("&About Ombrelle Lyrafold...", ID_APP_ABOUT)}),
  };
}

}  // namespace

void RegisterLyrafoldResources() {
  // The static's initializer runs once, even with several threads, so later calls register nothing
  // and do not draw the pictures again.
  static const bool registered = [] {
    RegisterIconResource(kLyrafoldIcon, MainIcon());
    RegisterIconResource(kSettingsIcon, SettingsIcon());
    RegisterIconResource(kRefreshIcon, RefreshIcon());
    RegisterIconResource(kFindDeviceIcon, Player(RGB(40, 110, 190)));
    RegisterIconResource(kSyncIcon, SyncIcon());
    // The splash shares the number 129 with the settings icon, as the menu shares 128 with the
    // main icon; each pair is registered as different kinds of resource.
    RegisterBitmapResource(kLyrafoldSplashBitmap, Splash());
    RegisterMenuResource(kLyrafoldMenu, MainMenu());
    RegisterDialogTemplate(MainDialog());
    // Each prompt is registered under its menu command's own id, so the two must stay the same.
    RegisterStringResource(kVideoDecodersCommand, "Decoders for different video compression");
    RegisterStringResource(kAudioDecodersCommand, "Decoder for different audio compression");
    RegisterStringResource(kFileParsersCommand, "File parsers for different file formats");
    return true;
  }();
  (void)registered;
}

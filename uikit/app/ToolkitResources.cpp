// The templates and pictures of the window toolkit, registered when the
// library is loaded: the expand panel and container panel templates, the
// expander's bitmaps and the skin of the skinned buttons. The pictures are
// drawn here rather than stored.
#include <algorithm>
#include <cstdlib>

#include "platform/mfc/Dialogs.h"
#include "platform/mfc/Resources.h"
#include "uikit/controls/Buttons.h"
#include "uikit/panels/Panel.h"

namespace {

void Put(Picture& p, int x, int y, COLORREF c) {
  if (x < 0 || y < 0 || x >= p.width || y >= p.height) return;
  BYTE* px = p.Pixel(x, y);
  px[0] = GetBValue(c), px[1] = GetGValue(c), px[2] = GetRValue(c), px[3] = 255;
}

Picture Blank(int width, int height, COLORREF c) {
  Picture p;
  p.width = width;
  p.height = height;
  p.bgra.resize(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) Put(p, x, y, c);
  return p;
}

// A 13 × 13 box with a triangle pointing down (collapsed: more to see) or up
// (expanded).
Picture Expander(COLORREF face, COLORREF frame, COLORREF arrow, bool up, bool focused) {
  Picture p = Blank(13, 13, face);
  for (int i = 0; i < 13; ++i) Put(p, i, 0, frame), Put(p, i, 12, frame), Put(p, 0, i, frame), Put(p, 12, i, frame);
  for (int row = 0; row < 4; ++row) {
    const int y = up ? 8 - row : 4 + row;
    for (int x = 3 + row; x <= 9 - row; ++x) Put(p, x, y, arrow);
  }
  if (focused)
    for (int i = 2; i < 11; i += 2)
      Put(p, i, 2, frame), Put(p, i, 10, frame), Put(p, 2, i, frame), Put(p, 10, i, frame);
  return p;
}

// Five 51 × 47 state images with rounded corners in the key colour (the
// top-left pixel): focused, default, normal, pressed, disabled.
Picture Skin() {
  const int w = 51, h = 47;
  const COLORREF key = RGB(255, 0, 255);
  Picture p = Blank(w * 5, h, key);
  struct State {
    COLORREF border, top, bottom;
  } states[5] = {
      {RGB(60, 120, 200), RGB(252, 252, 252), RGB(214, 222, 235)},   // focused
      {RGB(0, 60, 116), RGB(252, 252, 252), RGB(214, 222, 235)},     // default
      {RGB(112, 112, 112), RGB(252, 252, 252), RGB(222, 222, 222)},  // normal
      {RGB(80, 80, 80), RGB(196, 196, 196), RGB(232, 232, 232)},     // pressed
      {RGB(180, 180, 180), RGB(240, 240, 240), RGB(240, 240, 240)},  // disabled
  };
  // Corner pixels cut away: row by row, how many from the edge.
  const int cut[4] = {3, 2, 1, 1};
  for (int s = 0; s < 5; ++s) {
    for (int y = 0; y < h; ++y) {
      const int fromEdge = std::min(y, h - 1 - y);
      const int inset = fromEdge < 4 ? cut[fromEdge] : 0;
      for (int x = inset; x < w - inset; ++x) {
        const bool edge = y == 0 || y == h - 1 || x == inset || x == w - 1 - inset;
        const int t = y * 255 / (h - 1);
        const COLORREF fill = RGB((GetRValue(states[s].top) * (255 - t) + GetRValue(states[s].bottom) * t) / 255,
                                  (GetGValue(states[s].top) * (255 - t) + GetGValue(states[s].bottom) * t) / 255,
                                  (GetBValue(states[s].top) * (255 - t) + GetBValue(states[s].bottom) * t) / 255);
        Put(p, s * w + x, y, edge ? states[s].border : fill);
      }
    }
  }
  return p;
}

bool Register() {
  DialogTemplate expand;
  expand.id = kExpandPanelTemplate;
  expand.style = WS_CHILD | DS_SETFONT;
  expand.cx = 302;
  expand.cy = 22;
  expand.items = {
      dlg::Control("More Settings", kExpanderButtonId, "Button", BS_OWNERDRAW | WS_VISIBLE | WS_TABSTOP, 3, 1, 11, 9),
      dlg::LText("Setting Text", kExpandTitleId, 17, 1, 277, 8, WS_VISIBLE),
      dlg::LText("Details", kExpandMarkerId, 4, 11, 287, 8),
  };
  RegisterDialogTemplate(expand);

  DialogTemplate container;
  container.id = kContainerPanelTemplate;
  container.style = WS_CHILD | DS_SETFONT;
  container.cx = 186;
  container.cy = 90;
  RegisterDialogTemplate(container);

  const COLORREF face = RGB(236, 236, 236), frame = RGB(96, 96, 96), arrow = RGB(0, 0, 0);
  RegisterBitmapResource(kExpanderUpBitmap, Expander(face, frame, arrow, false, false));
  RegisterBitmapResource(kExpanderDownBitmap, Expander(RGB(200, 200, 200), frame, arrow, false, false));
  RegisterBitmapResource(kExpanderFocusBitmap, Expander(face, frame, arrow, false, true));
  RegisterBitmapResource(kExpanderDisabledBitmap, Expander(face, RGB(170, 170, 170), RGB(170, 170, 170), false, false));
  RegisterBitmapResource(kExpanderCheckedBitmap, Expander(face, frame, arrow, true, false));
  RegisterBitmapResource(kSkinButtonBitmap, Skin());
  return true;
}

[[maybe_unused]] const bool sRegistered = Register();

}  // namespace

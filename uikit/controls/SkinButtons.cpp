/*
 * Gives windows a tooltip and draws skinned buttons from one bitmap shared by all of them.
 * Constructing a button counts a reference to the skin and destroying it releases one, while each
 * button keeps its own region, derived from the skin's corner pixels and its current size.
 * Painting first makes sure that region exists, clips to it, draws the state image in nine pieces
 * and puts the icon or caption on top; without a skin it falls back to the base class. The hover
 * variant repeats clicks by re-arming a short mouse-hover timer while the button is held.
 */
#include "uikit/controls/SkinButtons.h"

#include <vector>

#include "platform/win32/ticks.h"
#include "uikit/controls/KeyedBitmap.h"
#include "winkit/BitmapUtils.h"

// ---- CTooltipButton ----

void CWindowTooltip::Init(CWnd* owner) {
  if (mToolTip.GetSafeHwnd() != nullptr) return;
  mToolTip.Create(owner);
  mToolTip.Activate(FALSE);
  // Setting a maximum width also lets the tooltip control break long texts into several lines.
  mToolTip.SetMaxTipWidth(400);
}

void CWindowTooltip::SetText(CWnd* owner, const char* text) {
  if (text == nullptr) return;
  Init(owner);
  // The tool is added on the first call, with the client rectangle of that moment; later calls
  // replace its text.
  if (mToolTip.GetToolCount() == 0) {
    CRect client;
    owner->GetClientRect(&client);
    mToolTip.AddTool(owner, text, &client, 1);
  }
  mToolTip.UpdateTipText(text, owner, 1);
  mToolTip.Activate(TRUE);
}

void CWindowTooltip::Activate(bool activate) {
  if (mToolTip.GetSafeHwnd() != nullptr && mToolTip.GetToolCount() > 0) mToolTip.Activate(activate ? TRUE : FALSE);
}

void CWindowTooltip::Relay(CWnd* owner, MSG* msg) {
  // Creating the tooltip here means that it exists from the first relayed message on, though it
  // stays inactive until SetText.
  Init(owner);
  mToolTip.RelayEvent(msg);
}

// ---- CXpButton ----

CBitmap CXpButton::sButtonBitmap;
std::unique_ptr<CDC> CXpButton::sButtonDc;
// Counts Load calls less Unload calls, so the two must stay balanced; the constructor and
// destructor make one each.
int CXpButton::sReferenceCount = 0;
int CXpButton::sButtonBitmapWidth = 0;
int CXpButton::sButtonBitmapHeight = 0;

BEGIN_MESSAGE_MAP(CXpButton, CTooltipButton)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_CLOSE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CXpButton::CXpButton() { Load(); }

CXpButton::~CXpButton() {
  Unload();
  if (mDisabledIcon != nullptr) ::DestroyIcon(mDisabledIcon);
  mRegion.DeleteObject();
}

void CXpButton::Load() {
  // The count rises even if loading fails, so later buttons do not retry until it has dropped back
  // to 0.
  if (++sReferenceCount != 1) return;
  if (!sButtonBitmap.LoadBitmap(kSkinButtonBitmap)) return;
  BITMAP info{};
  sButtonBitmap.GetBitmap(&info);
  // The five state images lie side by side; this is the width of one.
  sButtonBitmapWidth = info.bmWidth / 5;
  sButtonBitmapHeight = info.bmHeight;
  if (!sButtonDc) {
    sButtonDc = std::make_unique<CDC>();
    sButtonDc->CreateCompatibleDC(nullptr);
  }
  sButtonDc->SelectObject(&sButtonBitmap);
}

void CXpButton::Unload() {
  UnloadRegion();
  if (--sReferenceCount != 0) return;
  // The context goes first, because GDI does not delete a bitmap that is still selected into one.
  sButtonDc.reset();
  sButtonBitmap.DeleteObject();
  sButtonBitmapWidth = sButtonBitmapHeight = 0;
}

unsigned long CXpButton::GetPixelSize(unsigned short bitsPerPixel) {
  // As the bitmap helpers count, and one byte for palette pixels.
  return bitsPerPixel == 8 ? 1 : UBitmapUtils::GetBytesPerPixel(bitsPerPixel);
}

// States can coincide, and the order of the tests ranks them: a button both pressed and focused
// gets image 3, a disabled one gets 4 whatever else is set.
int CXpButton::GetDrawIndex(bool selected, bool focused, bool disabled, bool isDefault) {
  if (disabled) return 4;
  if (selected) return 3;
  if (focused) return 0;
  if (isDefault) return 1;
  return 2;
}

bool CXpButton::LoadRegion() {
  if (sButtonBitmap.GetSafeHandle() == nullptr) return false;
  // An existing region is kept even if the size has changed; call UnloadRegion first to have it
  // rebuilt.
  if (mRegion.GetSafeHandle() != nullptr) return true;
  const CKeyedBitmap bits(sButtonBitmap, &GetPixelSize);
  CRect client;
  GetClientRect(&client);
  const int W = client.Width(), H = client.Height();
  const int sw = sButtonBitmapWidth, sh = sButtonBitmapHeight;
  mRegion.CreateRectRgn(0, 0, W, H);
  auto isKey = [&](int x, int y) { return bits.IsKey(x, y); };
  auto toggle = [&](int x, int y) { CKeyedBitmap::Toggle(mRegion, x, y); };
  // Starting from the full rectangle, each key-coloured pixel in the 4 by 4 corners of the first
  // image is toggled at the matching corner of the button. With a 51-pixel image and a 100-pixel
  // button, source column 47 maps to column 96.
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      if (isKey(x, y)) toggle(x, y);
      if (isKey(sw - 4 + x, y)) toggle(W - 4 + x, y);
      if (isKey(x, sh - 4 + y)) toggle(x, H - 4 + y);
      if (isKey(sw - 4 + x, sh - 4 + y)) toggle(W - 4 + x, H - 4 + y);
    }
  }
  if (GetSafeHwnd() != nullptr) {
    // The system takes ownership of a region passed to SetWindowRgn, so it gets a detached copy
    // and mRegion remains usable for clipping and hit tests. CopyRgn needs an existing region,
    // hence the empty one.
    CRgn copy;
    copy.CreateRectRgn(0, 0, 0, 0);
    copy.CopyRgn(&mRegion);
    SetWindowRgn(static_cast<HRGN>(copy.Detach()), TRUE);
    ModifyStyle(0, WS_CLIPCHILDREN | WS_CLIPSIBLINGS);
  }
  return true;
}

void CXpButton::UnloadRegion() {
  if (mRegion.GetSafeHandle() != nullptr) mRegion.DeleteObject();
}

bool CXpButton::IsInRegion(int x, int y) const {
  return mRegion.GetSafeHandle() != nullptr && mRegion.PtInRegion(x, y);
}

HICON CXpButton::SetIcon(HICON icon) {
  // Zero sizes make DrawInfo measure the new icon at the next drawing.
  mIconWidth = mIconHeight = 0;
  return CTooltipButton::SetIcon(icon);
}

bool CXpButton::DrawButton(CDC* dc, int index) {
  if (dc == nullptr || !sButtonDc || sButtonDc->GetSafeHdc() == nullptr) return false;
  CRect client;
  GetClientRect(&client);
  const int W = client.Width(), H = client.Height();
  // The state picks the horizontal offset: image 3 of a 51-pixel skin starts at 153. The 8
  // subtracted below is the two 4-pixel corners.
  const int sx = index * sButtonBitmapWidth, sw = sButtonBitmapWidth, sh = sButtonBitmapHeight;
  // Corners unscaled.
  dc->BitBlt(0, 0, 4, 4, sButtonDc.get(), sx, 0, SRCCOPY);
  dc->BitBlt(W - 4, 0, 4, 4, sButtonDc.get(), sx + sw - 4, 0, SRCCOPY);
  dc->BitBlt(0, H - 4, 4, 4, sButtonDc.get(), sx, sh - 4, SRCCOPY);
  dc->BitBlt(W - 4, H - 4, 4, 4, sButtonDc.get(), sx + sw - 4, sh - 4, SRCCOPY);
  // Edges and centre stretched.
  dc->StretchBlt(4, 0, W - 8, 4, sButtonDc.get(), sx + 4, 0, sw - 8, 4, SRCCOPY);
  dc->StretchBlt(4, H - 4, W - 8, 4, sButtonDc.get(), sx + 4, sh - 4, sw - 8, 4, SRCCOPY);
  dc->StretchBlt(0, 4, 4, H - 8, sButtonDc.get(), sx, 4, 4, sh - 8, SRCCOPY);
  dc->StretchBlt(W - 4, 4, 4, H - 8, sButtonDc.get(), sx + sw - 4, 4, 4, sh - 8, SRCCOPY);
  dc->StretchBlt(4, 4, W - 8, H - 8, sButtonDc.get(), sx + 4, 4, sw - 8, sh - 8, SRCCOPY);
  return true;
}

void CXpButton::DrawInfo(CDC* dc, bool selected, bool disabled) {
  if (dc == nullptr) return;
  CRect r;
  GetClientRect(&r);
  // The pressed rectangle has its centre one pixel further right and down. In a 100-pixel-wide
  // button a 32-pixel icon moves from x = 34 to 35.
  if (selected)
    r.DeflateRect(2, 2, 0, 0);
  else
    r.DeflateRect(1, 1, 1, 1);
  HICON icon = GetIcon();
  if (icon == nullptr) {
    CString caption;
    GetWindowText(caption);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(disabled ? RGB(128, 128, 128) : RGB(16, 16, 16));
    dc->DrawText(caption, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc->SetBkMode(OPAQUE);
    return;
  }
  BuildDisabledIcon();
  if (mIconWidth == 0 || mIconHeight == 0) {
    // The system icon size is the fallback if the icon cannot be queried or has no colour bitmap.
    mIconWidth = ::GetSystemMetrics(SM_CXICON);
    mIconHeight = ::GetSystemMetrics(SM_CYICON);
    ICONINFO parts{};
    if (::GetIconInfo(icon, &parts)) {
      BITMAP info{};
      if (parts.hbmColor != nullptr && CBitmap::FromHandle(parts.hbmColor)->GetBitmap(&info)) {
        mIconWidth = info.bmWidth;
        mIconHeight = info.bmHeight;
      }
      // GetIconInfo creates both bitmaps for the caller, who must delete them or leak them at each
      // measurement.
      if (parts.hbmColor != nullptr) ::DeleteObject(parts.hbmColor);
      if (parts.hbmMask != nullptr) ::DeleteObject(parts.hbmMask);
    }
  }
  const int x = (r.right + r.left - mIconWidth + 1) / 2;
  const int y = (r.bottom + r.top - mIconHeight + 1) / 2;
  dc->DrawIconEx(x, y, disabled && mDisabledIcon != nullptr ? mDisabledIcon : icon, mIconWidth, mIconHeight);
}

void CXpButton::BuildDisabledIcon() {
  HICON icon = GetIcon();
  if (icon == nullptr || mDisabledIcon != nullptr) return;
  ICONINFO parts{};
  if (!::GetIconInfo(icon, &parts)) return;
  // This changes the copy made by GetIconInfo, so the button's normal icon keeps its colours.
  // CreateIconIndirect copies the bitmaps in turn, which is why they can be deleted afterwards.
  UBitmapUtils::MakeMonochrome(parts.hbmColor);
  mDisabledIcon = ::CreateIconIndirect(&parts);
  if (parts.hbmColor != nullptr) ::DeleteObject(parts.hbmColor);
  if (parts.hbmMask != nullptr) ::DeleteObject(parts.hbmMask);
}

void CXpButton::DrawItem(LPDRAWITEMSTRUCT item) {
  if (item == nullptr) return;
  const int index = GetDrawIndex(item->itemState & ODS_SELECTED, item->itemState & ODS_FOCUS,
                                 item->itemState & ODS_DISABLED, item->itemState & ODS_DEFAULT);
  // Also builds the region for a button that reached its first painting without one; false means
  // there is no skin.
  if (!LoadRegion()) {
    CTooltipButton::DrawItem(item);
    return;
  }
  CDC* dc = CDC::FromHandle(item->hDC);
  dc->SelectClipRgn(&mRegion);
  DrawButton(dc, index);
  DrawInfo(dc, item->itemState & ODS_SELECTED, item->itemState & ODS_DISABLED);
  dc->SelectClipRgn(nullptr);
}

int CXpButton::OnCreate(LPCREATESTRUCT) {
  // The default handling runs first, and its -1 is passed on to abort the creation.
  const LRESULT r = Default();
  if (r == -1) return -1;
  LoadRegion();
  return static_cast<int>(r);
}

void CXpButton::OnSize(UINT, int, int) {
  Default();
  // The region depends on the client size, and LoadRegion would keep the old one if it were not
  // dropped here.
  UnloadRegion();
  LoadRegion();
}

void CXpButton::OnClose() {
  UnloadRegion();
  Default();
}

void CXpButton::OnDestroy() {
  UnloadRegion();
  Default();
}

// ---- CXpHoverButton ----

BEGIN_MESSAGE_MAP(CXpHoverButton, CXpButton)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_MESSAGE(WM_MOUSEHOVER, OnMouseHover)
END_MESSAGE_MAP()

CXpHoverButton::CXpHoverButton() : mTrack{sizeof(TRACKMOUSEEVENT), TME_HOVER, nullptr, 20} {}

void CXpHoverButton::OnLButtonDown(UINT, CPoint) {
  // The window does not exist yet when the constructor fills the structure, so the handle is set
  // at the press.
  mTrack.hwndTrack = GetSafeHwnd();
  if (!mPressed) {
    mPressed = true;
    mPressTime = GetTickCount();
    ::TrackMouseEvent(&mTrack);
  }
  Default();
}

void CXpHoverButton::OnLButtonUp(UINT, CPoint) {
  if (mPressed) {
    mPressed = false;
    mPressTime = 0;
  }
  Default();
}

void CXpHoverButton::OnMouseMove(UINT, CPoint) { Default(); }

LRESULT CXpHoverButton::OnMouseHover(WPARAM, LPARAM) {
  CWnd* parent = GetParent();
  // The unsigned difference stays right when the tick counter wraps. With the delay of 500, a
  // press at tick 1000 sends nothing at 1500 and its first repeat from 1501 on. mPressTime is not
  // advanced, so each later hover during the same press posts another click.
  if (parent != nullptr && mPressed && GetTickCount() - mPressTime > mRepeatDelay)
    parent->PostMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED), reinterpret_cast<LPARAM>(GetSafeHwnd()));
  // A hover request is used up by its message, so it is renewed as long as the button is held;
  // releasing the button ends the chain.
  if (mPressed) ::TrackMouseEvent(&mTrack);
  return 0;
}

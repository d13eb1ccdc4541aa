/*
 * Keeps a check state and a current icon in step with what two kinds of button show. The check box
 * flips its state on mouse release, and DrawItem asks ChooseBitmap which image fits that state.
 * The flasher listens to its own timer; each tick reaches Flash through ListenToMessage and swaps
 * the icon through SetCurrent.
 */
#include "uikit/controls/Buttons.h"

// ---- CBitmapCheckBox ----

BEGIN_MESSAGE_MAP(CBitmapCheckBox, CBitmapButton)
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

void CBitmapCheckBox::SetCheck(int check) {
  mCheck = check;
  if (GetSafeHwnd() != nullptr) Invalidate(FALSE);
}

int CBitmapCheckBox::LoadCheckedBitmap(const char* name) {
  // The old bitmap must go before the object can take a new handle. If the load then fails,
  // ChooseBitmap falls back to the normal bitmap.
  mCheckedBitmap.DeleteObject();
  return mCheckedBitmap.LoadBitmap(name);
}

int CBitmapCheckBox::LoadCheckedBitmap(UINT id) {
  mCheckedBitmap.DeleteObject();
  return mCheckedBitmap.LoadBitmap(id);
}

BOOL CBitmapCheckBox::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style |= BS_OWNERDRAW;
  return CBitmapButton::PreCreateWindow(cs);
}

void CBitmapCheckBox::OnLButtonUp(UINT, CPoint) {
  // Flipped before the default handling, which sends the click notification, so a click handler
  // calling GetCheck already reads the new value.
  mCheck = !mCheck;
  Default();
}

CBitmap* CBitmapCheckBox::ChooseBitmap(UINT state) {
  auto loaded = [](CBitmap& b) { return b.GetSafeHandle() != nullptr; };
  CBitmap* image = nullptr;
  if (mCheck != 0 && loaded(mCheckedBitmap))
    image = &mCheckedBitmap;
  else if (loaded(m_bitmap))
    image = &m_bitmap;
  // A pressed image replaces the one chosen above; the focus and disabled images are used only
  // when nothing was chosen.
  if ((state & ODS_SELECTED) && loaded(m_bitmapSel))
    image = &m_bitmapSel;
  else if (image == nullptr && (state & ODS_FOCUS) && loaded(m_bitmapFocus))
    image = &m_bitmapFocus;
  else if (image == nullptr && (state & ODS_DISABLED) && loaded(m_bitmapDisabled))
    image = &m_bitmapDisabled;
  return image;
}

void CBitmapCheckBox::DrawItem(LPDRAWITEMSTRUCT item) {
  if (item == nullptr) return;
  CBitmap* image = ChooseBitmap(item->itemState);
  if (image == nullptr) return;
  CDC* dc = CDC::FromHandle(item->hDC);
  CDC memory;
  if (!memory.CreateCompatibleDC(dc)) return;
  CBitmap* old = memory.SelectObject(image);
  BITMAP info{};
  image->GetBitmap(&info);
  const CRect r(item->rcItem);
  dc->BitBlt(r.left, r.top, info.bmWidth, info.bmHeight, &memory, 0, 0, SRCCOPY);
  // The bitmap must leave the memory DC before the DC is deleted, as it stays in use for later
  // paints.
  memory.SelectObject(old);
  memory.DeleteDC();
}

// ---- CIconButtonFlasher ----

CIconButtonFlasher::CIconButtonFlasher() { mTimer.AddListener(this); }

CIconButtonFlasher::CIconButtonFlasher(const CIconButtonFlasher& other)
    : CListener(other), mButton(other.mButton), mFirst(other.mFirst), mSecond(other.mSecond), mCurrent(other.mCurrent) {
  // The timer itself is not copied: the copy listens to its own, and must be activated separately.
  mTimer.AddListener(this);
}

CIconButtonFlasher& CIconButtonFlasher::operator=(const CIconButtonFlasher& other) {
  if (this != &other) {
    mButton = other.mButton;
    mFirst = other.mFirst;
    mSecond = other.mSecond;
    mCurrent = other.mCurrent;
  }
  return *this;
}

CIconButtonFlasher::~CIconButtonFlasher() {
  // Stopped before the listener is removed, so that no tick is under way for an object being
  // destroyed.
  mTimer.Deactivate();
  mTimer.RemoveListener(this);
}

void CIconButtonFlasher::SetButton(CButton* button) {
  mButton = button;
  if (mButton != nullptr && mFirst != nullptr && mButton->GetSafeHwnd() != nullptr) mButton->SetIcon(mFirst);
}

void CIconButtonFlasher::SetIcons(UINT firstId, UINT secondId) {
  SetIcons(LoadIconResource(firstId), LoadIconResource(secondId));
}

void CIconButtonFlasher::SetIcons(HICON first, HICON second) {
  mFirst = first;
  mSecond = second;
  SetCurrent(mFirst);
}

void CIconButtonFlasher::SetCurrent(HICON icon) {
  if (mButton != nullptr && mButton->GetSafeHwnd() != nullptr) mButton->SetIcon(icon);
  // Recorded even without a button window, so Flash keeps alternating.
  mCurrent = icon;
}

void CIconButtonFlasher::Flash() { SetCurrent(mCurrent == mFirst ? mSecond : mFirst); }

void CIconButtonFlasher::Activate(bool on) {
  if (on) {
    mTimer.Activate(500);
  } else {
    mTimer.Deactivate();
    // Flashing may stop on either icon; this returns the button to its resting one.
    SetCurrent(mFirst);
  }
}

bool CIconButtonFlasher::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kTimerTickMessage) {
    Flash();
    return true;
  }
  return CListener::ListenToMessage(message, p, q);
}

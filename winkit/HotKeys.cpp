/*
 * Ties each hot key registration to an owned entry and draws the dragged rectangle on the screen.
 * An identifier given to Process is looked up among the entries, and the flag found is broadcast.
 * Drag and Move share one cycle: undraw at the old points, store the new ones, draw again. Draw
 * and Undraw are virtual, so the same cycle serves both the inverted frame and the painted one.
 */
#include "winkit/HotKeys.h"

#include <algorithm>

#include "platform/mfc/Screen.h"

namespace {

// Owns one registration: the destructor unregisters it, and copying is forbidden because a copy
// would unregister the same key a second time.
class CHotKeyEntry {
 public:
  CHotKeyEntry(HWND window, uint16_t id, unsigned long flag) : mWindow(window), mId(id), mFlag(flag) {}
  virtual ~CHotKeyEntry() {
    if (mRegistered) UnregisterHotKey(mWindow, mId);
  }
  CHotKeyEntry(const CHotKeyEntry&) = delete;
  CHotKeyEntry& operator=(const CHotKeyEntry&) = delete;

  bool Register(UINT modifiers, UINT key) {
    // Identifier 0 means no atom was made, so the system is not asked. The result is kept because
    // the destructor may only unregister what was registered.
    mRegistered = mId != 0 && RegisterHotKey(mWindow, mId, modifiers, key) != FALSE;
    return mRegistered;
  }
  uint16_t GetId() const { return mId; }
  unsigned long GetFlag() const { return mFlag; }

 private:
  HWND mWindow;
  uint16_t mId;
  unsigned long mFlag;
  bool mRegistered = false;
};

}  // namespace

CHotKeyListener::~CHotKeyListener() { Reset(); }

bool CHotKeyListener::Add(unsigned long flag, bool control, bool alt, bool shift, uint8_t virtualKey) {
  // An integer atom equals its number, so flag 0x10005 gets identifier 5. Low bits of 0, or from
  // 0xC000 up, give 0, which Register refuses.
  const ATOM id = GlobalAddAtom(MAKEINTRESOURCE(flag & 0xFFFF));
  UINT modifiers = (control ? MOD_CONTROL : 0) | (alt ? MOD_ALT : 0) | (shift ? MOD_SHIFT : 0);
  auto* entry = new CHotKeyEntry(mWindow, id, flag);
  if (!entry->Register(modifiers, virtualKey)) {
    delete entry;
    return false;
  }
  mHotKeys.Add(entry);
  return true;
}

// Compares identifiers but returns the whole flag, including the bits above the low 16 that the
// identifier lost.
unsigned long CHotKeyListener::GetFlagById(int id) const {
  for (int i = 0; i < mHotKeys.GetItemCount(); ++i) {
    auto* entry = static_cast<CHotKeyEntry*>(mHotKeys.GetAt(i));
    if (entry->GetId() == id) return entry->GetFlag();
  }
  return 0;
}

void CHotKeyListener::Process(int id) {
  unsigned long flag = GetFlagById(id);
  if (flag != 0) Broadcast(kHotKeyMessage, reinterpret_cast<const void*>(static_cast<uintptr_t>(flag)), nullptr);
}

void CHotKeyListener::Reset() {
  while (mHotKeys.GetItemCount() > 0) {
    int last = mHotKeys.GetItemCount() - 1;
    delete static_cast<CHotKeyEntry*>(mHotKeys.GetAt(last));
    mHotKeys.RemoveAt(last);
  }
}

// ---------------------------------------------------------------------------
// CDragIndicator

CDragIndicator::CDragIndicator(CWnd* window) : mWindow(window) {}

CDragIndicator::~CDragIndicator() = default;

void CDragIndicator::Drag(int16_t x, int16_t y) {
  if (!mStarted) {
    mStartX = x;
    mStartY = y;
    mEndX = x;
    mEndY = y;
    mStarted = true;
    return;
  }
  // The old frame must go before the end point changes, since Undraw computes its rectangle from
  // the current points.
  Undraw();
  mEndX = x;
  mEndY = y;
  Draw();
}

void CDragIndicator::Move(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  Undraw();
  mStartX = x1;
  mStartY = y1;
  mEndX = x2;
  mEndY = y2;
  mStarted = true;
  Draw();
}

bool CDragIndicator::GetDrawRect(RECT& rect) const {
  if (!mStarted) return false;
  // Sorts the coordinates, as the user may drag in any direction: from (300, 200) to (100, 250)
  // gives left 100, right 300, top 200, bottom 250.
  rect.left = std::min(mStartX, mEndX);
  rect.right = std::max(mStartX, mEndX);
  rect.top = std::min(mStartY, mEndY);
  rect.bottom = std::max(mStartY, mEndY);
  return true;
}

void CDragIndicator::Draw() {
  RECT rect;
  if (mStarted && !mDrawn && GetDrawRect(rect) && mfc::InvertFrame(rect)) mDrawn = true;
}

void CDragIndicator::Undraw() {
  RECT rect;
  // Inverting the same frame a second time restores the pixels, so this must run only while it is
  // drawn.
  if (mDrawn && GetDrawRect(rect) && mfc::InvertFrame(rect)) mDrawn = false;
}

// ---------------------------------------------------------------------------
// CObviousDragIndicator

CObviousDragIndicator::CObviousDragIndicator(CWnd* window) : CDragIndicator(window) {
  mSnapshot.SetColor(kColorRgb32);
  mSnapshot.SetNegativeHeight(true);  // top line first, as the screen is put back
  mHasSnapshot = mSnapshot.Capture() && mSnapshot.GetBuffer() != nullptr;
}

void CObviousDragIndicator::Draw() {
  if (!mHasSnapshot) {
    CDragIndicator::Draw();
    return;
  }
  RECT r;
  if (!mStarted || mDrawn || !GetDrawRect(r)) return;
  const LONG w = r.right - r.left, h = r.bottom - r.top;
  if (w < 7 || h < 7) {
    mfc::FillScreenRect(r, kColour);
  } else {
    // A frame two pixels wide and a 6 x 6 square in each corner.
    const RECT parts[] = {
        {r.left, r.top, r.right, r.top + 2},          {r.left, r.bottom - 2, r.right, r.bottom},
        {r.left, r.top, r.left + 2, r.bottom},        {r.right - 2, r.top, r.right, r.bottom},
        {r.left, r.top, r.left + 6, r.top + 6},       {r.right - 6, r.top, r.right, r.top + 6},
        {r.left, r.bottom - 6, r.left + 6, r.bottom}, {r.right - 6, r.bottom - 6, r.right, r.bottom},
    };
    for (const RECT& part : parts) mfc::FillScreenRect(part, kColour);
  }
  mDrawn = true;
}

void CObviousDragIndicator::Undraw() {
  if (!mHasSnapshot) {
    CDragIndicator::Undraw();
    return;
  }
  // Puts back the whole snapshot from the top left corner, not just the frame, so anything that
  // changed on the screen since the capture is overwritten too.
  Picture screen;
  screen.width = mSnapshot.GetBitmapWidth();
  screen.height = mSnapshot.GetBitmapHeight();
  const unsigned char* pixels = mSnapshot.GetBuffer();
  screen.bgra.assign(pixels, pixels + static_cast<size_t>(screen.width) * screen.height * 4);
  mfc::PutScreenPicture(screen, 0, 0);
  mDrawn = false;
}

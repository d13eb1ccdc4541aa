/*
 * Computes where a child window belongs after its parent is resized, and keeps one drawing lock
 * across nested guards. A locator has to record its window through SetWindow before Move can
 * calculate from that record. The guards share a file-wide depth count and the pointer to the
 * locked window.
 */
#include "uikit/app/WindowLocator.h"

#include "platform/mfc/Windows.h"
#include "uikit/app/WindowsUtils.h"

namespace {

// share × size >> 8 as a signed 32-bit value (rounding towards minus infinity).
int Part(int size, unsigned short share) { return (size * static_cast<int>(share)) >> 8; }

}  // namespace

void CWindowLocation::SetLocation(unsigned short left, unsigned short top, unsigned short right,
                                  unsigned short bottom) {
  mLeft = left;
  mTop = top;
  mRight = right;
  mBottom = bottom;
}

void CWindowLocation::Record(const CRect& parentClient, const CRect& windowInParent) {
  mParentRect = parentClient;
  mWindowRect = windowInParent;
}

CRect CWindowLocation::Locate(int width, int height) const {
  const int w0 = mParentRect.Width(), h0 = mParentRect.Height();
  // Starting from the record keeps rounding errors from adding up over many resizes, and the
  // recorded size gives back the recorded rectangle exactly. For a parent grown from 400 to 500,
  // an edge at 390 moves to 490 with share 256, and to 440 with share 128 (250 - 200 + 390).
  return CRect(Part(width, mLeft) - Part(w0, mLeft) + mWindowRect.left,
               Part(height, mTop) - Part(h0, mTop) + mWindowRect.top,
               Part(width, mRight) - Part(w0, mRight) + mWindowRect.right,
               Part(height, mBottom) - Part(h0, mBottom) + mWindowRect.bottom);
}

void CWindowLocator::SetWindow(CWnd* window) {
  mWindow = window;
  if (window == nullptr) return;
  CRect inParent, parentClient;
  UWindowsUtils::GetInParentRect(window, inParent);
  if (CWnd* parent = window->GetParent()) parent->GetClientRect(&parentClient);
  Record(parentClient, inParent);
}

void CWindowLocator::Move() {
  if (mWindow == nullptr || mWindow->GetSafeHwnd() == nullptr) return;
  CWnd* parent = mWindow->GetParent();
  if (parent == nullptr) return;
  CRect client;
  parent->GetClientRect(&client);
  CRect rect = Locate(client.Width(), client.Height());
  MoveWindow(rect);
}

void CWindowLocator::MoveWindow(CRect& rect) {
  if (mWindow == nullptr) return;
  mWindow->MoveWindow(&rect, TRUE);
}

namespace {

StWindowUpdate::Depth sDepth;
CWnd* sLockedWindow = nullptr;

}  // namespace

StWindowUpdate::StWindowUpdate(CWnd* window) : mWindow(window) {
  if (mWindow == nullptr) mWindow = AfxGetMainWnd();
  // A guard without a usable window drops its pointer, so its destructor skips Leave and the count
  // stays balanced.
  if (mWindow != nullptr && mWindow->GetSafeHwnd() == nullptr) mWindow = nullptr;
  if (mWindow != nullptr && sDepth.Enter()) {
    sLockedWindow = mWindow;
    mWindow->LockWindowUpdate();
  }
}

StWindowUpdate::StWindowUpdate(const StWindowUpdate& other) : mWindow(other.mWindow) {
  if (mWindow != nullptr) sDepth.Enter();
}

StWindowUpdate::~StWindowUpdate() {
  if (mWindow == nullptr || !sDepth.Leave()) return;
  // The window to unlock is the one the first guard locked, which may differ from this guard's
  // own. With guards on A and then B, the count goes 1, 2, 1, 0, and A is unlocked at 0.
  CWnd* locked = sLockedWindow;
  sLockedWindow = nullptr;
  if (locked != nullptr) locked->UnlockWindowUpdate();
}

CWnd* StWindowUpdate::GetLockedWindow() { return sLockedWindow; }

// Keeping child windows in place when their parent is resized, and locking a
// window's drawing while a group of changes is made.
//
// A locator records one child's rectangle and its parent's client size when
// the window is set; every Move starts from that record and moves each edge by
// a share of the parent's growth, in 1/256: 0 keeps the edge at its distance
// from the parent's left or top side, 256 at its distance from the right or
// bottom side.
//
// The platform has one update lock for all windows. StWindowUpdate guards may
// nest (an arranging panel manager inside a dialog that is being laid out):
// the first guard takes the lock and only the last one to end gives it back,
// so an inner guard never unlocks drawing under an outer one.
#pragma once

#include "platform/mfc/Geometry.h"

class CWnd;

// The arithmetic of a locator: the record and the four shares.
class CWindowLocation {
 public:
  void SetLeft(unsigned short share) { mLeft = share; }
  void SetRight(unsigned short share) { mRight = share; }
  void SetTop(unsigned short share) { mTop = share; }
  void SetBottom(unsigned short share) { mBottom = share; }
  void SetLocation(unsigned short left, unsigned short top, unsigned short right, unsigned short bottom);

  // What SetWindow records: the parent's client rectangle and the window's
  // rectangle in the parent's client coordinates.
  void Record(const CRect& parentClient, const CRect& windowInParent);
  // The rectangle for a parent client area of width × height.
  CRect Locate(int width, int height) const;

 protected:
  CRect mParentRect;
  CRect mWindowRect;
  unsigned short mLeft = 0;
  unsigned short mRight = 100;
  unsigned short mTop = 0;
  unsigned short mBottom = 100;
};

class CWindowLocator : public CWindowLocation {
 public:
  CWindowLocator() = default;
  CWindowLocator(const CWindowLocator&) = default;
  CWindowLocator& operator=(const CWindowLocator&) = default;
  virtual ~CWindowLocator() = default;

  // Records the window's rectangle in its parent and the parent's client
  // rectangle (when the window is not null).
  void SetWindow(CWnd* window);
  CWnd* GetWindow() const { return mWindow; }

  // Moves the window for the parent's current client size; nothing without a
  // window, a window handle or a parent.
  virtual void Move();
  // Moves the window to the rectangle and repaints it.
  virtual void MoveWindow(CRect& rect);

 protected:
  CWnd* mWindow = nullptr;
};

class StWindowUpdate {
 public:
  // A null window means the main window of the current thread.
  explicit StWindowUpdate(CWnd* window);
  // The copy holds the lock as well; it does not lock again.
  StWindowUpdate(const StWindowUpdate& other);
  StWindowUpdate& operator=(const StWindowUpdate&) = delete;
  virtual ~StWindowUpdate();

  // The window whose drawing is locked, null when no guard holds the lock.
  static CWnd* GetLockedWindow();

  // The counting behind the guards, apart from any window: Enter tells the
  // first holder to lock, Leave tells the last one to unlock.
  class Depth {
   public:
    bool Enter() { return mCount++ == 0; }
    bool Leave() { return mCount > 0 && --mCount == 0; }
    int Count() const { return mCount; }

   private:
    int mCount = 0;
  };

 private:
  CWnd* mWindow = nullptr;
};

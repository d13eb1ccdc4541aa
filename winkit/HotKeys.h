// System-wide hot keys turned into broadcasts, and the rectangle a user drags
// out on the screen to choose an area to capture.
//
// Hot keys and drawing on the screen go through the platform's display layer
// (X11); where it has none, hot keys are refused and nothing is drawn.
#pragma once

#include <memory>

#include "corekit/persist/Broadcaster.h"
#include "corekit/persist/PointerList.h"
#include "winkit/ScreenCapture.h"

enum : LONG { kHotKeyMessage = 43334953 };

// Registers hot keys for a window; the window hands each WM_HOTKEY it gets to
// Process, which broadcasts the hot key's flag (first value) to the listeners.
class CHotKeyListener : public CBroadcaster {
 public:
  CHotKeyListener() = default;
  ~CHotKeyListener() override;
  CHotKeyListener(const CHotKeyListener&) = delete;
  CHotKeyListener& operator=(const CHotKeyListener&) = delete;

  // The window of the hot keys added from now on.
  void SetWindow(HWND window) { mWindow = window; }
  // Registers the key with its modifiers under the identifier made from the
  // flag's low 16 bits. False, and nothing kept, when the system refuses it
  // (another program holds the combination, or the flag gives no identifier).
  bool Add(unsigned long flag, bool control, bool alt, bool shift, uint8_t virtualKey);
  // The flag of the first hot key with that identifier; 0 when none.
  unsigned long GetFlagById(int id) const;
  void Process(int id);
  // Unregisters every hot key.
  void Reset();
  int GetCount() const { return mHotKeys.GetItemCount(); }

 private:
  HWND mWindow = nullptr;
  CPointerList mHotKeys;  // owned entries
};

// A dotted rectangle drawn on the screen between a start and an end point.
class CDragIndicator {
 public:
  explicit CDragIndicator(CWnd* window);
  virtual ~CDragIndicator();
  CDragIndicator(const CDragIndicator&) = delete;
  CDragIndicator& operator=(const CDragIndicator&) = delete;

  // The first call sets the start point; each later one redraws to (x, y).
  void Drag(int16_t x, int16_t y);
  void Move(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
  // False before a start point is set.
  bool GetDrawRect(RECT& rect) const;
  virtual void Draw();
  virtual void Undraw();
  bool IsDrawn() const { return mDrawn; }

 protected:
  CWnd* mWindow;
  int16_t mStartX = 0, mStartY = 0, mEndX = 0, mEndY = 0;
  bool mStarted = false;
  bool mDrawn = false;
};

// The same rectangle as a thick green frame over a snapshot of the screen,
// which puts the screen back when the rectangle moves.
class CObviousDragIndicator : public CDragIndicator {
 public:
  // Takes the snapshot now: the screen must show what the user picks from.
  explicit CObviousDragIndicator(CWnd* window);

  void Draw() override;
  void Undraw() override;
  bool HasSnapshot() const { return mHasSnapshot; }
  static constexpr COLORREF kColour = RGB(0, 196, 0);

 private:
  CScreenCapture mSnapshot;
  bool mHasSnapshot = false;
};

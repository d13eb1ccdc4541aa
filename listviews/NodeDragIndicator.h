// The feedback of a node drag in a node window: the node that accepts a drag
// returns one of these from its StartDragging, the window hands it the mouse
// positions, and it converts between window pixels and node coordinates and
// draws and erases its own feedback. Draw of a subclass draws so that a
// second call erases (inverting): erasing is drawing again.
#pragma once

#include "platform/mfc/Windows.h"
#include "uikit/app/DrawingUtils.h"

class CNodeDragIndicator {
 public:
  // 0: no drag; subclasses set their own kinds when they accept one.
  enum DragT : int { kNoDrag = 0 };

  CNodeDragIndicator(CWnd* window, double xScale, double yScale, int xOrigin, int yOrigin);
  CNodeDragIndicator(const CNodeDragIndicator&) = default;
  CNodeDragIndicator& operator=(const CNodeDragIndicator&) = default;
  virtual ~CNodeDragIndicator();

  virtual bool StartDragSelf(RealPoint& point);
  // False while there is no drag; else erases the feedback.
  virtual bool EndDrag(RealPoint& point);
  virtual void ProcessSelf(RealPoint& point);
  virtual void Draw(CDC* dc);

  // Pixels to node coordinates and back (rounded to the nearest pixel).
  RealPoint TranslatePoint(const POINT& point) const;
  POINT TranslatePoint(const RealPoint& point) const;
  bool StartDrag(POINT& point);
  bool EndDrag(POINT& point);
  void Process(POINT& point);
  // Moves the feedback to the point; nothing while there is no drag.
  void Process(RealPoint& point);
  // Draws (true) or erases (false) the feedback, once.
  void Refresh(bool show);
  // At most 4 apart in x and in y.
  static bool CloseTo(const POINT& a, const POINT& b);
  static bool CloseTo(const RealPoint& a, const RealPoint& b);
  int GetDragType() const { return mDragType; }
  const RealPoint& GetCurrentPoint() const { return mCurrentPoint; }
  bool IsShown() const { return mShown; }

 protected:
  CWnd* mWindow;
  RealPoint mCurrentPoint;
  int mDragType = kNoDrag;
  bool mShown = false;
  double mXScale;
  double mYScale;
  int mXOrigin;
  int mYOrigin;
};

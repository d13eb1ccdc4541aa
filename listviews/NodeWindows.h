// Node windows draw the children of a persistent object as nodes in a scaled
// coordinate space and let the user drag them; the timeline is a node window
// with a time axis: a bar with a draggable thumb at the current time, a label
// with that time, and one duration node per child (a CDuration) drawn as a
// span on the bar.
//
// Node coordinates become pixels as x * x scale + x origin (and likewise y).
// A node that accepts a drag returns a CNodeDragIndicator from StartDragging;
// the window feeds it the mouse until the button is released and then
// deletes it.
//
// The timeline's top display broadcasts 8830042 when its time was set and
// 8830043 when the user dragged the thumb to a new time (both values null);
// the thumb broadcasts 6683232, 6683233 and 6683234 for the left button
// pressed, the mouse moved with only that button down, and the release.
// Redraws invalidate without erasing; a time change redraws only when the
// time's text (hundredths) changes. User-interface thread only.
#pragma once

#include "corekit/persist/ObjectDisplay.h"
#include "datakit/PersistTime.h"
#include "listviews/NodeDragIndicator.h"
#include "platform/mfc/Windows.h"
#include "uikit/app/WindowLocator.h"
#include "uikit/controls/Skins.h"

enum : LONG {
  kTimelineTimeSetMessage = 8830042,
  kTimelineTimeDraggedMessage = 8830043,
  kThumbPressedMessage = 6683232,
  kThumbDraggedMessage = 6683233,
  kThumbReleasedMessage = 6683234,
};

class CObjectNode : public CObjectDisplay {
 public:
  explicit CObjectNode(CObjectDisplay* parent = nullptr);
  CObjectNode(const CObjectNode& other) = default;
  ~CObjectNode() override;

  // Itself, then its own children (which are nodes as well).
  virtual void Draw(CDC* dc, double xScale, double yScale, int xOrigin, int yOrigin);
  virtual void DrawSelf(CDC* dc, double xScale, double yScale, int xOrigin, int yOrigin);
  // An indicator when the node takes a drag at the point, else null.
  virtual CNodeDragIndicator* StartDragging(CPoint& point, double xScale, double yScale, int xOrigin, int yOrigin);
  virtual void StopDragging(CNodeDragIndicator* indicator, CPoint& point, double xScale, double yScale, int xOrigin,
                            int yOrigin);
  virtual void ProcessDragging(CNodeDragIndicator* indicator, CPoint& point, double xScale, double yScale, int xOrigin,
                               int yOrigin);
  virtual void DragAction(CNodeDragIndicator* indicator, double xScale, double yScale, int xOrigin, int yOrigin);
  // Asks the top display to redraw.
  void Redraw() override;
  CObjectDisplay* CreateChildDisplay(CPersistObject* object) override;
};

// A node whose object is a CDuration, drawn from its start to its end pixel.
class CDurationNode : public CObjectNode {
 public:
  explicit CDurationNode(CObjectDisplay* parent = nullptr);
  CDurationNode(const CDurationNode& other) = default;
  ~CDurationNode() override;

  virtual void DrawDuration(CDC* dc, short startPixel, short endPixel, int xOrigin, int yOrigin);
  // Nothing for a span whose ends fall on the same pixel.
  void DrawSelf(CDC* dc, double xScale, double yScale, int xOrigin, int yOrigin) override;
  // Start and end changes redraw the node.
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  CDuration* GetDuration() const;
};

class CObjectNodeWindow : public CWnd, public CTopObjectDisplay {
 public:
  CObjectNodeWindow();
  ~CObjectNodeWindow() override;

  virtual void Draw(CDC* dc);
  virtual void DrawBackground(CDC* dc);
  virtual void DrawDisplays(CDC* dc);
  virtual void DrawDisplay(CDC* dc, CObjectDisplay* display, double xScale, double yScale, int xOrigin, int yOrigin);
  virtual double GetXScale() { return mXScale; }
  virtual double GetYScale() { return mYScale; }
  virtual int GetXOrigin() { return mXOrigin; }
  virtual int GetYOrigin() { return mYOrigin; }
  // The first node that takes a drag at the point, or null.
  virtual CObjectNode* DragDisplay(CPoint& point, double xScale, double yScale, int xOrigin, int yOrigin);
  virtual bool StartDragging(CObjectNode* node, CPoint& point, double xScale, double yScale, int xOrigin, int yOrigin);
  virtual bool StopDragging(CObjectNode* node, CPoint& point, double xScale, double yScale, int xOrigin, int yOrigin);
  virtual bool ProcessDragging(CObjectNode* node, CPoint& point, double xScale, double yScale, int xOrigin,
                               int yOrigin);

  // A node's handle is the node itself.
  DisplayHandle CreateChildDisplayHandle(CObjectDisplay* child, CPersistObject* object, int index) override;
  DisplayHandle GetChildDisplayHandle(CObjectDisplay* child) override;
  void DisposeChildDisplayHandle(CObjectDisplay* child) override;
  void RemoveChildDisplay(CObjectDisplay* child) override;
  CObjectDisplay* CreateChild(CPersistObject* object, int index) override;
  CObjectDisplay* CreateChildDisplay(CPersistObject* object) override;
  void Redraw() override;

  CObjectNode* GetDraggedNode() const { return mDraggedNode; }

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnDestroy();

  CObjectNode* mDraggedNode = nullptr;
  CNodeDragIndicator* mDragIndicator = nullptr;
  double mXScale = 1.0;
  double mYScale = 1.0;
  int mXOrigin = 0;
  int mYOrigin = 0;

  DECLARE_MESSAGE_MAP()
};

// The thumb: a small skinned window shaped as its bitmap that announces the
// left button's press, moves and release.
class CTimelineThumb : public CWnd, public CSkinObject, public CBroadcaster {
 public:
  CTimelineThumb();
  ~CTimelineThumb() override;

  // The window takes the skin's shape.
  void LoadImageA(CBitmap* bitmap) override;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnPaint();

  DECLARE_MESSAGE_MAP()
};

class CTimelineWindow : public CObjectNodeWindow {
 public:
  static constexpr UINT kTimeLabelId = 1001;

  CTimelineWindow();
  ~CTimelineWindow() override;

  // Builds the thumb and the label (on creation) and removes them.
  virtual void Initialize();
  virtual void Deinitialize();
  // Sets the validated time when it differs from the current one.
  virtual void SetTime(double time, bool byUser);
  virtual void SetTimeSelf(double time, bool byUser);
  virtual double ValidateTime(double time);
  // Puts the thumb and the label where the time says.
  virtual void ReflectTime();
  // The time the thumb's position gives, set and announced as dragged.
  virtual void DragTime();
  virtual CString GetTimeText();
  virtual double GetPixelPerSecond();
  virtual void DrawTime(CDC* dc);

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  void DisplayChanged(CObjectDisplay* display) override;
  CObjectDisplay* CreateChildDisplay(CPersistObject* object) override;
  void Draw(CDC* dc) override;
  void DrawBackground(CDC* dc) override;

  double GetTime() const { return mTime; }
  using CObjectNodeWindow::StartDragging;
  using CObjectNodeWindow::StopDragging;
  // The thumb's drag, from its messages.
  void StartDragging();
  void Dragging();
  void StopDragging();
  // Moves the thumb's centre to the point (screen coordinates), kept on the
  // bar, and takes the time it gives.
  void DragThumb(CPoint& point);
  bool IsDragging() const { return mDragging; }
  CTimelineThumb& GetThumb() { return mThumb; }
  CStatic& GetTimeLabel() { return mTimeLabel; }
  void SetThumbBitmap(UINT id) { mThumbBitmap = id; }
  void SetOrigins(int x, int y) { mXOrigin = x, mYOrigin = y; }
  WORD GetBarHeight() const { return mBarHeight; }
  // The least height that shows the row and a line of the time text under
  // it, the label ending a pixel above the bottom edge.
  int GetLeastHeight() const;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT kind);

  CWindowLocator mLabelLocator;
  CTimelineThumb mThumb;
  CStatic mTimeLabel;
  UINT mThumbBitmap = 0;
  bool mDragging = false;
  WORD mBarHeight = 14;
  double mTime = 0.0;

  DECLARE_MESSAGE_MAP()
};

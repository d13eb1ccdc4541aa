// A locator for a video preview inside a resizable dialog: the anchored
// rectangle is narrowed or lowered to the output shape of an aspect-ratio
// record and centred in it, and the window is placed again whenever that
// shape changes.
#pragma once

#include "corekit/persist/Broadcaster.h"
#include "uikit/app/WindowLocator.h"

class CAspectRatioInfo2;

class CVideoWindowLocator : public CWindowLocator, public CListener {
 public:
  CVideoWindowLocator() = default;
  // The copy holds the same anchors, window and record, and listens to the
  // record itself.
  CVideoWindowLocator(const CVideoWindowLocator& other);
  CVideoWindowLocator& operator=(const CVideoWindowLocator& other);
  ~CVideoWindowLocator() override;

  // Listens to the record (not owned) and places the window again at once;
  // nothing when it is the record already held.
  void SetAspectRatio(CAspectRatioInfo2* aspectRatio);
  CAspectRatioInfo2* GetAspectRatio() const { return mAspectRatio; }

  // Fits the rectangle to the record's output ratio (pillar box when it is
  // too wide, letter box otherwise), then moves the window there. Without a
  // record, or with a ratio that gives no shape (0 or less), the rectangle
  // is taken as it is.
  void MoveWindow(CRect& rect) override;
  // The rectangle fitted to the ratio, as MoveWindow places it.
  static CRect Fit(const CRect& rect, double ratio);

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;

 private:
  // Moves the listening to another record without placing the window.
  void Attach(CAspectRatioInfo2* aspectRatio);

  CAspectRatioInfo2* mAspectRatio = nullptr;  // listened to, not owned
};

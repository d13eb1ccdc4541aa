// Persistent objects dragged between windows.
//
// A drag carries no address: the dragged object is entered in a table of this
// process for as long as the drag runs, and the data under the clipboard
// format "Persist Object" is that entry's id with this process's id. A target
// finds the object again only for a drag of this same process whose entry is
// still there; an object destroyed meanwhile leaves the table at once.
//
// The drop target of the object views asks its window which object lies under
// the cursor (WM_USER + 101 with an SPersistObjectHit) and shows the cursor of
// what a drop will do: these views take no drop, so the cursor says so and a
// drop changes nothing.
#pragma once

#include <cstdint>

#include "platform/mfc/Windows.h"

class CPersistObject;

// The hit-test request of a drop target to its window: wParam 0, lParam the
// record; the window sets the object under (x, y) (client coordinates) and
// answers 0.
constexpr UINT kPersistObjectHitTestMessage = WM_USER + 101;
struct SPersistObjectHit {
  CPersistObject* object = nullptr;
  LONG x = 0;
  LONG y = 0;
};

// What the drag data holds.
struct SPersistObjectDragData {
  uint32_t processId;
  uint32_t objectId;
};

class UPersistObjectDrag {
 public:
  // Enters the object for a drag; the data to carry under the format.
  static SPersistObjectDragData Enter(CPersistObject* object);
  // Takes the entry out (the drag ended).
  static void Leave(const SPersistObjectDragData& data);
  // The object of a drag of this process, or null.
  static CPersistObject* Find(const SPersistObjectDragData& data);
  static CPersistObject* Find(const COleDataObject* data);
  // A drag source holding the object's entry (the caller runs the drag and
  // then calls Leave).
  static SPersistObjectDragData Cache(COleDataSource& source, CPersistObject* object);
  static int GetEntryCount();
};

class CPersistObjectDropTarget : public COleDropTarget {
 public:
  CPersistObjectDropTarget();
  ~CPersistObjectDropTarget() override;

  DROPEFFECT OnDragOver(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point) override;
  BOOL OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT effect, CPoint point) override;

  // Registers "Persist Object"; runs when the library is loaded.
  static bool Initialize();
  static CLIPFORMAT sPersistObjectFormat;
  static bool sInitialized;

 protected:
  // The object under the point, as the window answers.
  static CPersistObject* HitTest(CWnd* window, CPoint point);
  // What a drop of `dragged` on `target` would do: none here, these views
  // take no drop. A target that takes drops answers its effect here and
  // handles it in OnDrop.
  virtual DROPEFFECT GetDropEffect(CPersistObject* target, CPersistObject* dragged, DWORD keyState);
};

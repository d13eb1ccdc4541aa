// Displays mirror a persistent object and the persistent list of its children
// as a tree, one display per object, each naming the control item that shows
// it by a display handle. They follow the list's additions and removals, keep
// the selection and report its changes. Views derive from them.
#pragma once

#include "corekit/persist/Broadcaster.h"

class CPersistObject;
class CPersistList;

// Broadcast by a display when one of its children was selected or deselected:
// p = the child display, q = a bool* saying whether it is now selected (valid
// during the call only).
enum : LONG {
  kDisplaySelectionMessage = 0x356672,
};

// Names the control item (a row, a tree item) that shows a display; 0 for
// none. Pointer-sized, since a tree item is a pointer.
typedef LONG_PTR DisplayHandle;

class CObjectDisplay : public CListener, public CBroadcaster {
 public:
  explicit CObjectDisplay(CObjectDisplay* parent = nullptr);
  // A copy takes over the parent and the flags; it starts without object,
  // child list, children, listeners or broadcasters.
  CObjectDisplay(const CObjectDisplay& other);
  CObjectDisplay& operator=(const CObjectDisplay&) = delete;
  ~CObjectDisplay() override;

  // Forgets an object or child list that is being destroyed.
  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  // Follows 'lisu' and 'lisv' of the child list (or of the object when it is
  // the list itself).
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  // Asks the parent for a handle of this display at index (-1: at the end).
  virtual DisplayHandle CreateDisplayHandle(CPersistObject* object, int index);
  virtual DisplayHandle CreateChildDisplayHandle(CObjectDisplay* child, CPersistObject* object, int index);
  virtual void DisposeDisplayHandle(bool notify);
  virtual void DisposeChildDisplayHandle(CObjectDisplay* child);
  // Passed up to the top display, whose view reacts.
  virtual void DisplayChanged(CObjectDisplay* display);
  // Views bring their control in line with the children.
  virtual void SyncDisplays();
  // The display below the top one that the handle names, or null.
  virtual CObjectDisplay* FindDisplayFromHandle(DisplayHandle handle);
  virtual bool IsDisplayHandle(DisplayHandle handle);
  virtual CObjectDisplay* GetParentDisplay();
  virtual CObjectDisplay* GetTopDisplay();
  // Shows another object; false when it is the one shown.
  virtual bool SetObject(CPersistObject* object);
  // The object's list of children; none here.
  virtual CPersistList* GetList(CPersistObject* object);
  virtual void Refresh();
  virtual void RemoveChildren();
  // Unbinds and destroys a child display (null is ignored).
  virtual void RemoveChildDisplay(CObjectDisplay* child);
  virtual void CreateChildren();
  // A child display for one new item at index, or null.
  virtual CObjectDisplay* CreateChild(CPersistObject* object, int index);
  // A new display for the object under this one; a plain one here.
  virtual CObjectDisplay* CreateChildDisplay(CPersistObject* object);
  virtual DisplayHandle GetDisplayHandle();
  virtual DisplayHandle GetChildDisplayHandle(CObjectDisplay* child);
  virtual void SetObjectText(char* text, LONG value);
  virtual void Redraw();
  // Sets the flag and tells the parent.
  virtual void Select(bool selected);
  virtual bool IsSelected();
  // Broadcasts kDisplaySelectionMessage for the child.
  virtual void SelectChild(CObjectDisplay* child, bool selected);
  // Selects or deselects the whole subtree below.
  virtual void SelectAll(bool selected);
  // Over the direct children only.
  virtual int GetSelectionCount();
  virtual void GetSelection(CPointerList& list);
  virtual CObjectDisplay* GetSelection();
  virtual bool CanCopy();
  virtual bool CanPaste();
  virtual bool CanDelete();
  virtual bool CanSelectAll();
  virtual void Copy();
  virtual void Cut();
  virtual void Paste();
  virtual void Delete();

  void SetParent(CObjectDisplay* parent) { mParent = parent; }
  CPersistObject* GetObjectA() const { return mObject; }
  CPersistObject* GetObject() const { return mObject; }
  CPersistList* GetChildList() const { return mChildList; }
  void SetChildList(CPersistList* list);
  int GetChildDisplayCount() const { return mChildren.GetItemCount(); }
  CObjectDisplay* GetChildDisplay(int index) const { return static_cast<CObjectDisplay*>(mChildren.GetAt(index)); }
  CObjectDisplay* FindChildDisplay(CPersistObject* object) const;
  void SetSelected(bool selected) { mSelected = selected; }
  bool IsUpdating() const { return mUpdating; }
  // Marks the display as changing its object (views whose window goes set it).
  void SetUpdating(bool updating) { mUpdating = updating; }

 private:
  // The list whose items the children show: the child list, else the object
  // when it is a list.
  CPersistList* GetItemList() const;
  void AttachObject(CPersistObject* object);
  // Listens to the child list on its own only when it is not the object.
  void SyncListAttachment();

  CObjectDisplay* mParent;   // not owned
  CPersistObject* mObject;   // not owned
  CPersistList* mChildList;  // not owned
  CPointerList mChildren;    // CObjectDisplay*, owned
  bool mUpdating;
  bool mSelected;
  // The object and list as the broadcasters they are, taken while alive, so
  // that their message 0 is recognised without touching them.
  CBroadcaster* mObjectBroadcaster;
  CBroadcaster* mChildListBroadcaster;
  bool mListAttached;
};

// The root of a display tree; decides whether several children may be selected.
class CTopObjectDisplay : public CObjectDisplay {
 public:
  CTopObjectDisplay() = default;
  CTopObjectDisplay(const CTopObjectDisplay& other) = default;
  ~CTopObjectDisplay() override;

  // With single selection the given child becomes the only selected one.
  virtual void MakeSelected(CObjectDisplay* display);
  void SetSingleSelection(bool single) { mSingleSelection = single; }
  bool GetSingleSelection() const { return mSingleSelection; }

 private:
  bool mSingleSelection = false;
};

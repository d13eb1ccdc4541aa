// List views of one persistent list each, one row per object, in report
// style: the tags of a media file. Each is a control (an object list that is
// also the top display) and a row class that refreshes its row when its
// object announces a change.
#pragma once

#include "listviews/ObjectListControl.h"

class CMediaTags;
class CNamedValue;
class CTagEditDialog;

class CTagListDisplay : public CObjectListDisplay {
 public:
  explicit CTagListDisplay(CObjectDisplay* parent = nullptr) : CObjectListDisplay(parent) {}
  // The tag's name and value refresh the row.
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
};

class CTagListControl : public CFastObjectListControl {
 public:
  CTagListControl();
  ~CTagListControl() override;

  CPersistList* GetList(CPersistObject* object) override;
  void CreateListHeaders() override;
  UINT GetImageListResource(int& width, int& height) override;
  // "Tag": the tag's friendly name (its id without a table); "Value".
  CString GetObjectText(CPersistObject* object, int column, bool forToolTip) override;
  int GetObjectImage(CPersistObject*) override { return 0; }
  CObjectDisplay* CreateChildDisplay(CPersistObject* object) override;

  CMediaTags* GetTags() const;
  CNamedValue* GetSelectedTag();
  // A new tag through the tag edit dialog; on OK its name and value go to
  // the shown tags (an empty value removes a tag of that name).
  void Add();
  // The selected tag through the dialog; on OK only its value is taken.
  void Edit();

 protected:
  // Runs the dialog; true on OK.
  virtual bool RunDialog(CTagEditDialog& dialog);
};

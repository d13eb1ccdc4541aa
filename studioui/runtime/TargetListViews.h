// The list views of the target catalogue: its conversion rules and its
// device platforms, with add, edit, clone, remove and reordering. Editing is
// done by the rule and platform editors; the lists change the catalogue in
// memory only, saving it is its owner's business.
#pragma once

#include "listviews/ObjectListControl.h"

class CTargetConversion;
class CTargetDecisions;
class CTargetPlatform;

class CConversionTargetListDisplay : public CObjectListDisplay {
 public:
  explicit CConversionTargetListDisplay(CObjectDisplay* parent = nullptr) : CObjectListDisplay(parent) {}
};

class CMediaPlatformListDisplay : public CObjectListDisplay {
 public:
  explicit CMediaPlatformListDisplay(CObjectDisplay* parent = nullptr) : CObjectListDisplay(parent) {}
  // The name and the sync and active flags refresh the row.
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
};

class CConversionTargetListControl : public CFastObjectListControl {
 public:
  CPersistList* GetList(CPersistObject* object) override;
  void CreateListHeaders() override;
  UINT GetImageListResource(int& width, int& height) override;
  CString GetObjectText(CPersistObject* object, int column, bool forToolTip) override;
  int GetObjectImage(CPersistObject* object) override;
  CObjectDisplay* CreateChildDisplay(CPersistObject* object) override;

  CTargetDecisions* GetDecisions() const;
  CTargetConversion* GetSelectedTarget();
  // A new rule through the editor; added unless an active rule of that name,
  // platform and media type exists already.
  void Add();
  void Edit();
  // A copy through the editor, then as Add.
  void Clone();
  void Remove();
  void MoveUp();
  void MoveDown();

 protected:
  // The rule editor on the rule; true on OK.
  virtual bool Prompt(CTargetConversion& rule);

 private:
  void AddEdited(CTargetConversion* edited);
  void Move(int step);
};

class CMediaPlatformListControl : public CFastObjectListControl {
 public:
  CPersistList* GetList(CPersistObject* object) override;
  void CreateListHeaders() override;
  UINT GetImageListResource(int& width, int& height) override;
  CString GetObjectText(CPersistObject* object, int column, bool forToolTip) override;
  int GetObjectImage(CPersistObject*) override { return 0; }
  CObjectDisplay* CreateChildDisplay(CPersistObject* object) override;

  CTargetDecisions* GetDecisions() const;
  CTargetPlatform* GetSelectedPlatform();
  // A new platform through the editor; added unless one of that name exists.
  void Add();
  void Edit();
  void Clone();
  void Remove();
  void MoveUp();
  void MoveDown();

 protected:
  virtual bool Prompt(CTargetPlatform& platform);

 private:
  void AddEdited(CTargetPlatform* edited);
  void Move(int step);
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  DECLARE_MESSAGE_MAP()
};

// A developer's view of any persistent object: its saved values shown in a
// tree (CObjectInspectorDialog) or a report list (CObjectPropertyDialog),
// both captioned "Object Inspector", filled through the control storages.
#pragma once

#include "platform/mfc/CommonControls.h"
#include "platform/mfc/Dialogs.h"
#include "uikit/storage/ControlPersistStorage.h"

class CPersistObject;

enum : UINT {
  kObjectInspectorTemplate = 10092,
  kObjectPropertyTemplate = 11029,
  kObjectInspectorTreeId = 10088,
  kObjectPropertyListId = 10089,
};

class CObjectInspectorDialog : public CDialog {
 public:
  explicit CObjectInspectorDialog(CWnd* parent = nullptr);
  ~CObjectInspectorDialog() override;

  void SetObject(CPersistObject* object) { mObject = object; }
  // Shows the object modally in a dialog without parent; nothing for null.
  static void ShowObject(CPersistObject* object);

  CTreeCtrl& GetTree() { return mTree; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;

 private:
  CTreeCtrl mTree;
  CTreeControlPersistStorage mStorage;
  CPersistObject* mObject = nullptr;
};

class CObjectPropertyDialog : public CDialog {
 public:
  explicit CObjectPropertyDialog(CWnd* parent = nullptr);
  ~CObjectPropertyDialog() override;

  void SetObject(CPersistObject* object) { mObject = object; }
  static void ShowObject(CPersistObject* object);

  CListCtrl& GetList() { return mList; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;

 private:
  CListCtrl mList;
  CListControlPersistStorage mStorage;
  CPersistObject* mObject = nullptr;
};

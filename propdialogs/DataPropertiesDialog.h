// The dialog "Properties": a list of named values (a media file's properties)
// in two columns. The caller fills GetProperties before DoModal; the dialog
// only shows them, in the order they were added, and follows additions and
// removals while it runs.
#pragma once

#include "datakit/PropertyList.h"
#include "listviews/ObjectListControl.h"

class CDataPropertiesListDisplay : public CObjectListDisplay {
 public:
  explicit CDataPropertiesListDisplay(CObjectDisplay* parent = nullptr);
  CDataPropertiesListDisplay(const CDataPropertiesListDisplay& other) = default;
  ~CDataPropertiesListDisplay() override;
};

// Rows are the property list's values: name, then value.
class CDataPropertiesListControl : public CFastObjectListControl {
 public:
  CDataPropertiesListControl();
  ~CDataPropertiesListControl() override;

  void CreateListHeaders() override;
  CString GetObjectText(CPersistObject* object, int column, bool forToolTip) override;
  CPersistList* GetList(CPersistObject* object) override;
  CObjectDisplay* CreateChildDisplay(CPersistObject* object) override;
};

class CDataPropertiesDialog : public CDialog {
 public:
  explicit CDataPropertiesDialog(CWnd* parent = nullptr);
  ~CDataPropertiesDialog() override;

  CPropertyList& GetProperties() { return mProperties; }
  CDataPropertiesListControl& GetListControl() { return mList; }

  BOOL OnInitDialog() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;

  CPropertyList mProperties;
  CDataPropertiesListControl mList;
};

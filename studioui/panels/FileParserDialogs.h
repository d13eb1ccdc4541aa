// The file parser dialogs: for each file extension, the parsing alternatives
// (a file reader followed by splitters) the graph layer tries in order, to
// reorder and remove, and the dialog that enters a new chain for an
// extension. Typed reader and splitter ids are taken only when they name a
// filter the system knows (or are left blank).
#pragma once

#include "graphengine/catalog/FileFilterData.h"
#include "listviews/ObjectListControl.h"
#include "platform/mfc/Dialogs.h"
#include "studioui/panels/FilterListEditing.h"
#include "uikit/controls/EntryFields.h"

enum : UINT { kFileParserDialogTemplate = 7004, kFileExtensionChainDialogTemplate = 7005 };
enum : int {
  kParserExtensionListId = 7062,
  kParserFiltersListId = 7063,
  kChainExtensionId = 7057,
  kChainReaderNameId = 7061,
  kChainReaderIdId = 7058,
  kChainSplitterNameId = 7063,
  kChainSplitterIdId = 7062,
  kChainSplitter2NameId = 7065,
  kChainSplitter2IdId = 7064,
};

class CParserFileExtensionListDisplay : public CObjectListDisplay {
 public:
  explicit CParserFileExtensionListDisplay(CObjectDisplay* parent = nullptr) : CObjectListDisplay(parent) {}
};

class CParserFiltersListDisplay : public CObjectListDisplay {
 public:
  explicit CParserFiltersListDisplay(CObjectDisplay* parent = nullptr) : CObjectListDisplay(parent) {}
};

class CParserFileExtensionListControl : public CObjectListControl {
 public:
  CPersistList* GetList(CPersistObject* object) override;
  void CreateListHeaders() override;
  CString GetObjectText(CPersistObject* object, int column, bool forToolTip) override;
  CObjectDisplay* CreateChildDisplay(CPersistObject* object) override;
};

class CParserFiltersListControl : public CObjectListControl {
 public:
  CPersistList* GetList(CPersistObject* object) override;
  void CreateListHeaders() override;
  CString GetObjectText(CPersistObject* object, int column, bool forToolTip) override;
  CObjectDisplay* CreateChildDisplay(CPersistObject* object) override;
  // "R + S", "R + ( S or T )", each inside part built the same way.
  static CString GetFiltersName(CFilterData* filter);
};

// Moves and removals reach "File Types.xml" when the file-type database is
// saved at the end of the run; an added chain is written at once.
class CFileParserDialog : public CDialog, public CListener {
 public:
  explicit CFileParserDialog(CWnd* parent = nullptr);
  ~CFileParserDialog() override;

  BOOL OnInitDialog() override;
  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  // The alternatives list shows the selected extension (nothing changes
  // without a selection).
  void UpdateSelection();

  CParserFileExtensionListControl& GetExtensionList() { return mExtensions; }
  CParserFiltersListControl& GetFiltersList() { return mFilters; }
  CFileExtensionFilterData* GetShownExtension() const { return mShown; }
  CFilterData* GetSelectedFilter();
  void SelectFilter(CFilterData* filter);

  afx_msg void OnButtonMoveup();
  afx_msg void OnButtonMovedown();
  afx_msg void OnButtonRemove();
  afx_msg void OnButtonAdd();

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  // Runs the chain dialog; true on OK with the entered chain.
  virtual bool RunChainDialog(CFileExtensionChain& chain);
  DECLARE_MESSAGE_MAP()

 private:
  void Move(int step);

  CParserFiltersListControl mFilters;
  CParserFileExtensionListControl mExtensions;
  CFileExtensionFilterData* mShown = nullptr;  // not owned
};

class CFileExtensionChainDialog : public CDialog, public CListener {
 public:
  static constexpr const char* kUnknownIdText = UFilterListEditing::kUnknownIdText;

  explicit CFileExtensionChainDialog(CWnd* parent = nullptr);
  ~CFileExtensionChainDialog() override;
  CFileExtensionChain& GetChain() { return mChain; }

  BOOL OnInitDialog() override;
  void OnOK() override;
  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  // The field of one value: 0 extension, 1 reader name, 2 reader id,
  // 3 splitter name, 4 splitter id, 5 additional splitter name, 6 its id.
  CEntryField& GetField(int index) { return mFields[index]; }
  // Shows the chain's value in its field.
  void Show(int index);

 protected:
  void DoDataExchange(CDataExchange* dx) override;

 private:
  void Enter(int index);

  CFileExtensionChain mChain;
  CEntryField mFields[7];
  bool mUnknownId[7] = {};  // the last id typed into the field was not taken
};

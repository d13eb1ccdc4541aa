// The untested-codecs dialog: before untested compressors are loaded for the
// first time the user sees them with one check box each and decides which
// may be tried; clearing a box marks the codec skipped in its catalogue at
// once. CCodecListControl is the list of codecs, an object list over the
// candidate list (one row per candidate, in list order, checked when the codec
// is not skipped). Used on the
// user-interface thread.
#pragma once

#include "platform/mfc/CommonControls.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/Dialogs.h"
#include "listviews/ObjectListControl.h"

class CCodecInfo;
class CTestCandidateList;

enum : UINT {
  kCheckCodecsTemplate = 6000,
  kCheckCodecsTextId = 6000,
  kCheckCodecsListId = 6001,
};

// The display of one codec in the list.
class CCodecListDisplay : public CObjectListDisplay {
 public:
  explicit CCodecListDisplay(CObjectDisplay* parent = nullptr) : CObjectListDisplay(parent) {}
};

// The candidates of a CTestCandidateList, one row each.
class CCodecListControl : public CObjectListControl {
 public:
  CCodecListControl() = default;

  CObjectDisplay* CreateChildDisplay(CPersistObject* object) override;
  CPersistList* GetList(CPersistObject* object) override;
  // One column "Codec", left-aligned, 400 pixels wide.
  void CreateListHeaders() override;
  // The display name in column 0; "Error" for any other column.
  CString GetObjectText(CPersistObject* object, int column, bool forToolTip) override;
  int GetObjectImage(CPersistObject*) override { return 0; }
  UINT GetImageListResource(int& width, int& height) override;
  // Checked when not skipped.
  bool GetObjectChecked(CPersistObject* object) override;
  // The skipped mark becomes the opposite of the check; false for none.
  bool CheckObject(CPersistObject* object, bool checked) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override {
    return CObjectDisplay::Respond(code, sender, value1, value2);
  }
};

class CCheckCodecsDialog : public CDialog {
 public:
  explicit CCheckCodecsDialog(CWnd* parent = nullptr);

  void SetTitle(const char* title) { mTitle = title ? title : ""; }
  void SetText(const char* text) { mText = text ? text : ""; }
  const CString& GetTitle() const { return mTitle; }
  const CString& GetText() const { return mText; }
  void SetCodecs(CTestCandidateList* candidates) { mCandidates = candidates; }
  CCodecListControl& GetList() { return mList; }

  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;

 private:
  CString mTitle;
  CString mText;
  CStatic mStatic;
  CCodecListControl mList;
  CTestCandidateList* mCandidates = nullptr;
};

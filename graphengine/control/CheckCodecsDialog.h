// The untested-codecs dialog: before untested compressors are loaded for the
// first time the user sees them with one check box each and decides which
// may be tried; clearing a box marks the codec skipped in its catalogue at
// once. CCodecListControl is the list of codecs (one row per candidate, in
// list order, checked when the codec is not skipped). Used on the
// user-interface thread.
#pragma once

#include "platform/mfc/CommonControls.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/Dialogs.h"

class CCodecInfo;
class CTestCandidateList;

enum : UINT {
  kCheckCodecsTemplate = 6000,
  kCheckCodecsTextId = 6000,
  kCheckCodecsListId = 6001,
};

class CCodecListControl : public CListCtrl {
 public:
  CCodecListControl() = default;

  // One column "Codec", left-aligned, 400 pixels wide.
  void CreateListHeaders();
  // One row per candidate, checked when not skipped.
  void ShowList(CTestCandidateList* candidates);
  // The display name in column 0; "Error" for any other column.
  static CString GetObjectText(CCodecInfo* codec, int column);
  static bool GetObjectChecked(CCodecInfo* codec);
  // The skipped mark becomes the opposite of the check; false for none.
  static bool CheckObject(CCodecInfo* codec, bool checked);
  CCodecInfo* GetCodec(int row) const;

  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  bool mFilling = false;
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

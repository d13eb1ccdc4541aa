// Editing media tags: the tag panel (one tag, by its friendly name, with a
// text or a genre), the small dialog that hosts it for one tag, and the tag
// editor that lists every tag of a file. Both dialogs edit copies: the
// caller takes the result after OK, and Cancel changes nothing.
#pragma once

#include "datakit/MediaTags.h"
#include "datakit/NamedObject.h"
#include "platform/mfc/Controls.h"
#include "studioui/controllers/TagController.h"
#include "studioui/panels/ResourcePanel.h"
#include "studioui/runtime/ObjectListViews.h"
#include "uikit/controls/EntryFields.h"
#include "uikit/panels/PanelStack.h"

enum : UINT {
  kTagPanelTemplate = 7147,
  kTagEditorTemplate = 7146,
};

enum : int {
  kTagListId = 7159,
  kTagValueListId = 7160,
  kTagValueEntryId = 7161,
  kTagEditorListId = 7153,
  kTagEditorNewId = 11152,
  kTagEditorEditId = 7155,
  kTagEditorRemoveId = 7156,
};

class CTagPanel : public TControllerPanel<CTagController> {
 public:
  explicit CTagPanel(ULONG applicationId = 0, CWnd* parent = nullptr);
  void SetupController() override { mController.SetControls(&mTagList, &mValueEntry, &mValueList); }
  CTagController& GetTagController() { return mController; }
  CComboBox& GetTagList() { return mTagList; }
  CComboBox& GetValueList() { return mValueList; }
  CEntryField& GetValueEntry() { return mValueEntry; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnSelchangeTag() { mController.EnterName(); }
  afx_msg void OnSelchangeValue() { mController.EnterValue(); }
  DECLARE_MESSAGE_MAP()

 private:
  CComboBox mTagList;
  CComboBox mValueList;
  CEntryField mValueEntry;
};

class CTagEditDialog : public CObjectEditDialog {
 public:
  explicit CTagEditDialog(CWnd* parent = nullptr);
  ~CTagEditDialog() override;
  void SetData(const CNamedValue& tag) { mTag = tag; }
  CNamedValue& GetData() { return mTag; }
  // The one page "Tag", bound to the working copy.
  void SetupPanels() override;
  CTagPanel& GetPanel() { return mPanel; }

 private:
  CNamedValue mTag;
  CStackPanelInfo mPage;
  CTagPanel mPanel;
};

class CTagEditorDialog : public CDialog {
 public:
  static constexpr const char* kCaption = "Tag Editor";

  explicit CTagEditorDialog(CWnd* parent = nullptr);
  ~CTagEditorDialog() override;
  void SetTags(const CMediaTags& tags) { mTags = tags; }
  // The edited tags, to be read after OK.
  CMediaTags& GetTags() { return mTags; }
  CTagListControl& GetList() { return mList; }

  BOOL OnInitDialog() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnNew() { mList.Add(); }
  afx_msg void OnEdit() { mList.Edit(); }
  // The list's own delete, which the tag list leaves as it is.
  afx_msg void OnRemove() { mList.Delete(); }
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  CMediaTags mTags;
  CTagListControl mList;
};

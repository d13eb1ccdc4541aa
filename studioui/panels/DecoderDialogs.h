// The decoder preference dialogs: one of the two ordered decoder lists (video
// or audio) to reorder, thin out and extend, and the dialog that enters a new
// decoder. A typed decoder id is taken only when it names a filter the system
// knows (its own filters, or a class registered in this process or in the
// module registry): the graph layer creates decoders by that id.
#pragma once

#include "graphengine/graph/DecoderInfo.h"
#include "listviews/ObjectListControl.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/Dialogs.h"
#include "studioui/panels/FilterListEditing.h"
#include "uikit/controls/EntryFields.h"

enum : UINT { kDecoderInfoDialogTemplate = 7010, kAddDecoderDialogTemplate = 7009 };
enum : int {
  kDecoderListId = 7051,
  kDecoderNameId = 7055,
  kDecoderIdId = 7056,
  kDecoderFilterRadioId = 7058,
  kDecoderDmoRadioId = 7059,
};

class CDecoderInfoListDisplay : public CObjectListDisplay {
 public:
  explicit CDecoderInfoListDisplay(CObjectDisplay* parent = nullptr) : CObjectListDisplay(parent) {}
};

class CDecoderInfoListControl : public CObjectListControl {
 public:
  CPersistList* GetList(CPersistObject* object) override;
  void CreateListHeaders() override;
  UINT GetImageListResource(int& width, int& height) override;
  CString GetObjectText(CPersistObject* object, int column, bool forToolTip) override;
  int GetObjectImage(CPersistObject* object) override;
  CObjectDisplay* CreateChildDisplay(CPersistObject* object) override;
};

// Moves and removals reach the list file when the decoder lists are saved at
// the end of the run; an added decoder is written at once.
class CDecoderInfoDialog : public CDialog {
 public:
  static constexpr const char* kRemoveQuestion = "Are you sure you want to remove this decoder?";

  explicit CDecoderInfoDialog(CWnd* parent = nullptr);
  ~CDecoderInfoDialog() override;
  void SetDecoders(CDecoderInfo* decoders, bool audio);
  CDecoderInfo* GetDecoders() const { return mDecoders; }
  bool IsAudio() const { return mAudio; }

  BOOL OnInitDialog() override;
  CDecoderInfoListControl& GetList() { return mList; }
  // The selected decoder, null without one.
  CDecoderItem* GetSelectedItem();
  void SelectItem(CDecoderItem* item);

  afx_msg void OnButtonMoveup();
  afx_msg void OnButtonMovedown();
  afx_msg void OnButtonRemove();
  afx_msg void OnButtonAdd();

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  // Runs the add-decoder dialog; true on OK with the entered item.
  virtual bool RunAddDialog(CDecoderItem& item);
  DECLARE_MESSAGE_MAP()

 private:
  void Move(int step);

  CDecoderInfo* mDecoders = nullptr;  // not owned
  bool mAudio = false;
  CDecoderInfoListControl mList;
};

class CAddDecoderDialog : public CDialog, public CListener {
 public:
  static constexpr const char* kUnknownIdText = UFilterListEditing::kUnknownIdText;

  explicit CAddDecoderDialog(CWnd* parent = nullptr);
  ~CAddDecoderDialog() override;
  void SetAudio(bool audio) { mAudio = audio; }
  CDecoderItem& GetItem() { return mItem; }

  BOOL OnInitDialog() override;
  void OnOK() override;
  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;

  void ShowName();
  void ShowId();
  void ShowDmo();
  CEntryField& GetNameField() { return mName; }
  CEntryField& GetIdField() { return mId; }

  afx_msg void OnDirectShowFilter();
  afx_msg void OnDmo();

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  DECLARE_MESSAGE_MAP()

 private:
  void EnterName();
  void EnterId();

  CDecoderItem mItem;
  bool mAudio = false;
  bool mKnownIdTyped = true;  // the last typed id was accepted or blank
  CEntryField mName;
  CEntryField mId;
  CButton mFilterRadio;
  CButton mDmoRadio;
};

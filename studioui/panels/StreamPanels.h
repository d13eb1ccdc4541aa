// The input panels of the media details: the part of the file converted and
// the streams read from it (with its tags), and the crop rectangle of a video
// track.
#pragma once

#include "platform/mfc/Controls.h"
#include "studioui/controllers/SliceControllers.h"
#include "studioui/controllers/StreamSelectControllers.h"
#include "studioui/panels/ResourcePanel.h"
#include "uikit/controls/EntryFields.h"

// The ids the constructors pass to the base. The alternative layouts are registered in the source
// file under numbers of their own.
enum : UINT {
  kInputVideoPanelTemplate = 7074,
  kVideoCropPanelTemplate = 7091,
};

// Layouts, DoDataExchange and message maps meet only through these ids, so each must be unique
// within its panel.
enum : int {
  kInputVideoLabelId = 7085,
  // Takes the place of kInputVideoLabelId in the layouts that hide the video controls.
  kInputHiddenVideoLabelId = 7030,
  kInputVideoListId = 7037,
  kInputAudioLabelId = 7029,
  kInputAudioListId = 7036,
  kInputShowSubtitleId = 7082,
  kInputSubtitleListId = 7083,
  kInputEditTagsId = 7162,

  kCropLeftId = 7070,
  kCropTopId = 7071,
  kCropRightId = 7072,
  kCropBottomId = 7073,
  kCropResetId = 7007,
};

// The stream controller is the panel's first controller, the duration
// controller (the file's first slice) its second.
class CInputVideo2Panel : public TControllerPanel<CStreamSelect2Controller> {
 public:
  explicit CInputVideo2Panel(ULONG applicationId = 0, CWnd* parent = nullptr);
  ~CInputVideo2Panel() override;

  // Gives the controllers pointers to the member controls, so the panel must outlive their use.
  void SetupController() override;
  void SetObject(CPersistObject* object) override;

  CStreamSelect2Controller& GetStreamController() { return mController; }
  CDuration2Controller& GetDurationController() { return mDuration; }
  CEntryField& GetStart() { return mStart; }
  CEntryField& GetEnd() { return mEnd; }
  CComboBox& GetVideo() { return mVideo; }
  CComboBox& GetAudio() { return mAudio; }
  CButton& GetShowSubtitle() { return mShowSubtitle; }
  CComboBox& GetSubtitle() { return mSubtitle; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  // The handlers keep no state; the controller reads the controls it was given.
  afx_msg void OnSelchangeVideo() { mController.EnterSelectVideo(); }
  afx_msg void OnSelchangeAudio() { mController.EnterSelectAudio(); }
  afx_msg void OnShowSubtitle() { mController.EnterShowSubtitle(); }
  afx_msg void OnSelchangeSubtitle() { mController.EnterSelectSubtitle(); }
  afx_msg void OnEditTags() { mController.EditTags(); }
  DECLARE_MESSAGE_MAP()

 private:
  // The base holds a pointer to this member from the constructor until the destructor clears it.
  CDuration2Controller mDuration;
  CEntryField mStart;
  CEntryField mEnd;
  CComboBox mVideo;
  CComboBox mAudio;
  CButton mShowSubtitle;
  CComboBox mSubtitle;
};

// Uses just the controller of its base, so unlike the stream panel it has nothing to detach in a
// destructor.
class CVideoCropPanel : public TControllerPanel<CVideoCropController> {
 public:
  explicit CVideoCropPanel(ULONG applicationId = 0, CWnd* parent = nullptr);
  // The order is left, top, right, bottom, not the left, right, top, bottom of the layout. The
  // four fields share one type, so a swapped pair would still compile.
  void SetupController() override { mController.SetControls(&mLeft, &mTop, &mRight, &mBottom); }
  CVideoCropController& GetCropController() { return mController; }
  CEntryField& GetLeft() { return mLeft; }
  CEntryField& GetTop() { return mTop; }
  CEntryField& GetRight() { return mRight; }
  CEntryField& GetBottom() { return mBottom; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnReset() { mController.ResetCrop(); }
  DECLARE_MESSAGE_MAP()

 private:
  CEntryField mLeft;
  CEntryField mTop;
  CEntryField mRight;
  CEntryField mBottom;
};

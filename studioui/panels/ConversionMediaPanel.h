// One item of a device conversion on one panel: video or audio, aspect
// ratio, audio and subtitle stream, and the output file's name.
#pragma once

#include "platform/mfc/Controls.h"
#include "studioui/controllers/ConversionMediaController.h"
#include "studioui/panels/ResourcePanel.h"
#include "uikit/controls/EntryFields.h"

enum : UINT { kConversionMediaTemplate = 7021 };

// Ids shared by the template, the data exchange and the message map. The two captions that never
// change use -1 in the template, while the aspect and audio labels have ids because the controller
// is given them as controls.
enum : int {
  kMediaTypeListId = 7078,
  kMediaAspectLabelId = 7006,
  kMediaAspectListId = 11085,
  kMediaResetId = 7007,
  kMediaAudioLabelId = 7079,
  kMediaAudioListId = 11086,
  kMediaShowSubtitleId = 7082,
  kMediaSubtitleListId = 7083,
  kMediaFileNameId = 11010,
};

// The panel holds the controls and the controller holds the behaviour: each handler below forwards
// one event and keeps no state of its own.
class CConversionMediaPanel : public TControllerPanel<CZandoroController> {
 public:
  explicit CConversionMediaPanel(ULONG applicationId = 0, CWnd* parent = nullptr);
  void SetupController() override;
  // The panel stores no copy of the decision; the pointer goes straight to the controller.
  void SetFormatDecision(CFormatDecision* decision) { mController.SetFormatDecision(decision); }
  CZandoroController& GetMediaController() { return mController; }
  CComboBox& GetType() { return mType; }
  // An entry combo rather than a plain one, matching the CBS_DROPDOWN style in the template, which
  // lets the user type a ratio as well as pick one.
  CEntryCombo& GetAspectRatio() { return mAspectRatio; }
  CButton& GetReset() { return mReset; }
  CComboBox& GetAudio() { return mAudio; }
  CButton& GetShowSubtitle() { return mShowSubtitle; }
  CComboBox& GetSubtitle() { return mSubtitle; }
  CEntryField& GetFileName() { return mFileName; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnSelchangeType() { mController.EnterType(); }
  afx_msg void OnSelchangeAspectRatio() { mController.EnterAspectRatio(); }
  afx_msg void OnSelchangeAudio() { mController.EnterAudio(); }
  afx_msg void OnReset() { mController.ResetAspectRatio(); }
  afx_msg void OnShowSubtitle() { mController.EnterEnableSubtitle(); }
  afx_msg void OnSelchangeSubtitle() { mController.EnterSubtitle(); }
  DECLARE_MESSAGE_MAP()

 private:
  CComboBox mType;
  CStatic mAspectLabel;
  CEntryCombo mAspectRatio;
  CButton mReset;
  CStatic mAudioLabel;
  CComboBox mAudio;
  CButton mShowSubtitle;
  CComboBox mSubtitle;
  CEntryField mFileName;
};

// The pages of a picture slide show: one slide's picture, aspect ratio and
// display time; the show's choice of timing with the time for all slides.
#pragma once

#include "platform/mfc/Controls.h"
#include "studioui/controllers/SlideShowControllers.h"
#include "studioui/panels/ResourcePanel.h"
#include "uikit/controls/EntryFields.h"

enum : UINT { kSlideInfoPanelTemplate = 7023, kSlideShowPanelTemplate = 7044 };

enum : int {
  kSlideFilePathLabelId = 7019,
  kSlideFilePathId = 7020,
  kSlidePictureAreaId = 11111,
  kSlideAspectLabelId = 7006,
  kSlideAspectListId = 11085,
  kSlideDurationLabelId = 7021,
  kSlideDurationId = 7022,
  kSlideUnitLabelId = 7023,
  kSlideShowDurationTypeId = 7024,
  kSlideShowDurationId = 11113,
};

class CSlideInfo2Panel : public TControllerPanel<CSlideInfo2Controller> {
 public:
  explicit CSlideInfo2Panel(ULONG applicationId = 0, CWnd* parent = nullptr);
  void SetupController() override;
  CStatic& GetFilePath() { return mFilePath; }
  CEntryCombo& GetAspectRatio() { return mAspectRatio; }
  CEntryField& GetDuration() { return mDuration; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnSelchangeAspectRatio() { mController.EnterAspectRatio(); }
  DECLARE_MESSAGE_MAP()

 private:
  CStatic mFilePath;
  CEntryCombo mAspectRatio;
  CStatic mDurationLabel;
  CEntryField mDuration;
  CStatic mUnitLabel;
};

class CSlideShow2Panel : public TControllerPanel<CSlideShow2Controller> {
 public:
  explicit CSlideShow2Panel(ULONG applicationId = 0, CWnd* parent = nullptr);
  void SetupController() override;
  CComboBox& GetDurationType() { return mDurationType; }
  CEntryCombo& GetDuration() { return mDuration; }
  CStatic& GetUnitLabel() { return mUnitLabel; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnSelchangeDurationType() { mController.EnterDurationType(); }
  afx_msg void OnSelchangeDuration() { mController.EnterDuration(); }
  DECLARE_MESSAGE_MAP()

 private:
  CComboBox mDurationType;
  CEntryCombo mDuration;
  CStatic mUnitLabel;
};

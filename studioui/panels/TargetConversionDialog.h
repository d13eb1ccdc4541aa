// The editor of one conversion rule: its name and limits, then the output
// pages that apply to its media type, the "Minimum" pages editing the rule's
// second (minimum) output. It edits a copy; OK copies the copy back.
#pragma once

#include "mediamodel/TargetConversion.h"
#include "studioui/panels/OutputCodecPanels.h"
#include "studioui/panels/OutputSettingPanels.h"
#include "studioui/panels/OutputTypePanels.h"
#include "studioui/panels/TargetPanels.h"
#include "uikit/panels/PanelStack.h"

class CTargetConversionDialog : public CStackExportDialog {
 public:
  static constexpr const char* kCaption = "Target";

  explicit CTargetConversionDialog(CWnd* parent = nullptr);
  ~CTargetConversionDialog() override;
  // Edits a copy of the rule; on OK the copy goes back into it.
  static bool Prompt(CTargetConversion& rule);
  // The same on this dialog: copies in, runs it, copies back after OK.
  bool Run(CTargetConversion& rule);
  void SetData(const CTargetConversion& rule) { mRule = rule; }
  CTargetConversion& GetTargetConversion() { return mRule; }
  void SetupPanels() override;

  CTargetConversionNamePanel& GetNamePanel() { return mNamePanel; }
  CTargetConversionVideoPanel& GetVideoPanel() { return mVideoPanel; }
  CVideoOutputTypePanel& GetVideoTypePanel() { return mVideoTypePanel; }
  CAudioOutputTypePanel& GetAudioTypePanel() { return mAudioTypePanel; }
  CVideoOutput2Panel& GetMaxVideoPanel() { return mMaxVideoPanel; }
  CVideoOutput2Panel& GetMinVideoPanel() { return mMinVideoPanel; }
  CAudioOutput2Panel& GetMaxAudioPanel() { return mMaxAudioPanel; }
  CAudioOutput2Panel& GetMinAudioPanel() { return mMinAudioPanel; }
  CVideoModePanel& GetMinModePanel() { return mMinModePanel; }

 private:
  CTargetConversion mRule;
  CStackPanelInfo mNamePage;
  CTargetConversionNamePanel mNamePanel;
  CStackPanelInfo mVideoPage;
  CTargetConversionVideoPanel mVideoPanel;
  CStackPanelInfo mVideoTypePage;
  CVideoOutputTypePanel mVideoTypePanel;
  CStackPanelInfo mAudioTypePage;
  CAudioOutputTypePanel mAudioTypePanel;
  CStackPanelInfo mTvPage;
  CTvStandardPanel mTvPanel;
  CStackPanelInfo mWmPage;
  CWmOutput2Panel mWmPanel;
  CStackPanelInfo mRealPage;
  CRealProfilePanel mRealPanel;
  CStackPanelInfo mMaxVideoPage;
  CVideoOutput2Panel mMaxVideoPanel;
  CStackPanelInfo mMaxModePage;
  CVideoModePanel mMaxModePanel;
  CStackPanelInfo mMaxQualityPage;
  CVideoQualityPanel mMaxQualityPanel;
  CStackPanelInfo mMaxBitratePage;
  CVideoBitratePanel mMaxBitratePanel;
  CStackPanelInfo mMaxQualityBitratePage;
  CVideoQualityBitratePanel mMaxQualityBitratePanel;
  CStackPanelInfo mMinVideoPage;
  CVideoOutput2Panel mMinVideoPanel;
  CStackPanelInfo mMinModePage;
  CVideoModePanel mMinModePanel;
  CStackPanelInfo mMinQualityPage;
  CVideoQualityPanel mMinQualityPanel;
  CStackPanelInfo mMinBitratePage;
  CVideoBitratePanel mMinBitratePanel;
  CStackPanelInfo mMinQualityBitratePage;
  CVideoQualityBitratePanel mMinQualityBitratePanel;
  CStackPanelInfo mVideoComplexityPage;
  CVideoComplexityPanel mVideoComplexityPanel;
  CStackPanelInfo mFrameRatePage;
  CVideoKeyFramePanel mFrameRatePanel;
  CStackPanelInfo mAspectRatioPage;
  CAspectRatioInfo2Panel mAspectRatioPanel;
  CStackPanelInfo mMaxAudioPage;
  CAudioOutput2Panel mMaxAudioPanel;
  CStackPanelInfo mMinAudioPage;
  CAudioOutput2Panel mMinAudioPanel;
  CStackPanelInfo mAudioComplexityPage;
  CAudioComplexityPanel mAudioComplexityPanel;
};

// The stacked export dialogs: one export's output format with all its
// encoding settings and the file to write, each setting on a titled page.
// Each dialog edits its own copy of a writer (and of its 3-D layout or
// aspect ratio): the caller copies in with SetData, runs the dialog and
// takes the result from GetData after OK; Cancel changes nothing of the
// caller's.
#pragma once

#include "mediamodel/AspectRatioInfo2.h"
#include "mediamodel/LiveRecorder2.h"
#include "mediamodel/MediaWriter2.h"
#include "studioui/panels/AnaglyphPanel.h"
#include "studioui/panels/OutputCodecPanels.h"
#include "studioui/panels/OutputSettingPanels.h"
#include "studioui/panels/OutputTypePanels.h"
#include "studioui/panels/SavePanels.h"
#include "studioui/runtime/OutputFileName.h"
#include "uikit/panels/PanelStack.h"

class CVideoStackExportDialog : public CStackExportDialog {
 public:
  explicit CVideoStackExportDialog(CWnd* parent = nullptr);
  ~CVideoStackExportDialog() override;

  void SetData(const CMediaWriter2& writer) { mWriter = writer; }
  CMediaWriter2& GetData() { return mWriter; }
  void SetupPanels() override;

  CVideoOutputTypePanel& GetFormatPanel() { return mFormatPanel; }
  CSaveFile2Panel& GetFilePanel() { return mFilePanel; }
  CVideoModePanel& GetModePanel() { return mModePanel; }
  CTvStandardPanel& GetTvPanel() { return mTvPanel; }

 protected:
  // The front page of a derived dialog: added before the video pages, bound
  // once they are wired.
  virtual void AddFrontPage() {}
  virtual void BindFrontPage() {}
  void AddVideoPages();
  void BindVideoPages();
  void UnbindVideoPages();

  CMediaWriter2 mWriter;
  CMediaOutputFileNameMonitor mMonitor;
  CStackPanelInfo mFormatPage;
  CVideoOutputTypePanel mFormatPanel;
  CStackPanelInfo mTvPage;
  CTvStandardPanel mTvPanel;
  CStackPanelInfo mWmPage;
  CWmOutput2Panel mWmPanel;
  CStackPanelInfo mRealPage;
  CRealProfilePanel mRealPanel;
  CStackPanelInfo mVideoPage;
  CVideoOutput2Panel mVideoPanel;
  CStackPanelInfo mModePage;
  CVideoModePanel mModePanel;
  CStackPanelInfo mQualityPage;
  CVideoQualityPanel mQualityPanel;
  CStackPanelInfo mBitratePage;
  CVideoBitratePanel mBitratePanel;
  CStackPanelInfo mQualityBitratePage;
  CVideoQualityBitratePanel mQualityBitratePanel;
  CStackPanelInfo mVideoComplexityPage;
  CVideoComplexityPanel mVideoComplexityPanel;
  CStackPanelInfo mKeyFramePage;
  CVideoKeyFramePanel mKeyFramePanel;
  CStackPanelInfo mAudioPage;
  CAudioOutput2Panel mAudioPanel;
  CStackPanelInfo mAudioComplexityPage;
  CAudioComplexityPanel mAudioComplexityPanel;
  CStackPanelInfo mFilePage;
  CSaveFile2Panel mFilePanel;
};

// A video export with the anaglyph of its 3-D layout on the first page.
class C3dVideoStackExportDialog : public CVideoStackExportDialog {
 public:
  explicit C3dVideoStackExportDialog(CWnd* parent = nullptr);
  ~C3dVideoStackExportDialog() override;
  void Set3dInfo(const C3dInfo2& info) { m3dInfo = info; }
  C3dInfo2& Get3dInfo() { return m3dInfo; }
  CAnaglyph2Panel& GetAnaglyphPanel() { return m3dPanel; }

 protected:
  void AddFrontPage() override;
  void BindFrontPage() override { m3dPanel.SetObject(&m3dInfo); }

 private:
  C3dInfo2 m3dInfo;
  CStackPanelInfo m3dPage;
  CAnaglyph2Panel m3dPanel;
};

// A video export with the aspect ratio and scaling on the first page.
class CAspectRatioVideoStackExportDialog : public CVideoStackExportDialog {
 public:
  explicit CAspectRatioVideoStackExportDialog(CWnd* parent = nullptr);
  ~CAspectRatioVideoStackExportDialog() override;
  void SetAspectRatio(const CAspectRatioInfo2& ratio) { mAspectRatio = ratio; }
  CAspectRatioInfo2& GetAspectRatio() { return mAspectRatio; }

 protected:
  void AddFrontPage() override;
  void BindFrontPage() override { mAspectRatioPanel.SetObject(&mAspectRatio); }

 private:
  CAspectRatioInfo2 mAspectRatio;
  CStackPanelInfo mAspectRatioPage;
  CAspectRatioInfo2Panel mAspectRatioPanel;
};

class CAudioStackExportDialog : public CStackExportDialog {
 public:
  explicit CAudioStackExportDialog(CWnd* parent = nullptr);
  ~CAudioStackExportDialog() override;

  void SetData(const CMediaWriter2& writer) { mWriter = writer; }
  CMediaWriter2& GetData() { return mWriter; }
  void SetupPanels() override;

  CAudioOutputTypePanel& GetFormatPanel() { return mFormatPanel; }
  CSaveFile2Panel& GetFilePanel() { return mFilePanel; }

 private:
  CMediaWriter2 mWriter;
  CMediaOutputFileNameMonitor mMonitor;
  CStackPanelInfo mFormatPage;
  CAudioOutputTypePanel mFormatPanel;
  CStackPanelInfo mWmPage;
  CWmOutput2Panel mWmPanel;
  CStackPanelInfo mRealPage;
  CRealProfilePanel mRealPanel;
  CStackPanelInfo mAudioPage;
  CAudioOutput2Panel mAudioPanel;
  CStackPanelInfo mAudioComplexityPage;
  CAudioComplexityPanel mAudioComplexityPanel;
  CStackPanelInfo mFilePage;
  CSaveFile2Panel mFilePanel;
};

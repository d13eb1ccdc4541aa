// The output type panels: the list of output formats and, for video, the
// "Video Only" and "Loop" switches and a "Configure..." button. The format
// chosen here decides which of the host's other panels are enabled, so each
// panel also carries those panels to its controller. Six panel classes share
// one template family and one routing.
#pragma once

#include "platform/mfc/Controls.h"
#include "studioui/controllers/OutputTypeControllers.h"
#include "studioui/panels/ResourcePanel.h"
#include "uikit/controls/SkinButtons.h"

// Base templates.
enum : UINT {
  kOutputTypePanelTemplate = 7030,
  kAudioOutputTypePanelTemplate = 7041,
  kVideoOutputTypePanelTemplate = 7042,
  kCaptureVideoOutputTypePanelTemplate = 7066,
  kDvOutputTypePanelTemplate = 7068,
};

enum : int {
  kFormatListId = 11092,
  kFormatLabelId = 11000,
  kConfigureId = 7064,
  kVideoOnlyId = 7039,
  kLoopId = 7065,
};

// The format list, which every type panel routes to EnterSplitterType.
template <class Controller>
class TOutputTypePanel : public TControllerPanel<Controller> {
 public:
  TOutputTypePanel(UINT baseTemplateId, ULONG applicationId, CWnd* parent)
      : TControllerPanel<Controller>(baseTemplateId, applicationId, parent) {}
  CComboBox& GetFormatList() { return mFormatList; }

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    TControllerPanel<Controller>::DoDataExchange(dx);
    DDX_Control(dx, kFormatListId, mFormatList);
  }
  afx_msg void OnSelchangeFormat() { this->mController.EnterSplitterType(); }

  CComboBox mFormatList;
};

class COutputType2Panel : public TOutputTypePanel<COutputType2Controller> {
 public:
  explicit COutputType2Panel(ULONG applicationId = 0, CWnd* parent = nullptr)
      : TOutputTypePanel(kOutputTypePanelTemplate, applicationId, parent) {}
  void SetupController() override { mController.SetControls(&mFormatList); }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  DECLARE_MESSAGE_MAP()

 private:
  CStatic mLabel;
};

class CAudioOutputTypePanel : public TOutputTypePanel<CAudioOutputTypeController> {
 public:
  explicit CAudioOutputTypePanel(ULONG applicationId = 0, CWnd* parent = nullptr)
      : TOutputTypePanel(kAudioOutputTypePanelTemplate, applicationId, parent) {}
  void SetupController() override;
  // Windows Media, RealMedia, first and second audio settings, audio
  // complexity.
  void SetPanels(CPanel* wm, CPanel* real, CPanel* audio1, CPanel* audio2, CPanel* audioComplexity) {
    mController.SetPanels(wm, real, audio1, audio2, audioComplexity);
  }
  CButton& GetConfigure() { return mConfigure; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  // The button is bound and handed over, but serves nothing here.
  afx_msg void OnButtonConfigure() {}
  DECLARE_MESSAGE_MAP()

 private:
  CButton mConfigure;
  CStatic mLabel;
};

// The video and the dynamic type panels: the format list, "Configure...",
// "Video Only" and "Loop".
template <class Controller>
class TMediaOutputTypePanel : public TOutputTypePanel<Controller> {
 public:
  TMediaOutputTypePanel(ULONG applicationId, CWnd* parent)
      : TOutputTypePanel<Controller>(kVideoOutputTypePanelTemplate, applicationId, parent) {}
  void SetupController() override {
    this->mController.SetControls(&this->mFormatList);
    this->mController.SetMoreControls(&mConfigure, &mVideoOnly, &mLoop);
  }
  BOOL OnInitDialog() override {
    TOutputTypePanel<Controller>::OnInitDialog();
    mVideoOnly.MakeTooltip("Do not keep the audio");
    return TRUE;
  }
  CButton& GetConfigure() { return mConfigure; }
  CTooltipButton& GetVideoOnly() { return mVideoOnly; }
  CButton& GetLoop() { return mLoop; }

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    TOutputTypePanel<Controller>::DoDataExchange(dx);
    DDX_Control(dx, kLoopId, mLoop);
    DDX_Control(dx, kConfigureId, mConfigure);
    DDX_Control(dx, kVideoOnlyId, mVideoOnly);
    DDX_Control(dx, kFormatLabelId, mLabel);
  }
  afx_msg void OnVideoOnly() { this->mController.EnterWantsAudio(); }
  afx_msg void OnConfigure() { this->mController.RunConfigurationDialog(); }
  afx_msg void OnLoop() { this->mController.EnterLoop(); }

  CButton mLoop;
  CButton mConfigure;
  CTooltipButton mVideoOnly;
  CStatic mLabel;
};

class CVideoOutputTypePanel : public TMediaOutputTypePanel<CVideoOutputTypeController> {
 public:
  explicit CVideoOutputTypePanel(ULONG applicationId = 0, CWnd* parent = nullptr)
      : TMediaOutputTypePanel(applicationId, parent) {}
  // TV standard, Windows Media, RealMedia, first and second video settings,
  // first and second audio settings, video complexity, key frames, audio
  // complexity, four further panels.
  void SetPanels(CPanel* tv, CPanel* wm, CPanel* real, CPanel* video1, CPanel* video2, CPanel* audio1, CPanel* audio2,
                 CPanel* videoComplexity, CPanel* keyFrames, CPanel* audioComplexity, CPanel* further1,
                 CPanel* further2, CPanel* further3, CPanel* further4) {
    mController.SetPanels(tv, wm, real, video1, video2, audio1, audio2, videoComplexity, keyFrames, audioComplexity,
                          further1, further2, further3, further4);
  }

 protected:
  DECLARE_MESSAGE_MAP()
};

class CDynamicOutputTypePanel : public TMediaOutputTypePanel<CDynamicOutputTypeController> {
 public:
  explicit CDynamicOutputTypePanel(ULONG applicationId = 0, CWnd* parent = nullptr)
      : TMediaOutputTypePanel(applicationId, parent) {}
  void OnEnable(bool enable) override { mController.OnEnable(enable); }
  // TV standard, Windows Media, RealMedia, video settings, audio settings,
  // video complexity, key frames, audio complexity, three further panels.
  void SetPanels(CPanel* tv, CPanel* wm, CPanel* real, CPanel* video, CPanel* audio, CPanel* videoComplexity,
                 CPanel* keyFrames, CPanel* audioComplexity, CPanel* further1, CPanel* further2, CPanel* further3) {
    mController.SetPanels(tv, wm, real, video, audio, videoComplexity, keyFrames, audioComplexity, further1, further2,
                          further3);
  }

 protected:
  DECLARE_MESSAGE_MAP()
};

class CCaptureVideoOutputTypePanel : public TOutputTypePanel<CVideoOutputTypeController> {
 public:
  explicit CCaptureVideoOutputTypePanel(ULONG applicationId = 0, CWnd* parent = nullptr)
      : TOutputTypePanel(kCaptureVideoOutputTypePanelTemplate, applicationId, parent) {}
  void SetupController() override;
  // The video panel's list without the second video and second audio
  // settings panels.
  void SetPanels(CPanel* tv, CPanel* wm, CPanel* real, CPanel* video, CPanel* audio, CPanel* videoComplexity,
                 CPanel* keyFrames, CPanel* audioComplexity, CPanel* further1, CPanel* further2, CPanel* further3,
                 CPanel* further4) {
    mController.SetPanels(tv, wm, real, video, nullptr, audio, nullptr, videoComplexity, keyFrames, audioComplexity,
                          further1, further2, further3, further4);
  }
  CButton& GetConfigure() { return mConfigure; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  // The button is bound and handed over, but serves nothing here.
  afx_msg void OnButtonConfigure() {}
  DECLARE_MESSAGE_MAP()

 private:
  CButton mConfigure;
};

class CDvOutputTypePanel : public TOutputTypePanel<CDvOutputController> {
 public:
  explicit CDvOutputTypePanel(ULONG applicationId = 0, CWnd* parent = nullptr)
      : TOutputTypePanel(kDvOutputTypePanelTemplate, applicationId, parent) {}
  void SetupController() override { mController.SetControls(&mFormatList); }

 protected:
  DECLARE_MESSAGE_MAP()
};

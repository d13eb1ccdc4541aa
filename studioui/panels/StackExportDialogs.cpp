#include "studioui/panels/StackExportDialogs.h"

// Video exports.

CVideoStackExportDialog::CVideoStackExportDialog(CWnd* parent)
    : CStackExportDialog(parent),
      mMonitor(false),
      mFormatPanel(1),
      mTvPanel(1),
      mWmPanel(1),
      mRealPanel(1),
      mVideoPanel(1),
      mModePanel(0),
      mQualityPanel(0),
      mBitratePanel(0),
      mQualityBitratePanel(0),
      mVideoComplexityPanel(1),
      mKeyFramePanel(1),
      mAudioPanel(1),
      mAudioComplexityPanel(1),
      mFilePanel(false, 1) {
  mMonitor.SetFile(&mWriter.GetFilePath());
  mMonitor.SetOutputType(&mWriter.GetMediaOutput());
}

CVideoStackExportDialog::~CVideoStackExportDialog() {
  UnbindVideoPages();
  mMonitor.SetOutputType(nullptr);
  mMonitor.SetFile(nullptr);
}

void CVideoStackExportDialog::AddVideoPages() {
  CPanelStack& stack = GetStack();
  stack.AddPanel(&mFormatPage, &mFormatPanel, "Format");
  stack.AddPanel(&mTvPage, &mTvPanel, "TV Standard");
  stack.AddPanel(&mWmPage, &mWmPanel, "Windows Media Settings");
  stack.AddPanel(&mRealPage, &mRealPanel, "RealMedia Settings");
  stack.AddPanel(&mVideoPage, &mVideoPanel, "Video Settings");
  stack.AddPanel(&mModePage, &mModePanel, "Mode");
  stack.AddPanel(&mQualityPage, &mQualityPanel, "Quality");
  stack.AddPanel(&mBitratePage, &mBitratePanel, "Bitrate");
  stack.AddPanel(&mQualityBitratePage, &mQualityBitratePanel, "Quality/Bitrate");
  stack.AddPanel(&mVideoComplexityPage, &mVideoComplexityPanel, "Video Complexity");
  stack.AddPanel(&mKeyFramePage, &mKeyFramePanel, "Key Frames");
  stack.AddPanel(&mAudioPage, &mAudioPanel, "Audio Settings");
  stack.AddPanel(&mAudioComplexityPage, &mAudioComplexityPanel, "Audio Complexity");
  stack.AddPanel(&mFilePage, &mFilePanel, "File Path");
}

void CVideoStackExportDialog::BindVideoPages() {
  mFormatPanel.SetPanels(&mTvPanel, &mWmPanel, &mRealPanel, &mVideoPanel, nullptr, &mAudioPanel, nullptr,
                         &mVideoComplexityPanel, &mKeyFramePanel, &mAudioComplexityPanel, nullptr, nullptr, nullptr,
                         nullptr);
  mVideoPanel.SetPanels(&mQualityPanel, &mBitratePanel, &mQualityBitratePanel, &mModePanel);
}

void CVideoStackExportDialog::SetupPanels() {
  AddFrontPage();
  AddVideoPages();
  BindVideoPages();
  BindFrontPage();
  CMediaOutput2& output = mWriter.GetMediaOutput();
  mFormatPanel.SetObject(&output);
  mTvPanel.SetObject(&output);
  mWmPanel.SetObject(&output);
  mRealPanel.SetObject(&output);
  mVideoPanel.SetObject(&output);
  mModePanel.SetObject(&output);
  mQualityPanel.SetObject(&output);
  mBitratePanel.SetObject(&output);
  mQualityBitratePanel.SetObject(&output);
  mVideoComplexityPanel.SetObject(&output.GetVideoOutput(0));
  mKeyFramePanel.SetObject(&output.GetVideoOutput(0));
  mAudioPanel.SetObject(&output);
  mAudioComplexityPanel.SetObject(&output.GetAudioOutput(0));
  mFilePanel.SetObject(&mWriter.GetFilePath());
  mFilePanel.SetOutput(&output);
}

void CVideoStackExportDialog::UnbindVideoPages() {
  // The pages let go of the working copy before it goes.
  mFormatPanel.SetPanels(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr);
  mVideoPanel.SetPanels(nullptr, nullptr, nullptr, nullptr);
  for (CObjectPanel* panel : std::initializer_list<CObjectPanel*>{
           &mFormatPanel, &mTvPanel, &mWmPanel, &mRealPanel, &mVideoPanel, &mModePanel, &mQualityPanel, &mBitratePanel,
           &mQualityBitratePanel, &mVideoComplexityPanel, &mKeyFramePanel, &mAudioPanel, &mAudioComplexityPanel,
           &mFilePanel})
    panel->SetObject(nullptr);
  mFilePanel.SetOutput(nullptr);
}

// 3-D.

C3dVideoStackExportDialog::C3dVideoStackExportDialog(CWnd* parent) : CVideoStackExportDialog(parent), m3dPanel(1) {}

C3dVideoStackExportDialog::~C3dVideoStackExportDialog() { m3dPanel.SetObject(nullptr); }

void C3dVideoStackExportDialog::AddFrontPage() { GetStack().AddPanel(&m3dPage, &m3dPanel, "3D"); }

// Aspect ratio.

CAspectRatioVideoStackExportDialog::CAspectRatioVideoStackExportDialog(CWnd* parent)
    : CVideoStackExportDialog(parent), mAspectRatioPanel(1) {}

CAspectRatioVideoStackExportDialog::~CAspectRatioVideoStackExportDialog() { mAspectRatioPanel.SetObject(nullptr); }

void CAspectRatioVideoStackExportDialog::AddFrontPage() {
  GetStack().AddPanel(&mAspectRatioPage, &mAspectRatioPanel, "AspectRatio");
}

// Audio exports.

CAudioStackExportDialog::CAudioStackExportDialog(CWnd* parent)
    : CStackExportDialog(parent),
      mMonitor(true),
      mFormatPanel(1),
      mWmPanel(1),
      mRealPanel(1),
      mAudioPanel(1),
      mAudioComplexityPanel(1),
      mFilePanel(true, 1) {
  mMonitor.SetFile(&mWriter.GetFilePath());
  mMonitor.SetOutputType(&mWriter.GetMediaOutput());
}

CAudioStackExportDialog::~CAudioStackExportDialog() {
  mFormatPanel.SetPanels(nullptr, nullptr, nullptr, nullptr, nullptr);
  for (CObjectPanel* panel : std::initializer_list<CObjectPanel*>{&mFormatPanel, &mWmPanel, &mRealPanel, &mAudioPanel,
                                                                  &mAudioComplexityPanel, &mFilePanel})
    panel->SetObject(nullptr);
  mFilePanel.SetOutput(nullptr);
  mMonitor.SetOutputType(nullptr);
  mMonitor.SetFile(nullptr);
}

void CAudioStackExportDialog::SetupPanels() {
  CPanelStack& stack = GetStack();
  stack.AddPanel(&mFormatPage, &mFormatPanel, "Format");
  stack.AddPanel(&mWmPage, &mWmPanel, "Windows Media Settings");
  stack.AddPanel(&mRealPage, &mRealPanel, "RealMedia Settings");
  stack.AddPanel(&mAudioPage, &mAudioPanel, "Audio Settings");
  stack.AddPanel(&mAudioComplexityPage, &mAudioComplexityPanel, "AudioComplexity Settings");
  stack.AddPanel(&mFilePage, &mFilePanel, "File Path");
  mFormatPanel.SetPanels(&mWmPanel, &mRealPanel, &mAudioPanel, nullptr, &mAudioComplexityPanel);
  CMediaOutput2& output = mWriter.GetMediaOutput();
  mFormatPanel.SetObject(&output);
  mWmPanel.SetObject(&output);
  mRealPanel.SetObject(&output);
  mAudioPanel.SetObject(&output);
  mAudioComplexityPanel.SetObject(&output.GetAudioOutput(0));
  mFilePanel.SetObject(&mWriter.GetFilePath());
  mFilePanel.SetOutput(&output);
}

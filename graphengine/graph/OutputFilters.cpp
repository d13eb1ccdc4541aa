#include "graphengine/graph/OutputFilters.h"

#include "corekit/media/FilterInterfaces.h"
#include "graphengine/graph/DirectShowGraph.h"
#include "platform/dshow/controls.h"

using namespace ownfilters;

namespace {

bool LoadFile(IBaseFilter* filter, const CString& path) {
  com::Ptr<IFileSourceFilter> source;
  if (!filter || FAILED(source.QueryFrom(filter, IID_IFileSourceFilter))) return false;
  std::u16string wide = com::Widen(path.str());
  return SUCCEEDED(source->Load(wide.c_str(), nullptr));
}

}  // namespace

CAudioRenderer::CAudioRenderer(CDirectShowGraph* graph, const char* name) : COutputFilter(graph, name) {
  mClsid = kDirectSoundRenderer;
  mPromptDirectX = true;
}

CVideoRenderer::CVideoRenderer(CDirectShowGraph* graph, const char* name) : COutputFilter(graph, name) {
  mClsid = kVideoMixingRenderer9;
  mFallbackClsid1 = kVideoMixingRenderer7;
  mFallbackClsid2 = kVideoRenderer;
  if (mGraph) mGraph->SetVideoRenderer(this);
}

CVideoRenderer::~CVideoRenderer() {
  if (mGraph) mGraph->SetVideoRenderer(nullptr);
}

bool CVideoRenderer::Create() {
  mClsid = mUseOldRenderer ? kVideoRenderer : kVideoMixingRenderer9;
  mFallbackClsid1 = mUseOldRenderer ? kVideoRenderer : kVideoMixingRenderer7;
  mFallbackClsid2 = kVideoRenderer;
  if (!COutputFilter::Create()) return false;
  DWORD mode = mUseOldRenderer ? VMR_ARMODE_NONE : VMR_ARMODE_LETTER_BOX;
  com::Ptr<IVMRAspectRatioControl9> control9;
  if (SUCCEEDED(control9.QueryFrom(mFilter, IID_IVMRAspectRatioControl9))) control9->SetAspectRatioMode(mode);
  com::Ptr<IVMRAspectRatioControl> control7;
  if (SUCCEEDED(control7.QueryFrom(mFilter, IID_IVMRAspectRatioControl))) control7->SetAspectRatioMode(mode);
  return true;
}

CUntimedRenderer::CUntimedRenderer(CDirectShowGraph* graph, const char* name) : COutputFilter(graph, name) {
  mClsid = kUntimedRenderer;
  mPromptInstallation = true;
}

CUntimedRenderer::~CUntimedRenderer() { CUntimedRenderer::Release(); }

bool CUntimedRenderer::Create() {
  if (!CDirectShowFilter::Create() || !QueryHeld(mFilter, IID_ISampleCount, mSampleCount)) return false;
  QueryHeld(mFilter, IID_IBlockSample, mBlockSample);
  return true;
}

void CUntimedRenderer::Release() {
  ReleaseInterface(mSampleCount);
  ReleaseInterface(mBlockSample);
  COutputFilter::Release();
}

ULONG CUntimedRenderer::GetSampleCount() {
  ULONG count = 0;
  return mSampleCount && SUCCEEDED(mSampleCount->GetSampleCount(&count)) ? count : 0;
}

C3dMixerFilter::C3dMixerFilter(CDirectShowGraph* graph, const char* name)
    : CDirectShowFilter(graph, name),
      mInputs{new CFilterPin(this, "Input 1", true), new CFilterPin(this, "Input 2", true)},
      mOutput(new CFilterPin(this, "Output", false)) {
  mClsid = k3dMixer;
  for (CFilterPin* pin : {mInputs[0], mInputs[1], mOutput}) pin->SearchTag(pin->GetLabel(), true);
}

C3dMixerFilter::~C3dMixerFilter() {
  C3dMixerFilter::Release();
  delete mInputs[0];
  delete mInputs[1];
  delete mOutput;
}

bool C3dMixerFilter::Create() {
  if (!CDirectShowFilter::Create()) return false;
  if (!QueryHeld(mFilter, IID_I3dMixer, mMixer)) {
    Release();
    return false;
  }
  mMixer->SetStereoFamily(mFamily);
  mMixer->SetLayout(mLayout);
  if (QueryHeld(mFilter, IID_I3dMixer2, mMixer2)) mMixer2->SetPairing(mPairing);
  return true;
}

void C3dMixerFilter::Release() {
  ReleaseInterface(mMixer2);
  ReleaseInterface(mMixer);
  mOutput->Release();
  mInputs[1]->Release();
  mInputs[0]->Release();
  CDirectShowFilter::Release();
}

void C3dMixerFilter::SetStereoFamily(int family) {
  mFamily = family;
  if (mMixer) mMixer->SetStereoFamily(family);
}

void C3dMixerFilter::SetLayout(int layout) {
  mLayout = layout;
  if (mMixer) mMixer->SetLayout(layout);
}

void C3dMixerFilter::SetPairing(int pairing) {
  mPairing = pairing;
  if (mMixer2) mMixer2->SetPairing(pairing);
}

CTeeBase::CTeeBase(CDirectShowGraph* graph, const char* name, const CLSID& clsid, bool tags)
    : CDirectShowFilter(graph, name),
      mInput(new CFilterPin(this, "Input", true)),
      mPreview(new CFilterPin(this, "Preview", false)),
      mCapture(new CFilterPin(this, "Capture", false)) {
  mClsid = clsid;
  mPromptDirectX = true;
  mInput->SearchTag("Input", true);
  mPreview->SearchTag("Preview", true);
  mCapture->SearchTag("Capture", true);
  if (tags) {
    mPreview->SearchTag2("Output1");
    mCapture->SearchTag2("Output2");
  }
}

CTeeBase::~CTeeBase() {
  CTeeBase::Release();
  delete mInput;
  delete mPreview;
  delete mCapture;
}

void CTeeBase::Release() {
  ReleaseInterface(mStreamControl);
  mCapture->Release();
  mPreview->Release();
  mInput->Release();
  CDirectShowFilter::Release();
}

bool CTeeBase::TakeStreamControl() {
  IPin* capture = mCapture->GetPin();
  return capture && QueryHeld(capture, IID_IAMStreamControl, mStreamControl);
}

CSmartTeeFilter::CSmartTeeFilter(CDirectShowGraph* graph, const char* name) : CTeeBase(graph, name, kSmartTee, false) {}

bool CSmartTeeFilter::Create() {
  if (!CDirectShowFilter::Create()) return false;
  if (!TakeStreamControl()) {
    Release();
    return false;
  }
  return true;
}

CTeeFilter::CTeeFilter(CDirectShowGraph* graph, const char* name) : CTeeBase(graph, name, kInfTee, true) {}

bool CTeeFilter::Create() {
  if (!CDirectShowFilter::Create()) return false;
  TakeStreamControl();
  return true;
}

CSubtitleMixerFilter::CSubtitleMixerFilter(CDirectShowGraph* graph, const char* name)
    : CDirectShowFilter(graph, name),
      mVideo(new CFilterPin(this, "Video", true)),
      mSubtitle(new CFilterPin(this, "Input", true)),
      mOutput(new CFilterPin(this, "Output", false)) {
  mClsid = kSubtitleMixer;
  mFallbackClsid1 = kSubtitleMixer2;
  mVideo->SearchTag("XForm In", true);
  mSubtitle->SearchTag("Subtitle", true);
  mOutput->SearchTag("Output", true);
}

CSubtitleMixerFilter::~CSubtitleMixerFilter() {
  CSubtitleMixerFilter::Release();
  delete mVideo;
  delete mSubtitle;
  delete mOutput;
}

void CSubtitleMixerFilter::Release() {
  mOutput->Release();
  mSubtitle->Release();
  mVideo->Release();
  CDirectShowFilter::Release();
}

bool CSubtitleMixerFilter::Create() {
  if (CDirectShowFilter::Create()) return true;
  Release();
  return false;
}

bool CSubtitleMixerFilter::CreateAlternative() {
  Release();
  std::swap(mClsid, mFallbackClsid1);
  return Create();
}

CMultiFilesReaderFilter::CMultiFilesReaderFilter(CDirectShowGraph* graph, const char* name)
    : CSourceFilter(graph, name) {}

void CMultiFilesReaderFilter::ClearFiles() {
  mFiles.clear();
  mStart = mEnd = 0;
}

bool CMultiFilesReaderFilter::LoadPath() { return LoadFile(mFilter, mPath); }

bool CMultiFilesReaderFilter::Create() {
  if (mFilter || !mGraph || !mGraph->GetGraph()) return false;
  bool done = false;
  if (!mFiles.empty()) {
    mClsid = kMultiFilesReader;
    com::Ptr<IMultiFileSource> files;
    if (CDirectShowFilter::Create() && SUCCEEDED(files.QueryFrom(mFilter, IID_IMultiFileSource))) {
      for (const std::string& file : mFiles) files->AddFile(file.c_str());
      files->SetStart(mStart);
      files->SetEnd(mEnd);
      done = true;
    }
  } else if (mClsid == GUID_NULL) {
    std::u16string path = com::Widen(mPath.str());
    std::u16string name = com::Widen(mName.str());
    if (SUCCEEDED(mGraph->GetGraph()->AddSourceFilter(path.c_str(), name.c_str(), &mFilter)) && mFilter) {
      CompleteCreate();
      done = true;
    } else {
      mFilter = nullptr;
    }
  } else {
    done = CDirectShowFilter::Create() && LoadPath();
  }
  if (!done) Release();
  return done;
}

CAudioCdReaderFilter::CAudioCdReaderFilter(CDirectShowGraph* graph, const char* name) : CSourceFilter(graph, name) {
  mClsid = kAudioCdReader;
}

bool CAudioCdReaderFilter::Create() {
  if (mAdapterId != 255 || mPath.IsEmpty()) {
    // Reading a track by drive address needs the reader's track selection,
    // which no reader here answers; a track file is read through its path.
    return false;
  }
  bool done = CDirectShowFilter::Create() && LoadFile(mFilter, mPath);
  if (!done) Release();
  return done;
}

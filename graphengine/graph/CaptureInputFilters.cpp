/*
 * Builds the sets of filters that feed a graph from audio, video, screen and DV devices, and hands
 * their output pins to whatever follows. CreateSelf loads the filters, Connect joins those inside
 * the set, and the pin getters then give the last pin of each branch. Derived sets add filters to
 * a base set and pass calls on to it. The wrapper objects last until the destructor, while Release
 * lets go of the filters they hold, and a failed CreateSelf ends with Release. Device names and
 * video sizes are stored in the wrappers and have to be set before CreateSelf.
 */
#include "graphengine/graph/CaptureInputFilters.h"

#include "graphengine/graph/CaptureFilters.h"
#include "graphengine/graph/DynamicPinsFilter.h"
#include "graphengine/graph/FilterPin.h"
#include "graphengine/graph/OutputFilters.h"
#include "graphengine/graph/OwnFilters.h"
#include "platform/dshow/base/mtype.h"

namespace {

// Create is skipped when a filter is already there, because a capture source drops its filter when
// created twice. The outcome is judged by the filter and not by Create's result, so a video device
// without a video pin, which stays loaded although its Create returns false, counts as made.
bool Make(CDirectShowFilter* wrapper) {
  if (!wrapper->GetFilter()) wrapper->Create();
  return wrapper->GetFilter() != nullptr;
}

// Lets the pin through for the first index of processing output and gives null for anything else.
// The caller has already evaluated the pin by then, so its wrapper must exist in either case.
CFilterPin* Only(CFilterPin* pin, EOutputType type, int index) {
  return type == kOutputProcessing && index == 0 ? pin : nullptr;
}

}  // namespace

// Channels must be equal. Bits are compared only when 8 or 16 are wanted; any other wanted value
// accepts every depth. The offered rate must be the wanted one or a whole multiple of it, so a
// lower rate never fits.
bool MatchesWaveType(DWORD rate, WORD channels, WORD bits, DWORD wantedRate, WORD wantedChannels, WORD wantedBits) {
  if (channels != wantedChannels || ((wantedBits == 8 || wantedBits == 16) && bits != wantedBits)) return false;
  // Multiples run up to twelve times the rate but not past 96000. For a wanted 11025, an offered
  // 44100 fits at k = 4, while 48000 falls between 44100 and 55125 and fails. For 44100 the loop
  // tries 44100 and 88200 and breaks at 132300.
  for (DWORD k = 1; k <= 12; ++k) {
    const DWORD multiple = wantedRate * k;
    if (multiple > 96000) break;
    if (rate == multiple) return true;
  }
  return false;
}

// Takes the first fitting type in the pin's own order, not the closest: if 22050 is wanted and the
// pin lists 44100 before it, 44100 is chosen. A null pin, or one without a real pin behind it,
// gives false, and chosen is written only on success.
bool FindWaveType(CFilterPin* pin, DWORD rate, WORD channels, WORD bits, CMediaType* chosen) {
  IPin* raw = pin ? pin->GetPin() : nullptr;
  IEnumMediaTypes* types = nullptr;
  if (!raw || FAILED(raw->EnumMediaTypes(&types)) || !types) return false;
  bool found = false;
  AM_MEDIA_TYPE* type = nullptr;
  while (!found && types->Next(1, &type, nullptr) == S_OK) {
    // The trailing cbSize field isn't needed, so a plain PCM block of 16 bytes passes as well as
    // the full 18. The last field read, the bits per sample, ends at byte 16.
    if (type->formattype == FORMAT_WaveFormatEx && type->pbFormat &&
        type->cbFormat >= sizeof(WAVEFORMATEX) - sizeof(WORD)) {
      const auto* wave = reinterpret_cast<const WAVEFORMATEX*>(type->pbFormat);
      if (MatchesWaveType(wave->nSamplesPerSec, wave->nChannels, wave->wBitsPerSample, rate, channels, bits)) {
        *chosen = *type;
        found = true;
      }
    }
    // Each type handed out by Next is freed here, the chosen one too, because the caller gets a
    // copy of its own.
    DeleteMediaType(type);
  }
  types->Release();
  return found;
}

// --- CAudioCaptureInputFilters2 ---

CAudioCaptureInputFilters2::CAudioCaptureInputFilters2(CDirectShowGraph* graph)
    : CInputFilters2(graph), mAudioCapture(new CAudioCaptureFilter(graph, "Audio Capture")) {}

CAudioCaptureInputFilters2::~CAudioCaptureInputFilters2() {
  // Virtual calls don't reach derived classes from a destructor, so each class names its own
  // Release. In a derived set the base part is therefore released more than once, and Release has
  // to bear being repeated.
  CAudioCaptureInputFilters2::Release();
  delete mAudioCapture;
}

// The error text is set before the set is emptied, so the caller finds a reason along with the
// false result.
bool CAudioCaptureInputFilters2::CreateSelf() {
  if (Make(mAudioCapture)) return true;
  SetErrorText("Unable to load the audio device.");
  Release();
  return false;
}

void CAudioCaptureInputFilters2::Release() { mAudioCapture->Release(); }

CFilterPin* CAudioCaptureInputFilters2::CaptureAudioPin() { return mAudioCapture->GetAudioPin(0); }

// The count depends on the output type alone and is the same before the device is loaded.
int CAudioCaptureInputFilters2::GetAudioPinCount(EOutputType type) { return type == kOutputProcessing ? 1 : 0; }

CFilterPin* CAudioCaptureInputFilters2::GetAudioPin(EOutputType type, int index) {
  return Only(CaptureAudioPin(), type, index);
}

// A null name is passed on as an empty one.
void CAudioCaptureInputFilters2::SetAudioSource(const char* device) { mAudioCapture->SetDevice(device ? device : ""); }
// With an empty line no mixer pin is found, so passing null switches off the current line and
// enables no other.
void CAudioCaptureInputFilters2::SetAudioConnector(const char* line) { mAudioCapture->SetInputLine(line ? line : ""); }
void CAudioCaptureInputFilters2::SetVolume(bool automatic, BYTE level) { mAudioCapture->SetLevel(automatic, level); }

// --- CAudioCaptureWithIndicatorInputFilters2 ---

CAudioCaptureWithIndicatorInputFilters2::CAudioCaptureWithIndicatorInputFilters2(CDirectShowGraph* graph)
    : CAudioCaptureInputFilters2(graph) {}

// The helper filters are null if Prepare never ran; Release tests for that, and delete accepts
// null.
CAudioCaptureWithIndicatorInputFilters2::~CAudioCaptureWithIndicatorInputFilters2() {
  CAudioCaptureWithIndicatorInputFilters2::Release();
  delete mIndicator;
  delete mTee;
  delete mDoubleBuffer;
}

// Has to run before CreateSelf and Connect, which use the Tee and the indicator without testing
// them. Later steps look at the mDoubleBuffer pointer and not at the flag, so the wish for a
// double buffer must be known by now. Repeated calls keep the existing wrappers.
bool CAudioCaptureWithIndicatorInputFilters2::Prepare() {
  if (mWantsDoubleBuffer && !mDoubleBuffer) mDoubleBuffer = new CDoubleBufferFilter(mGraph, "Double Buffer");
  if (!mTee) mTee = new CTeeFilter(mGraph, "Tee");
  if (!mIndicator) mIndicator = new CAudioIndicatorFilter(mGraph, "Audio Indicator");
  return true;
}

// The filters are made in the order of the chain, and the first failure stops the rest. An empty
// text marks a failure in the base set, which has already stored its own message.
bool CAudioCaptureWithIndicatorInputFilters2::CreateSelf() {
  const char* failure = nullptr;
  if (!CAudioCaptureInputFilters2::CreateSelf())
    failure = "";
  else if (mDoubleBuffer && !Make(mDoubleBuffer))
    failure = "Unable to create double buffer.";
  else if (!Make(mTee))
    failure = "Unable to create Tee.";
  else if (!Make(mIndicator))
    failure = "Unable to create audio indicator.";
  if (!failure) return true;
  // Storing the empty text would wipe out the message left by the base set.
  if (*failure) SetErrorText(failure);
  Release();
  return false;
}

// Chain: capture device, optional double buffer, Tee, and the indicator on the Tee's preview pin.
// The Tee's capture pin stays free for GetAudioPin to hand on.
bool CAudioCaptureWithIndicatorInputFilters2::Connect() {
  if (!CAudioCaptureInputFilters2::Connect()) return false;
  CMediaType wave;
  // If the device offers no fitting type, the first link is made without one instead of failing.
  const bool typed = FindWaveType(CaptureAudioPin(), mSampleRate, mChannels, mBits, &wave);
  const AM_MEDIA_TYPE* type = typed ? &wave : nullptr;
  CFilterPin* capture = CaptureAudioPin();
  CFilterPin* teeSource = capture;
  if (mDoubleBuffer) {
    if (!capture || !mDoubleBuffer->GetInputPin()->Connect(capture, type, true)) {
      SetErrorText("Unable to connect double buffer.");
      return false;
    }
    teeSource = mDoubleBuffer->GetOutputPin();
    // The wanted type is meant for the device's own output. Once that link is made, the buffer
    // joins the Tee without a type.
    type = nullptr;
  }
  // Without a double buffer this is the device's link, so the wanted type, if one was found, is
  // applied here.
  if (!teeSource || !mTee->GetInputPin()->Connect(teeSource, type, type != nullptr)) {
    SetErrorText("Unable to connect Tee.");
    return false;
  }
  if (!mIndicator->GetInputPin()->Connect(mTee->GetPreviewPin(), nullptr, true)) {
    SetErrorText("Unable to connect audio indicator.");
    return false;
  }
  return true;
}

// Works back from the end of the chain towards the device. Both pointers are still null if Prepare
// hasn't run.
void CAudioCaptureWithIndicatorInputFilters2::Disconnect() {
  if (mIndicator) mIndicator->GetInputPin()->Disconnect();
  if (mTee) mTee->GetInputPin()->Disconnect();
  CAudioCaptureInputFilters2::Disconnect();
}

void CAudioCaptureWithIndicatorInputFilters2::Release() {
  if (mDoubleBuffer) mDoubleBuffer->Release();
  if (mTee) mTee->Release();
  if (mIndicator) mIndicator->Release();
  CAudioCaptureInputFilters2::Release();
}

// The indicator's picture is offered as video for every output type, unlike the audio, which is
// for processing only. The count is 1 even before Prepare, when GetVideoPin still gives null.
int CAudioCaptureWithIndicatorInputFilters2::GetVideoPinCount(EOutputType) { return 1; }

CFilterPin* CAudioCaptureWithIndicatorInputFilters2::GetVideoPin(EOutputType, int index) {
  return index == 0 && mIndicator ? mIndicator->GetOutputPin() : nullptr;
}

int CAudioCaptureWithIndicatorInputFilters2::GetAudioPinCount(EOutputType type) {
  return type == kOutputProcessing ? 1 : 0;
}

CFilterPin* CAudioCaptureWithIndicatorInputFilters2::GetAudioPin(EOutputType type, int index) {
  if (type != kOutputProcessing || index != 0) return nullptr;
  // The furthest point that exists is offered: the Tee's capture pin, else the double buffer's
  // output, else the device itself. The real pin is tested too, since a wrapper can be there
  // without one.
  if (mTee && mTee->GetCapturePin() && mTee->GetCapturePin()->GetPin()) return mTee->GetCapturePin();
  if (mDoubleBuffer && mDoubleBuffer->GetFilter()) return mDoubleBuffer->GetOutputPin();
  return CaptureAudioPin();
}

// --- CVideoCaptureInputFilters2 ---

CVideoCaptureInputFilters2::CVideoCaptureInputFilters2(CDirectShowGraph* graph)
    : CAudioCaptureInputFilters2(graph),
      mVideoCapture(new CVideoCaptureFilter(graph, "Video Capture")),
      mTimeStamp(new CTimeStampFilter(graph, "Time Stamp")) {}

CVideoCaptureInputFilters2::~CVideoCaptureInputFilters2() {
  CVideoCaptureInputFilters2::Release();
  delete mTimeStamp;
  delete mVideoCapture;
}

// Doesn't go through the audio set's CreateSelf, because sound is optional here: the audio device
// is loaded only when mWantsAudio is set, and then its failure fails the whole set.
bool CVideoCaptureInputFilters2::CreateSelf() {
  const char* failure = nullptr;
  if (!Make(mVideoCapture)) {
    failure = "Unable to load video device.";
  } else {
    // The time stamp filter is part of the chain even when no stamp is wanted, since GetVideoPin
    // hands out its output; the switch merely turns it off. It is set before the filter is made,
    // so the filter starts in the right state.
    mTimeStamp->SetEnabled(mWantsTimeStamp ? 1 : 0);
    if (!Make(mTimeStamp))
      failure = "";
    else if (mWantsAudio && !Make(mAudioCapture))
      failure = "Unable to load audio device.";
  }
  if (!failure) return true;
  // An empty text means that this method has no message of its own to add.
  if (*failure) SetErrorText(failure);
  Release();
  return false;
}

// Joins just the camera to the time stamp filter. The audio pin needs no link inside the set and
// goes to the next stage directly.
bool CVideoCaptureInputFilters2::Connect() {
  return mTimeStamp->GetInputPin()->Connect(mVideoCapture->GetVideoPin(0), nullptr, true);
}

void CVideoCaptureInputFilters2::Release() {
  mTimeStamp->Release();
  mVideoCapture->Release();
  CAudioCaptureInputFilters2::Release();
}

int CVideoCaptureInputFilters2::GetVideoPinCount(EOutputType type) { return type == kOutputProcessing ? 1 : 0; }

CFilterPin* CVideoCaptureInputFilters2::GetVideoPin(EOutputType type, int index) {
  return Only(mTimeStamp->GetOutputPin(), type, index);
}

// Without wanted audio the set reports no audio pins, so the audio device, which was never loaded,
// isn't asked for one.
int CVideoCaptureInputFilters2::GetAudioPinCount(EOutputType type) {
  return mWantsAudio ? CAudioCaptureInputFilters2::GetAudioPinCount(type) : 0;
}

CFilterPin* CVideoCaptureInputFilters2::GetAudioPin(EOutputType type, int index) {
  return mWantsAudio ? CAudioCaptureInputFilters2::GetAudioPin(type, index) : nullptr;
}

void CVideoCaptureInputFilters2::SetVideoDevice(const char* device) { mVideoCapture->SetDevice(device ? device : ""); }
// Size and rate are only stored; the format is chosen while the device is being created, so a
// later change waits for the next creation.
void CVideoCaptureInputFilters2::SetWidth(WORD width) { mVideoCapture->SetWidth(width); }
void CVideoCaptureInputFilters2::SetHeight(WORD height) { mVideoCapture->SetHeight(height); }
void CVideoCaptureInputFilters2::SetFrameRate(double rate) { mVideoCapture->SetFrameRate(rate); }
void CVideoCaptureInputFilters2::SetWantsTimeStamp(bool wants) {
  mWantsTimeStamp = wants;
  // A loaded filter is switched at once; otherwise CreateSelf applies the stored wish.
  if (mTimeStamp->GetFilter()) mTimeStamp->SetEnabled(wants ? 1 : 0);
}
bool CVideoCaptureInputFilters2::HasSettings() { return mVideoCapture->HasSettings(); }
void CVideoCaptureInputFilters2::ShowSettings() { mVideoCapture->ShowSettings(); }

// --- CVideoCapture3dInputFilters2 ---

CVideoCapture3dInputFilters2::CVideoCapture3dInputFilters2(CDirectShowGraph* graph)
    : CVideoCaptureInputFilters2(graph), mVideoCapture2(new CVideoCaptureFilter(graph, "Video Capture 2")) {}

CVideoCapture3dInputFilters2::~CVideoCapture3dInputFilters2() {
  CVideoCapture3dInputFilters2::Release();
  delete mVideoCapture2;
}

bool CVideoCapture3dInputFilters2::CreateSelf() {
  if (!CVideoCaptureInputFilters2::CreateSelf()) return false;
  // The second camera is optional: with no name given, the set succeeds with the first one alone.
  // A named camera that can't be loaded fails the set and releases the first as well.
  if (mVideoCapture2->GetDisplayName().IsEmpty() || Make(mVideoCapture2)) return true;
  SetErrorText("Unable to load the second video device.");
  Release();
  return false;
}

void CVideoCapture3dInputFilters2::Release() {
  mVideoCapture2->Release();
  CVideoCaptureInputFilters2::Release();
}

// Two pins are reported even if no second camera was named, so callers must expect null for index
// 1.
int CVideoCapture3dInputFilters2::GetVideoPinCount(EOutputType type) { return type == kOutputProcessing ? 2 : 0; }

CFilterPin* CVideoCapture3dInputFilters2::GetVideoPin(EOutputType type, int index) {
  if (type != kOutputProcessing) return nullptr;
  // The first picture comes through the time stamp filter, the second straight from its camera.
  if (index == 0) return mTimeStamp->GetOutputPin();
  return index == 1 && mVideoCapture2->GetFilter() ? mVideoCapture2->GetVideoPin(0) : nullptr;
}

void CVideoCapture3dInputFilters2::SetVideoDevice2(const char* device) {
  mVideoCapture2->SetDevice(device ? device : "");
}
void CVideoCapture3dInputFilters2::SetWidth(WORD width) {
  // Both cameras get the same size and rate, so that the two pictures can match.
  CVideoCaptureInputFilters2::SetWidth(width);
  mVideoCapture2->SetWidth(width);
}
void CVideoCapture3dInputFilters2::SetHeight(WORD height) {
  CVideoCaptureInputFilters2::SetHeight(height);
  mVideoCapture2->SetHeight(height);
}
void CVideoCapture3dInputFilters2::SetFrameRate(double rate) {
  CVideoCaptureInputFilters2::SetFrameRate(rate);
  mVideoCapture2->SetFrameRate(rate);
}
bool CVideoCapture3dInputFilters2::HasSettings2() { return mVideoCapture2->HasSettings(); }
void CVideoCapture3dInputFilters2::ShowSettings2() { mVideoCapture2->ShowSettings(); }

// --- CScreenCaptureInputFilters2 ---

CScreenCaptureInputFilters2::CScreenCaptureInputFilters2(CDirectShowGraph* graph)
    : CAudioCaptureInputFilters2(graph), mScreenCapture(new CScreenCaptureFilter(graph, "Screen Capture")) {}

CScreenCaptureInputFilters2::~CScreenCaptureInputFilters2() {
  CScreenCaptureInputFilters2::Release();
  delete mScreenCapture;
}

// Both failures have a text of their own here, so no empty marker is needed. The audio device is
// tried only after the screen filter has loaded.
bool CScreenCaptureInputFilters2::CreateSelf() {
  const char* failure = nullptr;
  if (!Make(mScreenCapture))
    failure = "Unable to load screen capture.";
  else if (mWantsAudio && !Make(mAudioCapture))
    failure = "Unable to load audio devices.";
  if (!failure) return true;
  SetErrorText(failure);
  Release();
  return false;
}

// The screen filter's pin goes straight to the next stage, so there is something to join only when
// audio is wanted.
bool CScreenCaptureInputFilters2::Connect() { return !mWantsAudio || CAudioCaptureInputFilters2::Connect(); }

void CScreenCaptureInputFilters2::Release() {
  mScreenCapture->Release();
  CAudioCaptureInputFilters2::Release();
}

int CScreenCaptureInputFilters2::GetVideoPinCount(EOutputType type) { return type == kOutputProcessing ? 1 : 0; }
CFilterPin* CScreenCaptureInputFilters2::GetVideoPin(EOutputType type, int index) {
  return Only(mScreenCapture->GetVideoPin(0), type, index);
}
int CScreenCaptureInputFilters2::GetAudioPinCount(EOutputType type) {
  return mWantsAudio ? CAudioCaptureInputFilters2::GetAudioPinCount(type) : 0;
}
CFilterPin* CScreenCaptureInputFilters2::GetAudioPin(EOutputType type, int index) {
  return mWantsAudio ? CAudioCaptureInputFilters2::GetAudioPin(type, index) : nullptr;
}
void CScreenCaptureInputFilters2::SetCapture(int mode) { mScreenCapture->SetCaptureMode(mode); }
void CScreenCaptureInputFilters2::SetX(int x) { mScreenCapture->SetX(x); }
void CScreenCaptureInputFilters2::SetY(int y) { mScreenCapture->SetY(y); }
void CScreenCaptureInputFilters2::SetWidth(int width) { mScreenCapture->SetWidth(width); }
void CScreenCaptureInputFilters2::SetHeight(int height) { mScreenCapture->SetHeight(height); }
void CScreenCaptureInputFilters2::SetWindow(HWND window) { mScreenCapture->SetWindow(window); }
void CScreenCaptureInputFilters2::SetCaptureCursor(bool capture) { mScreenCapture->SetCaptureCursor(capture); }
void CScreenCaptureInputFilters2::SetBlockSize(int size) { mScreenCapture->SetBlockSize(size); }
void CScreenCaptureInputFilters2::SetFrameRate(double rate) { mScreenCapture->SetFrameRate(rate); }

// --- CDvCaptureInputFilters2 ---

CDvCaptureInputFilters2::CDvCaptureInputFilters2(CDirectShowGraph* graph)
    : CInputFilters2(graph),
      mCamcorder(new CVideoCaptureFilter(graph, "DV Capture")),
      mControl(new CCamcorderControl(mCamcorder)) {}

CDvCaptureInputFilters2::~CDvCaptureInputFilters2() {
  CDvCaptureInputFilters2::Release();
  // The control keeps a plain pointer to the camcorder's wrapper, so it goes first and never
  // outlives it.
  delete mControl;
  delete mCamcorder;
}

bool CDvCaptureInputFilters2::CreateSelf() {
  if (Make(mCamcorder)) return true;
  SetErrorText("Unable to load camcorder.");
  Release();
  return false;
}

void CDvCaptureInputFilters2::Release() {
  mControl->ReleaseInterface();
  mCamcorder->Release();
}

// DV leaves the set as one stream, to be split further on. The count is 1 before loading too,
// while the pin is null until the filter exists.
int CDvCaptureInputFilters2::GetStreamPinCount() { return 1; }
CFilterPin* CDvCaptureInputFilters2::GetStreamPin(int index) {
  return mCamcorder->GetFilter() ? mCamcorder->GetStreamPin(index) : nullptr;
}

void CDvCaptureInputFilters2::SetVideoDevice(const char* device) { mCamcorder->SetDevice(device ? device : ""); }
// True only for a device that reports itself as a VCR; other devices give false even if their
// transport answers.
bool CDvCaptureInputFilters2::HasCamcorderControl() { return mControl->IsVcr(); }
// The results of this and the following transport commands are dropped, so a device that can't be
// controlled simply doesn't react.
void CDvCaptureInputFilters2::CamcorderRecord() { mControl->Record(); }
void CDvCaptureInputFilters2::CamcorderPlay() { mControl->Play(); }
void CDvCaptureInputFilters2::CamcorderPause() { mControl->Pause(); }
void CDvCaptureInputFilters2::CamcorderStop() { mControl->Stop(); }
void CDvCaptureInputFilters2::CamcorderStepBackward() { mControl->StepBackward(); }
void CDvCaptureInputFilters2::CamcorderStepForward() { mControl->StepForward(); }
void CDvCaptureInputFilters2::CamcorderRewind() { mControl->Rewind(); }
void CDvCaptureInputFilters2::CamcorderFastForward() { mControl->FastForward(); }

// --- CDv3dCaptureInputFilters2 ---

CDv3dCaptureInputFilters2::CDv3dCaptureInputFilters2(CDirectShowGraph* graph)
    : CDvCaptureInputFilters2(graph),
      mCamcorder2(new CVideoCaptureFilter(graph, "DV Capture 2")),
      mControl2(new CCamcorderControl(mCamcorder2)) {}

CDv3dCaptureInputFilters2::~CDv3dCaptureInputFilters2() {
  CDv3dCaptureInputFilters2::Release();
  delete mControl2;
  delete mCamcorder2;
}

bool CDv3dCaptureInputFilters2::CreateSelf() {
  if (!CDvCaptureInputFilters2::CreateSelf()) return false;
  // The second camcorder is required, unlike the second camera of CVideoCapture3dInputFilters2,
  // which may be left unnamed.
  if (Make(mCamcorder2)) return true;
  SetErrorText("Unable to load the second camcorder.");
  Release();
  return false;
}

void CDv3dCaptureInputFilters2::Release() {
  mControl2->ReleaseInterface();
  mCamcorder2->Release();
  CDvCaptureInputFilters2::Release();
}

CFilterPin* CDv3dCaptureInputFilters2::GetStreamPin(int index) {
  if (index == 0) return CDvCaptureInputFilters2::GetStreamPin(0);
  // Index 1 of the set is pin 0 of the second device, because each camcorder numbers its own pins
  // from 0.
  return index == 1 && mCamcorder2->GetFilter() ? mCamcorder2->GetStreamPin(0) : nullptr;
}

void CDv3dCaptureInputFilters2::SetVideoDevice2(const char* device) { mCamcorder2->SetDevice(device ? device : ""); }
bool CDv3dCaptureInputFilters2::HasCamcorderControl2() { return mControl2->IsVcr(); }
// As in the commands below, the first device is addressed before the second, one after the other,
// and a failure of the first doesn't hold back the second.
void CDv3dCaptureInputFilters2::CamcorderRecord() {
  CDvCaptureInputFilters2::CamcorderRecord();
  mControl2->Record();
}
void CDv3dCaptureInputFilters2::CamcorderPlay() {
  CDvCaptureInputFilters2::CamcorderPlay();
  mControl2->Play();
}
void CDv3dCaptureInputFilters2::CamcorderPause() {
  CDvCaptureInputFilters2::CamcorderPause();
  mControl2->Pause();
}
// Each control tests its own device type, so a VCR and a camera used as a pair are stopped in
// different modes.
void CDv3dCaptureInputFilters2::CamcorderStop() {
  CDvCaptureInputFilters2::CamcorderStop();
  mControl2->Stop();
}
void CDv3dCaptureInputFilters2::CamcorderStepBackward() {
  CDvCaptureInputFilters2::CamcorderStepBackward();
  mControl2->StepBackward();
}
void CDv3dCaptureInputFilters2::CamcorderStepForward() {
  CDvCaptureInputFilters2::CamcorderStepForward();
  mControl2->StepForward();
}
// Each control goes by its own state: if one device is stopped and the other playing, the first
// winds its tape and the second plays backwards at its fastest. Fast forward behaves likewise.
void CDv3dCaptureInputFilters2::CamcorderRewind() {
  CDvCaptureInputFilters2::CamcorderRewind();
  mControl2->Rewind();
}
void CDv3dCaptureInputFilters2::CamcorderFastForward() {
  CDvCaptureInputFilters2::CamcorderFastForward();
  mControl2->FastForward();
}

// --- CDvAudioCaptureInputFilters2 ---

CDvAudioCaptureInputFilters2::CDvAudioCaptureInputFilters2(CDirectShowGraph* graph)
    : CDvCaptureInputFilters2(graph),
      mSplitter(new CSplitterFilter(graph, "DV Splitter")),
      mVideoBlock(new CUntimedRenderer(graph, "Video Block")) {
  // The id is fixed here so that it is in place before CreateSelf makes the splitter.
  mSplitter->SetId(kDvSplitter);
}

CDvAudioCaptureInputFilters2::~CDvAudioCaptureInputFilters2() {
  CDvAudioCaptureInputFilters2::Release();
  delete mVideoBlock;
  delete mSplitter;
}

// Loads the camcorder, the splitter that separates its stream, and a renderer that takes up the
// video. An empty text again keeps the message of the base set.
bool CDvAudioCaptureInputFilters2::CreateSelf() {
  const char* failure = nullptr;
  if (!CDvCaptureInputFilters2::CreateSelf())
    failure = "";
  else if (!Make(mSplitter))
    failure = "Unable to load DV splitter.";
  else if (!Make(mVideoBlock))
    failure = "Unable to load video block.";
  if (!failure) return true;
  if (*failure) SetErrorText(failure);
  Release();
  return false;
}

bool CDvAudioCaptureInputFilters2::Connect() {
  // With either filter not loaded there is nothing to join, and this counts as success.
  if (!mSplitter->GetFilter() || !mVideoBlock->GetFilter()) return true;
  // The splitter is fed first, so that it has its stream before its video output is connected.
  if (!mSplitter->GetInputPin()->Connect(CDvCaptureInputFilters2::GetStreamPin(0), nullptr, true)) {
    SetErrorText("Unable to connect the splitter.");
    return false;
  }
  // The video ends in the untimed renderer, and the audio pin is left open for GetAudioPin to hand
  // on.
  if (!mVideoBlock->GetInputPin()->Connect(mSplitter->GetVideoPin(0), nullptr, true)) {
    SetErrorText("Unable to connect video block.");
    return false;
  }
  return true;
}

// Releases from the end of the chain back to the camcorder, the reverse of the order in which
// CreateSelf loaded them.
void CDvAudioCaptureInputFilters2::Release() {
  mVideoBlock->Release();
  mSplitter->Release();
  CDvCaptureInputFilters2::Release();
}

int CDvAudioCaptureInputFilters2::GetAudioPinCount(EOutputType type) { return type == kOutputProcessing ? 1 : 0; }
CFilterPin* CDvAudioCaptureInputFilters2::GetAudioPin(EOutputType type, int index) {
  return Only(mSplitter->GetAudioPin(0), type, index);
}

/*
 * Finds capture devices by name, loads them as filters into the graph and adjusts these and other
 * filters through their COM interfaces. For a source, Create goes through CreateCapture, which
 * binds a device of the wanted category and adds it to the graph; the audio source then sets its
 * mixer line, level and buffers, and the video source picks a stream format. Device, size and
 * frame rate therefore have to be set before Create, while line and level may also change later.
 * The control classes, apart from CDvDecoderControl, work on the interface that
 * CFilterControl::Control fetched first and kept.
 */
#include "graphengine/graph/CaptureFilters.h"

#include "graphengine/system/EngineSettings.h"

#include <cmath>
#include <cstdlib>

#include "corekit/media/FilterInterfaces.h"
#include "graphengine/catalog/CodecsInfo.h"
#include "graphengine/graph/DirectShowGraph.h"
#include "graphengine/graph/DirectShowUtils.h"
#include "platform/dshow/controls.h"
#include "platform/win32/profile.h"
#include "winkit/DirectoryUtils.h"

namespace {

// The file name is appended as is, so the directory string has to end with a separator.
std::string SettingsFile() { return std::string(UDirectoryUtils::GetCommonAppDataDirectory()) + "settings.ini"; }

}  // namespace

CCaptureSourceFilter::CCaptureSourceFilter(CDirectShowGraph* graph, const char* name, const GUID& category)
    : CSourceFilter(graph, name), mCategory(category) {}

// Once a device name is set, it alone decides the match; the friendly name counts only while
// mDeviceName is empty. Both comparisons are exact, so a difference in case or spacing means no
// match.
bool CCaptureSourceFilter::CreateFromCategory(const GUID& category) {
  return BindFromCategory(
      category,
      [this](const std::string& display, const std::string& friendly) {
        return mDeviceName.IsEmpty() ? friendly == mDisplayName.str() : display == mDeviceName.str();
      },
      CLSCTX_ALL);
}

// Expects no filter to be loaded yet: a call with one present drops it and reports false. On
// success the filter is bound and in the graph; on failure nothing is held.
bool CCaptureSourceFilter::CreateCapture() {
  if (mFilter) {
    Release();  // the next call makes the filter afresh
    return false;
  }
  if (mGraph && mGraph->GetGraph() && CreateFromCategory(mCategory)) {
    std::u16string name = com::Widen(mName.str());
    if (SUCCEEDED(mGraph->GetGraph()->AddFilter(mFilter, name.c_str()))) return true;
  }
  // Also reached when the device was bound but the graph refused it, so the bound filter is let go
  // here. The call is virtual, and a video source drops its extra interfaces too.
  Release();
  return false;
}

CAudioCaptureFilter::CAudioCaptureFilter(CDirectShowGraph* graph, const char* name)
    : CCaptureSourceFilter(graph, name, CLSID_AudioInputDeviceCategory) {}

// The text is kept as the friendly name and also looked up in the device catalog, if there is one.
// When the lookup gives an empty name, binding falls back to the friendly name.
void CAudioCaptureFilter::SetDevice(const char* text) {
  mDisplayName = text;
  if (CAudioDevicesInfo::sInfo) mDeviceName = CAudioDevicesInfo::sInfo->FindDevice(text);
}

// Walks the filter's pins for an input pin named like mInputLine. The reference that Next gave for
// the match passes to the caller; pins that don't match are released on the way.
IPin* CAudioCaptureFilter::FindLinePin() {
  if (!mFilter || mInputLine.IsEmpty()) return nullptr;
  com::Ptr<IEnumPins> pins;
  if (FAILED(mFilter->EnumPins(pins.Receive())) || !pins) return nullptr;
  IPin* pin = nullptr;
  ULONG fetched = 0;
  while (pins->Next(1, &pin, &fetched) == S_OK && fetched == 1) {
    PIN_DIRECTION direction;
    PIN_INFO info{};
    if (SUCCEEDED(pin->QueryDirection(&direction)) && direction == PINDIR_INPUT &&
        SUCCEEDED(pin->QueryPinInfo(&info))) {
      // QueryPinInfo adds a reference to the owning filter, which would leak if it weren't
      // released for each pin looked at.
      if (info.pFilter) info.pFilter->Release();
      if (com::Narrow(info.achName) == mInputLine.str()) return pin;
    }
    pin->Release();
  }
  return nullptr;
}

void CAudioCaptureFilter::EnableLine(bool enable) {
  com::Ptr<IPin> line;
  // Attach takes over the reference from FindLinePin without adding another, so the pin is
  // released once, on return.
  line.Attach(FindLinePin());
  com::Ptr<IAMAudioInputMixer> mixer;
  if (line && SUCCEEDED(mixer.QueryFrom(line.get(), IID_IAMAudioInputMixer))) mixer->put_Enable(enable);
}

void CAudioCaptureFilter::ApplyLevel() {
  com::Ptr<IPin> line;
  line.Attach(FindLinePin());
  com::Ptr<IAMAudioInputMixer> mixer;
  if (line && SUCCEEDED(mixer.QueryFrom(line.get(), IID_IAMAudioInputMixer)))
    mixer->put_MixLevel(mAutoLevel ? -1.0 : mLevel * 0.01);
}

// Must run before the audio pin is connected, since buffer suggestions count only while the
// connection is still to be negotiated.
void CAudioCaptureFilter::ApplySoundCardBuffer() {
  if (!CAudioCapture2::GetSettingUseSoundCardBuffer() || GetAudioPinCount() == 0) return;
  com::Ptr<IAMBufferNegotiation> negotiation;
  IPin* pin = GetAudioPin(0)->GetPin();
  if (!pin || FAILED(negotiation.QueryFrom(pin, IID_IAMBufferNegotiation))) return;
  // Asks for three buffers; the negative values leave size, alignment and prefix to the filter.
  ALLOCATOR_PROPERTIES properties{3, -1, -1, -1};
  negotiation->SuggestAllocatorProperties(&properties);
}

// Only loading the device decides the result. A device without the named line or a mixer still
// counts as created.
bool CAudioCaptureFilter::Create() {
  if (!CreateCapture()) return false;
  EnableLine(true);
  ApplyLevel();
  ApplySoundCardBuffer();
  return true;
}

void CAudioCaptureFilter::SetInputLine(const char* name) {
  // The old line has to be switched off before mInputLine changes, because FindLinePin looks it up
  // by that name. Before creation only the name is stored, and Create enables the line.
  if (mFilter) EnableLine(false);
  mInputLine = name;
  if (mFilter) EnableLine(true);
}

void CAudioCaptureFilter::SetLevel(bool automatic, BYTE percent) {
  if (automatic == mAutoLevel && percent == mLevel) return;
  mAutoLevel = automatic;
  mLevel = percent;
  ApplyLevel();
}

CVideoCaptureFilter::CVideoCaptureFilter(CDirectShowGraph* graph, const char* name)
    : CCaptureSourceFilter(graph, name, CLSID_VideoInputDeviceCategory) {}

// The base destructor can't reach this override, so the two interfaces are released here.
CVideoCaptureFilter::~CVideoCaptureFilter() { CVideoCaptureFilter::Release(); }

void CVideoCaptureFilter::SetDevice(const char* text) {
  mDisplayName = text;
  if (CVideoDevicesInfo::sInfo) mDeviceName = CVideoDevicesInfo::sInfo->FindDevice(text);
}

// Interfaces taken from the filter and its pin go first, the filter itself last.
void CVideoCaptureFilter::Release() {
  ::ReleaseInterface(mVideoControl);
  ::ReleaseInterface(mStreamConfig);
  CCaptureSourceFilter::Release();
}

bool CVideoCaptureFilter::Create() {
  if (!CreateCapture()) return false;
  if (GetVideoPinCount() == 0) return false;  // the device filter stays in the graph
  if (IPin* pin = GetVideoPin(0)->GetPin()) {
    // The stream format belongs to the output pin, video control to the filter as a whole.
    QueryHeld(pin, IID_IAMStreamConfig, mStreamConfig);
    QueryHeld(mFilter, IID_IAMVideoControl, mVideoControl);
  }
  // Finding no fitting format isn't a failure; the device then keeps its current one.
  ChooseFormat();
  return true;
}

// On a match this writes the wanted frame time into the caller's format block, so the type can go
// straight to SetFormat.
bool CVideoCaptureFilter::MatchesFormat(AM_MEDIA_TYPE* type) const {
  EColorFormat format = UDirectShowUtils::GetColorFormat(type);
  if (format == kColorNone || format == kColorRgb8 || !type->pbFormat) return false;
  BITMAPINFOHEADER* bitmap = nullptr;
  REFERENCE_TIME* frameTime = nullptr;
  // The block's size is checked before the cast, so a short block is turned down rather than read
  // past its end.
  if (type->formattype == FORMAT_VideoInfo && type->cbFormat >= sizeof(VIDEOINFOHEADER)) {
    auto* info = reinterpret_cast<VIDEOINFOHEADER*>(type->pbFormat);
    bitmap = &info->bmiHeader;
    frameTime = &info->AvgTimePerFrame;
  } else if (type->formattype == FORMAT_VideoInfo2 && type->cbFormat >= sizeof(VIDEOINFOHEADER2)) {
    auto* info = reinterpret_cast<VIDEOINFOHEADER2*>(type->pbFormat);
    bitmap = &info->bmiHeader;
    frameTime = &info->AvgTimePerFrame;
  }
  // Sizes are compared without sign because a negative height marks a top-down image: 320 by -240
  // matches 320 by 240.
  if (!bitmap || std::labs(bitmap->biWidth) != mWidth || std::labs(bitmap->biHeight) != mHeight) return false;
  // Frame time counts units of 100 ns, rounded to the nearest: 25 frames per second give 400000,
  // and 29.97 give 333667. A rate of 0 keeps the device's own timing.
  if (mFrameRate != 0) *frameTime = static_cast<REFERENCE_TIME>(10000000.0 / mFrameRate + 0.5);
  return true;
}

void CVideoCaptureFilter::ChooseFormat() {
  if (!mStreamConfig || mWidth == 0 || mHeight == 0) return;
  int count = 0, size = 0;
  // GetStreamCaps fills a structure of the reported size, so a size other than that of the caps
  // buffer ends the choice here.
  if (FAILED(mStreamConfig->GetNumberOfCapabilities(&count, &size)) || size != 128) return;
  for (int i = 0; i < count; ++i) {
    AM_MEDIA_TYPE* type = nullptr;
    BYTE caps[128];
    if (FAILED(mStreamConfig->GetStreamCaps(i, &type, caps)) || !type) continue;
    bool match = MatchesFormat(type);
    if (match) mStreamConfig->SetFormat(type);
    // The type was allocated for this caller and is freed on both outcomes, but only after
    // SetFormat has used it.
    DeleteMediaType(type);
    if (match) return;
  }
}

// A missing file or key reads as 0, which means off.
bool CAudioCapture2::GetSettingUseSoundCardBuffer() {
  return GetPrivateProfileIntA("Sound Card", "Hardware Buffer", 0, SettingsFile().c_str()) != 0;
}

void CAudioCapture2::SetSettingUseSoundCardBuffer(bool use) {
  // Writing the setting can create the file but not its directory, so the directory comes first.
  UDirectoryUtils::CreateDirectoryIfNotExist(UDirectoryUtils::GetCommonAppDataDirectory());
  WritePrivateProfileStringA("Sound Card", "Hardware Buffer", use ? "1" : "0", SettingsFile().c_str());
}

void CFilterControl::ReleaseInterface() {
  if (mControl) mControl->Release();
  // Clearing the pointer makes the next Control call query again, as is needed once the wrapper
  // has a new filter.
  mControl = nullptr;
}

// The cache ignores iid once it is filled, so one object must keep asking for the same interface.
// The result carries no reference for the caller.
IUnknown* CFilterControl::Control(REFIID iid) {
  IBaseFilter* filter = mFilterWrapper ? mFilterWrapper->GetFilter() : nullptr;
  if (!mControl) QueryHeld(filter, iid, mControl);
  return mControl;
}

ULONG CMpegAudioDecoderControl::GetDualMode(bool left, bool right) {
  // Neither flag set keeps both channels, as both set does: no channel is
  // dropped unless one was chosen.
  if (left == right) return AM_MPEG_AUDIO_DUAL_MERGE;
  return left ? AM_MPEG_AUDIO_DUAL_LEFT : AM_MPEG_AUDIO_DUAL_RIGHT;
}

bool CMpegAudioDecoderControl::Configure() {
  if (!CLocalSetting::sSettings) return false;
  const CSettingDecodeMpeg& mpeg = CLocalSetting::sSettings->GetDecodeMpeg();
  return Configure(mpeg.GetLeft(), mpeg.GetRight());
}

bool CMpegAudioDecoderControl::Configure(bool left, bool right) {
  // The cast holds because the cached pointer came from a query for this very interface.
  auto* decoder = static_cast<IMpegAudioDecoder*>(Control(IID_IMpegAudioDecoder));
  return decoder && SUCCEEDED(decoder->put_DualMode(GetDualMode(left, right)));
}

bool CDmoDecoderControl::Configure() {
  auto* wrapper = static_cast<IDMOWrapperFilter*>(Control(IID_IDMOWrapperFilter));
  com::Ptr<IUnknown> object;  // the hosted media object
  com::Ptr<IPropertyBag> bag;
  // The property bag is reached through the hosted object, so the object has to be obtained first.
  if (!wrapper || FAILED(object.QueryFrom(wrapper, IID_IMediaObject)) ||
      FAILED(bag.QueryFrom(object.get(), IID_IPropertyBag)))
    return false;
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_BOOL;
  value.boolVal = 1;
  return SUCCEEDED(bag->Write(u"_HIRESOUTPUT", &value));
}

bool CQtDecoderControl::Configure() {
  auto* option = static_cast<IQtDecoderOption*>(Control(IID_IQtDecoderOption));
  return option && SUCCEEDED(option->SetQuickTimeBlock(mBlock));
}

bool CAnimatedGifMuxControl::SetLoop(bool loop) {
  auto* mux = static_cast<IAnimatedGifMux*>(Control(IID_IAnimatedGifMux));
  return mux && SUCCEEDED(mux->SetLoop(loop));
}

CCamcorderControl::~CCamcorderControl() { ::ReleaseInterface(mTransport); }

// Both the device and the transport interface are needed. One that is still missing is asked for
// again on the next call.
bool CCamcorderControl::IsAvailable() {
  Control(IID_IAMExtDevice);
  if (!mTransport) QueryHeld(mFilterWrapper ? mFilterWrapper->GetFilter() : nullptr, IID_IAMExtTransport, mTransport);
  return mControl && mTransport;
}

bool CCamcorderControl::SetMode(LONG mode) { return IsAvailable() && SUCCEEDED(mTransport->put_Mode(mode)); }

bool CCamcorderControl::Record() { return SetMode(ED_MODE_RECORD); }
bool CCamcorderControl::Play() { return SetMode(ED_MODE_PLAY); }
// A recorder stops its tape, while any other device is put into record freeze.
bool CCamcorderControl::Stop() { return IsAvailable() && SetMode(IsVcr() ? ED_MODE_STOP : ED_MODE_RECORD_FREEZE); }
bool CCamcorderControl::Pause() { return SetMode(ED_MODE_FREEZE); }
bool CCamcorderControl::FastForward() {
  // From a standstill the tape is wound; in any other state it goes to the fastest forward play.
  // Rewind chooses the same way.
  return IsAvailable() && SetMode(GetState() == 2 ? ED_MODE_FF : ED_MODE_PLAY_FASTEST_FWD);
}
bool CCamcorderControl::Rewind() {
  return IsAvailable() && SetMode(GetState() == 2 ? ED_MODE_REW : ED_MODE_PLAY_FASTEST_REV);
}
bool CCamcorderControl::StepForward() { return SetMode(ED_MODE_STEP_FWD); }
bool CCamcorderControl::StepBackward() { return SetMode(ED_MODE_STEP_REV); }

bool CCamcorderControl::IsVcr() {
  LONG type = 0;
  double unused = 0;
  return IsAvailable() &&
         SUCCEEDED(static_cast<IAMExtDevice*>(mControl)->GetCapability(ED_DEVCAP_DEVICE_TYPE, &type, &unused)) &&
         type == ED_DEVTYPE_VCR;
}

// The fastest play modes combine two values: 9 is fast forward 8 plus play 1, and 17 is rewind 16
// plus play 1. A failed read gives 0, just as an unlisted mode does.
int CCamcorderControl::GetState() {
  LONG mode = 0;
  if (!IsAvailable() || FAILED(mTransport->get_Mode(&mode))) return 0;
  switch (mode) {
    case ED_MODE_PLAY:
      return 1;
    case ED_MODE_STOP:
      return 2;
    case ED_MODE_FREEZE:
      return 4;
    case ED_MODE_FF:
      return 8;
    case ED_MODE_REW:
      return 16;
    case ED_MODE_PLAY_FASTEST_FWD:
      return 9;
    case ED_MODE_PLAY_FASTEST_REV:
      return 17;
  }
  return 0;
}

bool CDvEncoderControl::QueryEncoder() { return Control(IID_IDVEnc) != nullptr; }

bool CDvEncoderControl::Configure() {
  if (!QueryEncoder()) return false;
  // TV type 1, the default, passes 2000 and any other type 2001; the remaining arguments are
  // fixed.
  return SUCCEEDED(
      static_cast<IDVEnc*>(mControl)->put_IFormatResolution(mTvType == 1 ? 2000 : 2001, 2007, 2012, FALSE, nullptr));
}

// The display is set just this once, so the wrapper must already have its filter when this object
// is made. The interface isn't kept.
CDvDecoderControl::CDvDecoderControl(CDirectShowFilter* filter) : CFilterControl(filter) {
  com::Ptr<IIPDVDec> display;
  if (filter && filter->GetFilter() && SUCCEEDED(display.QueryFrom(filter->GetFilter(), IID_IIPDVDec)))
    display->put_IPDisplay(1000);
}

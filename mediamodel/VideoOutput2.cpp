/*
 * Keeps the video side of an output: the wanted format, the keep flags, the encoding options and
 * an opaque settings block for the encoder. Two rules link it to the base class: grey scale
 * excludes remux, and a new encoder name empties the settings block. Both work through the
 * Validate and SideEffect hooks, so they hold for changes made with the setters, while loading
 * writes the members directly. ShortCut fills the format from a disc preset.
 */
#include "mediamodel/VideoOutput2.h"

IMPLEMENT_PERSISTENT_CLASS(CVideoOutput2, CTrackOutput, kType)

CVideoOutput2::CVideoOutput2()
    : mKeepSize(true),
      mKeepFrameRate(true),
      mGreyScale(false),
      mVideoMode(kVideoModeNormal),
      mKeyFrame(15),
      mLatency(4) {
  // A base class member cannot appear in the initializer list, so it is assigned here.
  mBitrate = 320000;
  mVideoInfo.SetWidth(320);
  mVideoInfo.SetHeight(240);
  mVideoInfo.SetFrameRate(29.97);
}

CVideoOutput2::CVideoOutput2(const CVideoOutput2& other)
    : CTrackOutput(other),
      mVideoInfo(other.mVideoInfo),
      mKeepSize(other.mKeepSize),
      mKeepFrameRate(other.mKeepFrameRate),
      mGreyScale(other.mGreyScale),
      mVideoMode(other.mVideoMode),
      mKeyFrame(other.mKeyFrame),
      mLatency(other.mLatency),
      mSettings(other.mSettings) {}

CVideoOutput2& CVideoOutput2::operator=(const CVideoOutput2& other) {
  if (this == &other) return *this;
  CTrackOutput::operator=(other);
  mVideoInfo = other.mVideoInfo;
  mKeepSize = other.mKeepSize;
  mKeepFrameRate = other.mKeepFrameRate;
  mGreyScale = other.mGreyScale;
  mVideoMode = other.mVideoMode;
  mKeyFrame = other.mKeyFrame;
  mLatency = other.mLatency;
  mSettings = other.mSettings;
  return *this;
}

CVideoOutput2::~CVideoOutput2() = default;

void CVideoOutput2::SaveSelf(const char* key, CPersistStorage& storage) {
  CTrackOutput::SaveSelf(key, storage);
  mVideoInfo.Save(kInfoTag, storage);
  storage.Save(kKeepSizeTag, mKeepSize);
  storage.Save(kKeepFrameRateTag, mKeepFrameRate);
  storage.Save(kGreyScaleTag, mGreyScale);
  // Stored as a plain number, which LoadEnum turns back into the enum.
  storage.Save(kVideoModeTag, static_cast<LONG>(mVideoMode));
  storage.Save(kKeyFrameTag, mKeyFrame);
  storage.Save(kLatencyTag, mLatency);
  mSettings.Save(kSettingsTag, storage);
}

// The settings block is loaded before the old names are replaced, and the name is assigned without
// SetDisplayName. The setter's side effect would empty the block, which still applies to the
// renamed encoder.
void CVideoOutput2::LoadSelf(const char* key, CPersistStorage& storage) {
  CTrackOutput::LoadSelf(key, storage);
  mVideoInfo.Load(kInfoTag, storage);
  storage.Load(kKeepSizeTag, mKeepSize);
  storage.Load(kKeepFrameRateTag, mKeepFrameRate);
  storage.Load(kGreyScaleTag, mGreyScale);
  LoadEnum(storage, kVideoModeTag, mVideoMode);
  storage.Load(kKeyFrameTag, mKeyFrame);
  storage.Load(kLatencyTag, mLatency);
  mSettings.Load(kSettingsTag, storage);
  // Encoders that were renamed; their settings still apply.
  if (mDisplayName == "MPEG-4 Video ISMA Profile 0")
    mDisplayName = "MPEG-4 Video Basic";
  else if (mDisplayName == "MPEG-4 Video ISMA Profile 1")
    mDisplayName = "MPEG-4 Video Improved";
}

// Refuses remux for as long as grey scale is on; otherwise the request passes unchanged.
bool CVideoOutput2::ValidateRemux(bool remux) { return mGreyScale ? false : remux; }

void CVideoOutput2::SideEffectDisplayNameChanged() {
  CTrackOutput::SideEffectDisplayNameChanged();
  SetSettings(nullptr, 0);
}

// Covers the case where remux was already on when grey scale is switched on. Switching grey scale
// off does not bring remux back.
void CVideoOutput2::SideEffectGreyScaleChanged() {
  if (mGreyScale) SetRemux(false);
}

bool CVideoOutput2::ValidateGreyScale(bool grey) { return grey; }

IMPLEMENT_PLAIN_DATA_PROPERTY(CVideoOutput2, KeepSize, bool, bool, mKeepSize, kKeepSizeChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CVideoOutput2, KeepFrameRate, bool, bool, mKeepFrameRate, kKeepFrameRateChanged)
IMPLEMENT_DATA_SETTER(CVideoOutput2, GreyScale, bool, mGreyScale, kGreyScaleChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CVideoOutput2, VideoMode, EVideoMode, EVideoMode, mVideoMode, kVideoModeChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CVideoOutput2, KeyFrame, ULONG, ULONG, mKeyFrame, kKeyFrameChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CVideoOutput2, Latency, USHORT, USHORT, mLatency, kLatencyChanged)

void CVideoOutput2::SetSettings(CHandle& settings) {
  mSettings.SetData(settings);
  Notify(kSettingsChanged, 0, 0);
}

void CVideoOutput2::SetSettings(unsigned char* bytes, ULONG length) {
  // A null pointer counts as length 0, whatever length was passed; SideEffectDisplayNameChanged
  // uses this to empty the block.
  mSettings.SetData(bytes, bytes ? length : 0);
  Notify(kSettingsChanged, 0, 0);
}

// Clears the keep flags because the preset dictates size and rate. For example, kDiscDvdSized with
// kind 2 gives 704 x 480 at 29.97 for NTSC, and 704 x 576 at 25 for any other TV standard. The
// kind matters for kDiscDvdSized alone.
void CVideoOutput2::ShortCut(EDiscType disc, ETvType tv, int kind) {
  SetKeepSize(false);
  SetKeepFrameRate(false);
  SetRegulateTimecode(true);
  const bool ntsc = tv == kTvNtsc;
  mVideoInfo.SetFrameRate(ntsc ? 29.97 : 25.0);

  USHORT width = 0;
  USHORT height = 0;
  switch (disc) {
    case kDiscDvdSized:
      switch (kind) {
        case 0:
          width = 352;
          height = ntsc ? 240 : 288;
          break;
        case 1:
          width = 352;
          height = ntsc ? 480 : 576;
          break;
        case 2:
          width = 704;
          height = ntsc ? 480 : 576;
          break;
        case 3:
          width = 720;
          height = ntsc ? 480 : 576;
          break;
        default:
          break;
      }
      break;
    case kDiscSvcd:
      width = 480;
      height = ntsc ? 480 : 576;
      break;
    case kDiscVcd:
      width = 352;
      height = ntsc ? 240 : 288;
      break;
    case kDiscDvd:
      width = 720;
      height = ntsc ? 480 : 576;
      break;
    default:
      break;
  }
  // An unknown disc or kind leaves width at 0: the former frame size stays, but the flags and the
  // frame rate have already been changed.
  if (width == 0) return;
  mVideoInfo.SetWidth(width);
  mVideoInfo.SetHeight(height);
}

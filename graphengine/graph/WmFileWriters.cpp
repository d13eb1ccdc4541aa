/*
 * Gives the Windows Media ASF writer filter a profile that describes the streams it is to write.
 * TakeSettings copies the output's choices into the writer, and SetupBeforeConnect later turns
 * them into a profile: assembled from codec streams, taken from the catalogue, or cloned from a
 * catalogue entry with new sizes, rates or codecs. Each of these routes ends in Configure, which
 * depends on the interface obtained by Create. Catalogue profiles are shared and are changed only
 * through clones, which live just long enough to be handed over.
 */
#include "graphengine/graph/WmFileWriters.h"

#include <cmath>
#include <memory>
#include <vector>

#include "graphengine/catalog/WmProfiles.h"
#include "graphengine/graph/GraphPrompts.h"
#include "graphengine/graph/OutputSettings.h"
#include "graphengine/system/DirectShowSystem.h"
#include "platform/wmf/wmsdk.h"

namespace {

// Gives a reference the caller must release, or null for a null object or an unsupported
// interface.
template <class I>
I* Query(IUnknown* object, REFIID iid) {
  void* p = nullptr;
  return object && SUCCEEDED(object->QueryInterface(iid, &p)) ? static_cast<I*>(p) : nullptr;
}

// One helper serves both types in use, because BOOL and DWORD are each 4 bytes, the size the vault
// is told. A refused property is not reported.
void SetProperty(IWMPropertyVault* vault, const WCHAR* name, WMT_ATTR_DATATYPE type, DWORD value) {
  vault->SetProperty(name, type, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

}  // namespace

// CWmFileWriter2

CWmFileWriter2::CWmFileWriter2(CDirectShowGraph* graph, const char* name)
    : CFileWriter(graph, name), mVideoPin(this, "Video", true), mAudioPin(this, "Audio", true) {
  mClsid = CLSID_WMAsfWriter;
  mPromptInstallation = false;
  mVideoPin.SetMediaType(MEDIATYPE_Video, GUID_NULL);
  mVideoPin.SearchTag("Video", true);
  mAudioPin.SetMediaType(MEDIATYPE_Audio, GUID_NULL);
  mAudioPin.SearchTag("Audio", true);
}

// The pins are value members and are destroyed after this body, so Release can still use them.
CWmFileWriter2::~CWmFileWriter2() { CWmFileWriter2::Release(); }

bool CWmFileWriter2::Create() {
  if (!CFileWriter::Create()) return false;
  // An interface held from an earlier Create is kept and not queried again. A writer without it
  // counts as failed, since no profile could be given to it.
  return mAsfConfig || QueryHeld(mFilter, IID_IConfigAsfWriter2, mAsfConfig);
}

void CWmFileWriter2::Release() {
  ReleaseInterface(mAsfConfig);
  mVideoPin.Release();
  mAudioPin.Release();
  CFileWriter::Release();
}

void CWmFileWriter2::PromptCreateError() {
  CString text = "Failed to create " + mName + " component.\n";
  text += "This is usually caused by absent or outdated Windows Media Format installation.";
  text += "Would you like to install the Windows Media Format 9 runtime?";
  if (CGraphPrompts::PromptError(text, "Install WMF9"))
    CGraphPrompts::OpenAddress(CGraphPrompts::GetWmfDownloadAddress());
}

// Success depends on the profile alone. Index mode makes the writer add an index for seeking, and
// its result is not checked.
bool CWmFileWriter2::Configure(IWMProfile* profile) {
  if (!mAsfConfig || !profile || FAILED(mAsfConfig->ConfigureFilterUsingProfile(profile))) return false;
  mAsfConfig->SetIndexMode(TRUE);
  return true;
}

// Null when there is no catalogue, no list for the version, no such name, or an entry of another
// class. The result belongs to the catalogue: callers must not delete it, unlike the clones they
// make from it.
CWmProfile2* CWmFileWriter2::FindProfile(USHORT version, const char* name) {
  CWmProfilesInfo* catalogue = CWmProfilesInfo::sInfo;
  CWmProfileVersion* list = catalogue ? catalogue->Find(version) : nullptr;
  return list ? dynamic_cast<CWmProfile2*>(list->Find(name)) : nullptr;
}

// CWmCodecFileWriter2

void CWmCodecFileWriter2::ApplyVideoDetails(IWMStreamConfig* stream) const {
  // Zero means not set. One missing value skips the whole method, since a partly filled format
  // would not describe a usable stream; the bitrate the caller has already set remains.
  if (mWidth == 0 || mHeight == 0 || mFrameRate == 0) return;
  // In milliseconds: a window of 4 seconds.
  stream->SetBufferWindow(4000);
  stream->SetBitrate(mVideoBitrate);
  IWMVideoMediaProps* props = Query<IWMVideoMediaProps>(stream, IID_IWMVideoMediaProps);
  if (!props) return;
  props->SetQuality(mVideoQuality);
  // In units of 100 ns: at most 4 seconds between key frames.
  props->SetMaxKeyFrameSpacing(40000000);
  DWORD size = 0;
  // The first call yields only the size. The buffer must hold more than the structure, because the
  // format block that pbFormat points to lies in it as well.
  if (SUCCEEDED(props->GetMediaType(nullptr, &size)) && size >= sizeof(WM_MEDIA_TYPE)) {
    std::vector<BYTE> buffer(size);
    auto* mt = reinterpret_cast<WM_MEDIA_TYPE*>(buffer.data());
    // Only a VIDEOINFOHEADER block is edited; with another format the stream keeps its own size
    // and frame rate.
    if (SUCCEEDED(props->GetMediaType(mt, &size)) && mt->formattype == FORMAT_VideoInfo && mt->pbFormat &&
        mt->cbFormat >= sizeof(VIDEOINFOHEADER)) {
      auto* info = reinterpret_cast<VIDEOINFOHEADER*>(mt->pbFormat);
      const LONG width = static_cast<LONG>(mWidth), height = static_cast<LONG>(mHeight);
      info->rcSource.right = info->rcSource.left + width;
      info->rcSource.bottom = info->rcSource.top + height;
      info->rcTarget.right = info->rcTarget.left + width;
      info->rcTarget.bottom = info->rcTarget.top + height;
      // Frame duration in units of 100 ns, rounded: 25 frames per second give 400000, 29.97 give
      // 333667. The test at the top keeps a zero rate out of the division.
      info->AvgTimePerFrame = static_cast<REFERENCE_TIME>(std::llround(10000000.0 / mFrameRate));
      info->dwBitRate = mVideoBitrate;
      info->bmiHeader.biWidth = width;
      info->bmiHeader.biHeight = height;
      info->bmiHeader.biSizeImage = 0;
      // The edits were made in a copy and reach the stream only through this call.
      props->SetMediaType(mt);
    }
  }
  props->Release();
}

// Turns the mode into vault properties: 1 is one-pass variable bitrate steered by quality, 2 and
// 16 are constant bitrate, 4 and 32 are two-pass variable, 8 and 64 are two-pass variable with a
// peak limit. Any other mode, or a stream without a vault, keeps the codec's settings.
void CWmCodecFileWriter2::ApplyBitrateMode(IWMStreamConfig* stream) const {
  IWMPropertyVault* vault = Query<IWMPropertyVault>(stream, IID_IWMPropertyVault);
  if (!vault) return;
  switch (mVideoBitrateMode) {
    case 1:
      SetProperty(vault, g_wszVBREnabled, WMT_TYPE_BOOL, TRUE);
      SetProperty(vault, g_wszNumPasses, WMT_TYPE_DWORD, 1);
      SetProperty(vault, g_wszVBRQuality, WMT_TYPE_DWORD, mVideoQuality);
      break;
    case 2:
    case 16:
      SetProperty(vault, g_wszVBREnabled, WMT_TYPE_BOOL, FALSE);
      SetProperty(vault, g_wszNumPasses, WMT_TYPE_DWORD, 1);
      stream->SetBitrate(mVideoBitrate);
      break;
    case 4:
    case 32:
      SetProperty(vault, g_wszVBREnabled, WMT_TYPE_BOOL, TRUE);
      SetProperty(vault, g_wszNumPasses, WMT_TYPE_DWORD, 2);
      break;
    case 8:
    case 64:
      SetProperty(vault, g_wszVBREnabled, WMT_TYPE_BOOL, TRUE);
      SetProperty(vault, g_wszNumPasses, WMT_TYPE_DWORD, 2);
      // What sets these modes apart from 4 and 32: the peak may not exceed mVideoBitrate.
      SetProperty(vault, g_wszVBRBitrateMax, WMT_TYPE_DWORD, mVideoBitrate);
      break;
    default:
      break;
  }
  vault->Release();
}

bool CWmCodecFileWriter2::SetupBeforeConnect() {
  if (mVideoCodecName.IsEmpty() && mAudioCodecName.IsEmpty()) return true;  // the writer's own profile
  CDirectShowSystem2* system = CDirectShowSystem2::sSystem;
  IWMProfileManager* manager = system ? system->GetProfileManager() : nullptr;
  IWMProfile* profile = nullptr;
  // A manager exists only if system does, so the stream requests below may use system unchecked.
  if (!manager || FAILED(manager->CreateEmptyProfile(WMT_VER_9_0, &profile)) || !profile) return false;
  // Stream numbers start at 1. With audio added, audio is 1 and video 2; without audio, video
  // takes 1.
  WORD next = 1;
  bool audioAdded = false, videoAdded = false;
  if (mAudioWanted) {
    if (IWMStreamConfig* audio =
            system->GetAudioStream(mAudioCodecName, mSampleRate, mChannels, mBits, mAudioBitrate, mVideoWanted)) {
      audio->SetStreamNumber(1);
      audioAdded = SUCCEEDED(profile->AddStream(audio));
      if (audioAdded) next = 2;
      // Drops this method's own reference, whether or not the profile accepted the stream.
      audio->Release();
    }
  }
  if (mVideoWanted) {
    if (IWMStreamConfig* video = system->GetVideoStream(mVideoCodecName, mVideoBitrateMode)) {
      // Set here as well because ApplyVideoDetails does nothing when size or frame rate is
      // missing.
      video->SetBitrate(mVideoBitrate);
      video->SetStreamNumber(next);
      ApplyVideoDetails(video);
      ApplyBitrateMode(video);
      videoAdded = SUCCEEDED(profile->AddStream(video));
      video->Release();
    }
  }
  // A wanted stream that could not be added fails the setup before Configure, so the writer never
  // receives a profile lacking it.
  const bool result = videoAdded == mVideoWanted && audioAdded == mAudioWanted && Configure(profile);
  profile->Release();
  return result;
}

// CWmProfileFileWriter2

bool CWmProfileFileWriter2::SetupBeforeConnect() {
  // Without a name the writer keeps the profile it has.
  if (mProfileName.IsEmpty()) return true;
  CWmProfile2* profile = FindProfile(mProfileVersion, mProfileName);
  if (!profile) return false;
  if (mAudioWanted) return Configure(profile->GetProfile());
  // The clone leaves out the audio stream, for which no data would arrive.
  std::unique_ptr<CWmProfile2> videoOnly(profile->CloneVideoOnly());
  return videoOnly && Configure(videoOnly->GetProfile());
}

// CWmProfileResizingFileWriter2

bool CWmProfileResizingFileWriter2::SetupBeforeConnect() {
  // Here a missing name is a failure, since there is no profile to resize.
  if (mProfileName.IsEmpty()) return false;
  CWmProfile2* profile = FindProfile(mProfileVersion, mProfileName);
  if (!profile) return false;
  // The catalogue entry stays untouched for other users; the clone is deleted on return, after
  // Configure has passed it on.
  std::unique_ptr<CWmProfile2> resized(profile->CloneWith(mWidth, mHeight, mFrameRate, mAudioWanted));
  return resized && Configure(resized->GetProfile());
}

// CWmProfileResizingWithBitrateFileWriter2

bool CWmProfileResizingWithBitrateFileWriter2::SetupBeforeConnect() {
  // The rebuild below sets every size, rate and bitrate and both codecs of
  // the output, so the named profile only gives the streams' layout: a name
  // the catalogue lacks (the built-in players name profiles of their makers
  // that no installation here brings) or none (the format's own settings
  // name no profile) takes the version's first profile of the same kind.
  CWmProfile2* profile = mProfileName.IsEmpty() ? nullptr : FindProfile(mProfileVersion, mProfileName);
  // FindFirst receives true when no video is wanted, so an audio output gets an audio layout.
  if (!profile && CWmProfilesInfo::sInfo)
    if (CWmProfileVersion* list = CWmProfilesInfo::sInfo->Find(mProfileVersion))
      profile = dynamic_cast<CWmProfile2*>(list->FindFirst(!mVideoWanted));
  if (!profile) return false;
  std::unique_ptr<CWmProfile2> rebuilt(profile->CloneWith(mVideoWanted, mAudioWanted, mWidth, mHeight, mFrameRate,
                                                          mVideoBitrate, mAudioCodecName, mSampleRate, mChannels, mBits,
                                                          mAudioBitrate));
  if (!rebuilt) return false;
  // The output's video codec, as the runtime makes a stream of it; a codec
  // it does not have refuses the profile rather than writing another.
  if (mVideoWanted && !mVideoCodecName.IsEmpty()) {
    CDirectShowSystem2* system = CDirectShowSystem2::sSystem;
    IWMStreamConfig* codec = system ? system->GetVideoStream(mVideoCodecName, kEncoderCbr) : nullptr;
    // No system, an unknown codec and a refused replacement all end as false here. The codec
    // stream is released in each case before the method gives up.
    const bool changed = codec && rebuilt->ModifyVideoCodec(codec);
    if (codec) codec->Release();
    if (!changed) return false;
  }
  return Configure(rebuilt->GetProfile());
}

// What each writer takes of the output's settings.

void CWmFileWriter2::TakeSettings(const COutputSettings&, const COutputStreams& streams) {
  SetVideoWanted(streams.videoTaken);
  SetAudioWanted(streams.audioTaken);
}

// If both codec names arrive empty, SetupBeforeConnect leaves the writer's profile alone and the
// other values have no effect.
void CWmCodecFileWriter2::TakeSettings(const COutputSettings& settings, const COutputStreams& streams) {
  CWmFileWriter2::TakeSettings(settings, streams);
  SetVideoCodecName(settings.video.codecName);
  SetAudioCodecName(settings.audio.codecName);
  SetSampleRate(settings.audio.sampleRate);
  SetChannels(settings.audio.channelCount);
  SetBits(settings.audio.bitsPerSample);
  SetAudioBitrateMode(settings.audio.qualityMode);
  SetAudioBitrate(settings.audio.bitrate);
  SetAudioQuality(settings.audio.quality);
  SetWidth(settings.video.width);
  SetHeight(settings.video.height);
  SetFrameRate(settings.video.frameRate);
  SetVideoBitrateMode(settings.video.qualityMode);
  // A bitrate of 0 means none was given, so the writer keeps its present value.
  if (settings.video.bitrate != 0) SetVideoBitrate(settings.video.bitrate);
  SetVideoQuality(COutputSettings::LimitQuality(settings.video.quality));
}

void CWmProfileFileWriter2::TakeSettings(const COutputSettings& settings, const COutputStreams& streams) {
  CWmFileWriter2::TakeSettings(settings, streams);
  // Narrowed to the type by which FindProfile looks up the version's list.
  SetProfileVersion(static_cast<USHORT>(settings.wmVersion));
  SetProfileName(settings.wmProfile);
}

void CWmProfileResizingFileWriter2::TakeSettings(const COutputSettings& settings, const COutputStreams& streams) {
  CWmProfileFileWriter2::TakeSettings(settings, streams);
  SetWidth(settings.video.width);
  SetHeight(settings.video.height);
  SetFrameRate(settings.video.frameRate);
}

// Version and profile name come from the base call; the values set here are those CloneWith and
// the codec replacement put in place of the profile's own.
void CWmProfileResizingWithBitrateFileWriter2::TakeSettings(const COutputSettings& settings,
                                                            const COutputStreams& streams) {
  CWmProfileFileWriter2::TakeSettings(settings, streams);
  SetVideoCodecName(settings.video.codecName);
  SetWidth(settings.video.width);
  SetHeight(settings.video.height);
  SetFrameRate(settings.video.frameRate);
  SetVideoBitrate(settings.video.bitrate);
  SetAudioCodecName(settings.audio.codecName);
  SetSampleRate(settings.audio.sampleRate);
  SetChannels(settings.audio.channelCount);
  SetBits(settings.audio.bitsPerSample);
  SetAudioBitrate(settings.audio.bitrate);
}

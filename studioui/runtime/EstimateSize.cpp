/*
 * Computes the expected output size of media files from duration and bitrate, and keeps it up to
 * date while settings change. GetBitrate chooses where the bitrate comes from and SizeInKb turns
 * it into KB. The monitor listens to an output description, its parts and a file list: a changed
 * setting estimates the whole list again, an added item only that file. Since binding estimates
 * nothing, files already in a newly bound list keep their old figure until Update runs or a
 * setting changes.
 */
#include "studioui/runtime/EstimateSize.h"

#include <cmath>
#include <limits>

#include "graphengine/catalog/AudioCodecInfo.h"
#include "graphengine/catalog/CodecsInfo.h"
#include "graphengine/catalog/FormatTypes.h"
#include "graphengine/catalog/WmProfiles.h"
#include "mediamodel/AudioTrack.h"
#include "studioui/runtime/MonitorBinding.h"

using UMonitorBinding::ForEachItem;
using UMonitorBinding::Forget;
using UMonitorBinding::ItemOf;
using UMonitorBinding::Rebind;

namespace {

// The Windows Media profile types take their bitrate from the profile.
constexpr LONG kProfileInterface = 4;

// In these modes the video output's stored bitrate is used for the estimate; for any other control
// GetBitrate gives up with 0.
bool IsBitrateControl(EEncoderControl control) {
  switch (control) {
    case kEncoderCbr:
    case kEncoderVbr:
    case kEncoderVbrPeak:
    case kEncoderCbr2:
    case kEncoderVbr2:
    case kEncoderVbrPeak2:
      return true;
    default:
      return false;
  }
}

// The version is looked up first, then the profile within it; a miss at either step gives 0. The
// profile's bitrate stands for the whole output, so GetBitrate adds no audio part to it.
ULONG ProfileBitrate(CMediaOutput2* output) {
  CWmProfilesInfo* catalogue = CWmProfilesInfo::sInfo;
  if (!catalogue) return 0;
  CWmOutput2& wm = output->GetWmOutput();
  CWmProfileVersion* version = catalogue->Find(wm.GetVersion());
  CMediaProfile* profile = version ? version->Find(wm.GetProfile()) : nullptr;
  return profile ? profile->GetBitrate() : 0;
}

// The audio part with automatic settings: what the codec picks for the
// file's selected audio track at the output's quality.
bool AutomaticAudioBitrate(CMediaFile2* file, CMediaOutput2* output, ULONG& bitrate) {
  CAudioCodecsInfo* codecs = CAudioCodecsInfo::sInfo;
  // A list-wide request passes no file and so fails here when audio settings are automatic. The
  // resulting 0 makes UpdateFile ask again with the real file.
  if (!file || !codecs) return false;
  CAudioOutput2& audio = output->GetAudioOutput();
  CCodecInfo* found = codecs->FindCodec(output->GetSplitterType(), audio.GetDisplayName());
  CAudioTrack* track = file->GetSelectedAudio();
  // The type check has to come before the static_cast below, because the codec found need not be
  // an audio codec.
  if (!found || !found->IsInstanceOf(CAudioCodecInfo::kType) || !track) return false;
  CAudioInfo2& info = track->GetAudioInfo();
  ULONG rate = info.GetSampleRate();
  USHORT channels = info.GetChannel();
  USHORT bits = info.GetBitsPerSample();
  bitrate = 0;
  static_cast<CAudioCodecInfo*>(found)->FindBestFit(rate, channels, bits, bitrate, audio.GetQuality());
  return true;
}

}  // namespace

// UEstimateSize

ULONG UEstimateSize::SizeInKb(double seconds, ULONG bitrate) {
  // 0.000125 is 1/8000, from bits to units of 1000 bytes, and adding 0.5 before the floor rounds
  // to the nearest KB. For example, 60 s at 128000 bit/s gives 960 KB.
  double kb = std::floor(seconds * static_cast<double>(bitrate) * 0.000125 + 0.5);
  // Written as a negated comparison so that a NaN duration also ends here instead of reaching the
  // cast.
  if (!(kb > 0)) return 0;
  constexpr double kMax = std::numeric_limits<ULONG>::max();
  // Converting a double beyond the range of ULONG is undefined, so larger sizes stop at the
  // maximum.
  return kb >= kMax ? std::numeric_limits<ULONG>::max() : static_cast<ULONG>(kb);
}

double UEstimateSize::GetDuration(CMediaFile2* file) {
  if (!file) return 0;
  double total = 0;
  for (int i = 0; i < file->GetSliceCount(); ++i)
    if (CSliceDuration2* slice = file->GetSlice(i)) total += slice->GetDuration();
  return total;
}

ULONG UEstimateSize::GetBitrate(CMediaFile2* file, CMediaOutput2* output) {
  if (!output || !CFormatTypes::sFormatTypes) return 0;
  // A null file counts as having both kinds of track. A real file without a video track adds no
  // video bits, even when the output wants video.
  bool video = output->GetWantsVideo() && (!file || file->GetVideoTrackCount() > 0);
  bool audio = output->GetWantsAudio() && (!file || file->GetAudioTrackCount() > 0);
  CFormatType* row = CFormatTypes::sFormatTypes->FindFileType(output->GetSplitterType());
  if (!row) return 0;
  // Tested before the parts are added up: for such a type the profile alone decides, whatever the
  // video and audio settings say.
  if (row->AllowInterface(kProfileInterface)) return ProfileBitrate(output);
  ULONG videoPart = 0;
  if (video) {
    CVideoOutput2& videoOutput = output->GetVideoOutput();
    // An unknown video part voids the whole estimate, since the audio part alone would pass for a
    // real but far too small size.
    if (!IsBitrateControl(videoOutput.GetEncoderControl())) return 0;
    videoPart = videoOutput.GetBitrate();
  }
  ULONG audioPart = 0;
  if (audio) {
    CAudioOutput2& audioOutput = output->GetAudioOutput();
    if (audioOutput.GetAutoSettings()) {
      if (!AutomaticAudioBitrate(file, output, audioPart)) return 0;
    } else {
      audioPart = audioOutput.GetBitrate();
    }
  }
  // Video at 1500000 and audio at 128000 give 1628000; for a file without an audio track it stays
  // 1500000.
  return videoPart + audioPart;
}

void UEstimateSize::EstimateSize(CMediaFile2* file, CMediaOutput2* output) {
  if (!file || !output) return;
  // A bitrate of 0 is stored as a size of 0, which replaces an earlier estimate.
  file->SetEstimatedSize(SizeInKb(GetDuration(file), GetBitrate(file, output)));
}

// CMediaBatchEstimateSizeMonitor

CMediaBatchEstimateSizeMonitor::CMediaBatchEstimateSizeMonitor()
    : mMediaOutput(nullptr),
      mAudioOutput(nullptr),
      mAudioInfo(nullptr),
      mVideoOutput(nullptr),
      mVideoInfo(nullptr),
      mWmOutput(nullptr),
      mFileList(nullptr) {}

CMediaBatchEstimateSizeMonitor::~CMediaBatchEstimateSizeMonitor() {
  SetFileList(nullptr);
  SetMediaOutput(nullptr);
  // SetMediaOutput returns at once when no media output is bound, but the parts can also be bound
  // through their own setters, so they are released one by one.
  SetAudioOutput(nullptr);
  SetVideoOutput(nullptr);
  SetVideoInfo(nullptr);
  SetWmOutput(nullptr);
}

bool CMediaBatchEstimateSizeMonitor::ListenToMessage(LONG message, const void* p, const void* q) {
  // The message names the dying object but not its role, so it is held against every binding. A
  // pointer left behind would be used by the next Update.
  if (message == kBroadcasterDyingMessage) {
    Forget(mMediaOutput, p);
    Forget(mAudioOutput, p);
    Forget(mAudioInfo, p);
    Forget(mVideoOutput, p);
    Forget(mVideoInfo, p);
    Forget(mWmOutput, p);
    Forget(mFileList, p);
  }
  return CListener::ListenToMessage(message, p, q);
}

void CMediaBatchEstimateSizeMonitor::SetMediaOutput(CMediaOutput2* output) {
  if (output == mMediaOutput) return;
  Rebind(this, mMediaOutput, output);
  // The parts are reached through the output and have to move with it; a null output unbinds them.
  // The audio and video setters pass the change on to their info objects.
  SetAudioOutput(output ? &output->GetAudioOutput() : nullptr);
  SetVideoOutput(output ? &output->GetVideoOutput() : nullptr);
  SetWmOutput(output ? &output->GetWmOutput() : nullptr);
}

void CMediaBatchEstimateSizeMonitor::SetAudioOutput(CAudioOutput2* output) {
  if (output == mAudioOutput) return;
  Rebind(this, mAudioOutput, output);
  SetAudioInfo(output ? &output->GetAudioInfo() : nullptr);
}

void CMediaBatchEstimateSizeMonitor::SetAudioInfo(CAudioInfo2* info) { Rebind(this, mAudioInfo, info); }

void CMediaBatchEstimateSizeMonitor::SetVideoOutput(CVideoOutput2* output) {
  if (output == mVideoOutput) return;
  Rebind(this, mVideoOutput, output);
  SetVideoInfo(output ? &output->GetVideoInfo() : nullptr);
}

void CMediaBatchEstimateSizeMonitor::SetVideoInfo(CVideoInfo2* info) { Rebind(this, mVideoInfo, info); }

void CMediaBatchEstimateSizeMonitor::SetWmOutput(CWmOutput2* output) { Rebind(this, mWmOutput, output); }

void CMediaBatchEstimateSizeMonitor::SetFileList(CPersistList* files) { Rebind(this, mFileList, files); }

void CMediaBatchEstimateSizeMonitor::Update() {
  if (!mFileList) return;
  // Null asks for a bitrate that does not depend on one file's tracks. It is computed once, and a
  // nonzero result serves every file in the list.
  ULONG bitrate = UEstimateSize::GetBitrate(nullptr, mMediaOutput);
  ForEachItem<CMediaFile2>(*mFileList, [&](CMediaFile2* file) { UpdateFile(file, bitrate); });
}

void CMediaBatchEstimateSizeMonitor::UpdateFile(CMediaFile2* file, ULONG bitrate) {
  if (!file) return;
  if (bitrate == 0) bitrate = UEstimateSize::GetBitrate(file, mMediaOutput);
  // The length comes from GetConversionDuration here, not from the slice sum that EstimateSize
  // uses.
  file->SetEstimatedSize(UEstimateSize::SizeInKb(file->GetConversionDuration(), bitrate));
}

bool CMediaBatchEstimateSizeMonitor::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  switch (code) {
    case CAudioInfo2::kSampleRateChanged:
    case CAudioInfo2::kChannelChanged:
    case CAudioInfo2::kBitsPerSampleChanged:
    case CAudioOutput2::kAutoSettingsChanged:
    case CImageInfo2::kWidthChanged:
    case CImageInfo2::kHeightChanged:
    case CVideoInfo2::kFrameRateChanged:
    case CVideoOutput2::kKeepSizeChanged:
    case CVideoOutput2::kKeepFrameRateChanged:
    case CTrackOutput::kRemuxChanged:
    case CTrackOutput::kDisplayNameChanged:
    case CTrackOutput::kBitrateChanged:
    case CTrackOutput::kQualityChanged:
    case CMediaOutput2::kWantsVideoChanged:
    case CMediaOutput2::kWantsAudioChanged:
    case COutputType2::kSplitterTypeChanged:
    case CWmOutput2::kProfileChanged:
      Update();
      return true;
    // value1 carries the added object as a pointer. UpdateFile ignores a null item, and the other
    // files keep their estimates.
    case CPersistList::kItemAddedNotify:
      UpdateFile(ItemOf<CMediaFile2>(reinterpret_cast<CPersistObject*>(value1)),
                 UEstimateSize::GetBitrate(nullptr, mMediaOutput));
      return true;
    default:
      return CListener::Respond(code, sender, value1, value2);
  }
}

// CFileBatchEstimateSizeMonitor

void CFileBatchEstimateSizeMonitor::SetFileBatch(CFileBatch2* batch) {
  // Output and list are taken from the same batch, so its files are measured against its own
  // settings; a null batch unbinds both.
  SetMediaOutput(batch ? &batch->GetMediaOutput() : nullptr);
  SetFileList(batch ? &batch->GetMediaList().GetFiles() : nullptr);
}

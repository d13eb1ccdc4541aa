#include "studioui/runtime/FormatDecision.h"

#include <algorithm>
#include <cmath>

#include "studioui/runtime/EstimateSize.h"
#include "studioui/runtime/SyncLog.h"

namespace {

// A rule that names no codec (the built-in players' Windows Media rules)
// takes the format's default codec, the one its settings are fitted to: a
// writer told no codec would write a format of its own choosing.
void NameDefaultCodec(CTrackOutput& output, CTrackOutputController& controller) {
  if (!output.GetDisplayName().IsEmpty()) return;
  if (CCodecInfo* codec = controller.GetDefaultCodec()) output.SetDisplayName(codec->GetDisplayName());
}

// Sizes are 16-bit: a computed one that is not a number or lies outside
// becomes the nearest 16-bit value (0 for not a number).
USHORT ToSize(double value) {
  if (!(value > 0)) return 0;
  if (value >= 65535.0) return 65535;
  return static_cast<USHORT>(value);
}

double Trunc(double value) { return std::trunc(value); }
double Near(double value) { return std::trunc(value + 0.5); }

const double kFrameRates[] = {0, 1, 2, 3, 4, 5, 8, 10, 12, 15, 16, 20, 24, 25, 29.97, 30, 40, 50, 59.94, 60};

bool Usable(double aspect) { return aspect > 0 && std::isfinite(aspect); }

}  // namespace

CFormatDecision::CFormatDecision() = default;

CFormatDecision::CFormatDecision(const CFormatDecision& other)
    : mPlatformName(other.mPlatformName),
      mVideoOutputController(other.mVideoOutputController),
      mVideoModeController(other.mVideoModeController),
      mVideoComplexityController(other.mVideoComplexityController),
      mKeyFrameController(other.mKeyFrameController),
      mAudioOutputController(other.mAudioOutputController),
      mAudioComplexityController(other.mAudioComplexityController),
      mTvController(other.mTvController),
      mFileNameMonitor(other.mFileNameMonitor) {}

CFormatDecision& CFormatDecision::operator=(const CFormatDecision& other) {
  // The controllers are unbound between decisions and keep nothing of their
  // own; what a decision carries from one call to the next is copied.
  if (this == &other) return *this;
  mPlatformName = other.mPlatformName;
  mFileNameMonitor = other.mFileNameMonitor;
  return *this;
}

CFormatDecision::~CFormatDecision() = default;

unsigned char CFormatDecision::GetQuality() { return kQuality; }
ULONG CFormatDecision::GetMaxVideoBitrate() { return kMaxVideoBitrate; }
ULONG CFormatDecision::GetMaxAudioBitrate() { return kMaxAudioBitrate; }

void CFormatDecision::Bind(CMediaOutput2* output) {
  CVideoOutput2* video = output ? &output->GetVideoOutput(0) : nullptr;
  CAudioOutput2* audio = output ? &output->GetAudioOutput(0) : nullptr;
  mVideoOutputController.SetObject(output, true);
  mVideoModeController.SetObject(output, true);
  mVideoComplexityController.SetObject(video, true);
  mKeyFrameController.SetObject(video, true);
  mAudioOutputController.SetObject(output, true);
  mAudioComplexityController.SetObject(audio, true);
  mTvController.SetObject(output, true);
}

void CFormatDecision::SetFormat(CMediaFile2* input, CMediaOutput2* output, bool fromTracks, bool& copyFile) {
  Bind(output);
  // The folder is the one this decision finds: an item whose platform or
  // rule is missing does not land in the folder of the item before it.
  mFileNameMonitor.SetDirectory("");
  mFileNameMonitor.SetInput(input);
  mFileNameMonitor.SetOutput(output);
  mReason.Empty();
  mRuleFound = false;
  ConfigureFormat(input, output, fromTracks, copyFile);
  mFileNameMonitor.Update();
  const win32::LogCategory& log = USyncLog::Decision();
  if (input && log.Enabled()) {
    const CString name = USyncLog::ItemName(*input), path = input->GetOutputFile().GetFilePath();
    if (!mRuleFound)
      log.LogAbout(mPlatformName, "%s: left as it was (%s)", name.c_str(), mReason.c_str());
    else
      log.LogAbout(mPlatformName, "%s: %s to %s (%s)", name.c_str(), copyFile ? "copy" : "convert", path.c_str(),
                   mReason.c_str());
  }
  Bind(nullptr);
  mFileNameMonitor.SetInput(nullptr);
  mFileNameMonitor.SetOutput(nullptr);
}

CTargetPlatform* CFormatDecision::FindPlatform() {
  return CTargetDecisions::sDecisions ? CTargetDecisions::sDecisions->FindPlatform(mPlatformName) : nullptr;
}

CTargetConversion* CFormatDecision::FindTarget(CMediaFile2* input, CMediaOutput2* output) {
  if (!CTargetDecisions::sDecisions || !input || !output) return nullptr;
  EMediaType type = input->GetSelectedVideo() && output->GetWantsVideo() ? kMediaTypeVideo : kMediaTypeAudio;
  return CTargetDecisions::sDecisions->FindTarget(mPlatformName, type);
}

void CFormatDecision::ConfigureFormat(CMediaFile2* input, CMediaOutput2* output, bool fromTracks, bool&) {
  CTargetPlatform* platform = FindPlatform();
  CTargetConversion* target = FindTarget(input, output);
  if (!platform || !target || !input || !output) {
    const bool video = input && input->GetSelectedVideo() && output && output->GetWantsVideo();
    mReason = !platform ? "no such device in the catalogue" : video ? "no video rule" : "no audio rule";
    return;
  }
  mRuleFound = true;
  mReason = "rule \"" + target->GetName() + "\"";
  *output = *target;
  bool audio = input->GetSelectedAudio() != nullptr;
  bool video = input->GetSelectedVideo() != nullptr;
  if (!fromTracks) {
    audio = audio && target->GetWantsAudio();
    video = video && target->GetWantsVideo();
  }
  output->SetWantsAudio(audio);
  output->SetWantsVideo(video);
  ConfigureAudioFormat(target, input, input->GetSelectedAudio(), output);
  ConfigureVideoFormat(target, input, input->GetSelectedVideo(), output);
  UEstimateSize::EstimateSize(input, output);
  mFileNameMonitor.SetDirectory(output->GetWantsVideo() ? platform->GetVideoDir() : platform->GetAudioDir());
}

// Audio

void CFormatDecision::FindBestFitAudio(CTargetConversion* target, ULONG& rate, USHORT& channels) {
  CAudioInfo2& max = target->CMediaOutput2::GetAudioOutput(0).GetAudioInfo();
  CAudioInfo2& min = target->GetMinAudioOutput().GetAudioInfo();
  if (rate > max.GetSampleRate()) rate = max.GetSampleRate();
  if (rate < min.GetSampleRate()) rate = min.GetSampleRate();
  if (target->GetDiscreteAudio()) {
    int64_t toMin = std::llabs(static_cast<int64_t>(rate) - min.GetSampleRate());
    int64_t toMax = std::llabs(static_cast<int64_t>(max.GetSampleRate()) - rate);
    rate = toMin > toMax ? max.GetSampleRate() : min.GetSampleRate();
  }
  if (channels > max.GetChannel()) channels = max.GetChannel();
  if (channels < min.GetChannel()) channels = min.GetChannel();
}

ULONG CFormatDecision::CalculateAudioBitrate(CTargetConversion* target, unsigned char quality) {
  ULONG max = target->CMediaOutput2::GetAudioOutput(0).GetBitrate();
  ULONG min = target->GetMinAudioOutput().GetBitrate();
  ULONG product = (max - min) * static_cast<ULONG>(quality);  // a 32-bit product, as the rules were tuned with
  return min + static_cast<ULONG>(Trunc(product * 0.01 + 0.5));
}

void CFormatDecision::ConfigureAudioFormat(CTargetConversion* target, CMediaFile2*, CAudioTrack* track,
                                           CMediaOutput2* output) {
  if (!target || !track || !output) return;
  CAudioOutput2& audio = output->GetAudioOutput(0);
  audio = target->CMediaOutput2::GetAudioOutput(0);
  NameDefaultCodec(audio, mAudioOutputController);
  CAudioInfo2& source = track->GetAudioInfo();
  // A track whose format is not known yet (a file added without probing)
  // takes the rule's own format rather than its smallest one.
  CAudioInfo2& preferred = target->CMediaOutput2::GetAudioOutput(0).GetAudioInfo();
  ULONG rate = source.GetSampleRate() ? source.GetSampleRate() : preferred.GetSampleRate();
  USHORT channels = source.GetChannel() ? source.GetChannel() : preferred.GetChannel();
  USHORT bits = source.GetBitsPerSample() ? source.GetBitsPerSample() : preferred.GetBitsPerSample();
  FindBestFitAudio(target, rate, channels);
  // A rule that names no audio bitrate of its own (its encoder picks its
  // rates) gets the usual audio share, within the rule's total: an encoder
  // asked for nothing would write at a rate of its own choosing.
  ULONG desired = CalculateAudioBitrate(target, GetQuality());
  if (desired == 0) {
    desired = CFormatDecision::GetMaxAudioBitrate();
    if (target->GetMaxBitrate() && target->GetMaxBitrate() < desired) desired = target->GetMaxBitrate();
  }
  ULONG bitrate = mAudioOutputController.FindBestFit(rate, channels, bits, desired);
  // The cap is the most the item may spend on audio: the audio share beside
  // a video, the whole budget for audio alone. The codec's bitrates are
  // looked up for the values just fitted, which are the ones stored below.
  ULONG cap = output->GetWantsVideo() ? GetMaxAudioBitrate() : GetMaxVideoBitrate();
  if (bitrate > cap) {
    if (CAudioCodecBitsPerSample* entry =
            mAudioOutputController.GetAudioCodecBitsPerSample(false, rate, channels, bits))
      bitrate = entry->FindBestFitBelow(cap);
  }
  CAudioInfo2& info = audio.GetAudioInfo();
  info.SetSampleRate(rate);
  info.SetChannel(channels);
  info.SetBitsPerSample(bits);
  audio.SetBitrate(bitrate);
}

// Video

void CFormatDecision::FindBestFitFixedVideo(USHORT& width, USHORT& height, double aspect, USHORT minWidth,
                                            USHORT minHeight, USHORT maxWidth, USHORT maxHeight, uint64_t& area) {
  bool small = width <= minWidth && height <= minHeight;
  width = small ? minWidth : maxWidth;
  height = small ? minHeight : maxHeight;
  double filled = 0;
  if (!Usable(aspect))
    filled = static_cast<double>(width) * height;
  else if (width > height * aspect)
    filled = height * Near(height * aspect);
  else
    filled = width * Near(width / aspect);
  area = filled > 0 ? static_cast<uint64_t>(filled) : 0;
}

void CFormatDecision::FindBestFitFlexVideo(USHORT& width, USHORT& height, double aspect, USHORT minWidth,
                                           USHORT minHeight, USHORT maxWidth, USHORT maxHeight, ULONG maxPixels,
                                           ULONG minPixels) {
  if (!Usable(aspect)) aspect = height ? static_cast<double>(width) / height : 4.0 / 3.0;
  if (!Usable(aspect)) aspect = 4.0 / 3.0;
  // A rule without a pixel bound is bounded by its largest frame.
  double pixels = maxPixels ? maxPixels : static_cast<double>(maxWidth) * maxHeight;
  double wm = std::min(Trunc(std::sqrt(pixels * aspect)), static_cast<double>(maxWidth));
  double hm = Trunc(wm / aspect);
  if (hm > maxHeight) {
    hm = maxHeight;
    wm = Trunc(maxHeight * aspect);
  }
  double mw, mh;
  if (minWidth > minHeight * aspect) {
    mw = minWidth;
    mh = Near(minWidth / aspect);
  } else {
    mw = Near(minHeight * aspect);
    mh = minHeight;
  }
  // The least pixel count is a least frame of the ratio as well, in even
  // sizes (what the encoders take); the larger of the two frames holds.
  if (minPixels) {
    auto even = [](double v) { return 2 * std::ceil(v / 2); };
    double pw = even(std::sqrt(minPixels * aspect));
    double ph = even(pw / aspect);
    while (pw * ph < minPixels) pw += 2;
    mw = std::max(mw, pw);
    mh = std::max(mh, ph);
  }
  if (mh * aspect > wm) {
    width = ToSize(wm);
    height = ToSize(hm);
    return;
  }
  if (hm * aspect < mw) {
    width = ToSize(mw);
    height = ToSize(mh);
    return;
  }
  USHORT w, h;
  if (width > wm || height > hm) {
    w = ToSize(wm);
    h = ToSize(hm);
  } else if (width > Near(height * aspect)) {
    w = width;
    h = ToSize(Near(width / aspect));
  } else {
    w = ToSize(Near(height * aspect));
    h = height;
  }
  if (w < ToSize(mw) || h < ToSize(mh)) {
    w = ToSize(mw);
    h = ToSize(mh);
  }
  width = w;
  height = h;
}

USHORT CFormatDecision::AlignVideo(USHORT value, USHORT alignment) {
  if (alignment < 2) return value;
  return static_cast<USHORT>(value - value % alignment);
}

void CFormatDecision::FindBestFitVideo(CTargetConversion* target, USHORT& width, USHORT& height, double& aspect,
                                       bool& rotate) {
  CVideoInfo2& max = target->CMediaOutput2::GetVideoOutput(0).GetVideoInfo();
  CVideoInfo2& min = target->GetMinVideoOutput().GetVideoInfo();
  USHORT minW = min.GetWidth(), minH = min.GetHeight(), maxW = max.GetWidth(), maxH = max.GetHeight();
  // Only a track that tells its aspect ratio may be turned; one that does not
  // is fitted by the shape of its frame.
  bool turnable = target->GetAutoRotation() && Usable(aspect);
  double shape = aspect;
  if (!Usable(shape) && width && height) shape = static_cast<double>(width) / height;
  if (!Usable(shape) && maxW && maxH) shape = static_cast<double>(maxW) / maxH;
  if (!Usable(shape)) shape = 4.0 / 3.0;
  USHORT w1 = width, h1 = height, w2 = width, h2 = height;
  if (target->GetDiscreteVideo()) {
    uint64_t area1 = 0, area2 = 0;
    FindBestFitFixedVideo(w1, h1, shape, minW, minH, maxW, maxH, area1);
    if (turnable) FindBestFitFixedVideo(w2, h2, shape, minH, minW, maxH, maxW, area2);
    rotate = turnable && area2 * 8 > area1 * 10;
  } else {
    ULONG pixels = target->GetMaxVideoPixels(), least = target->GetMinVideoPixels();
    FindBestFitFlexVideo(w1, h1, shape, minW, minH, maxW, maxH, pixels, least);
    if (turnable) FindBestFitFlexVideo(w2, h2, shape, minH, minW, maxH, maxW, pixels, least);
    rotate = turnable && static_cast<uint64_t>(w2) * h2 * 8 > static_cast<uint64_t>(w1) * h1 * 10;
  }
  // A turned picture keeps the frame in the device's own orientation.
  width = rotate ? h2 : w1;
  height = rotate ? w2 : h1;
  const USHORT alignW = target->GetHorizontalAlignment(), alignH = target->GetVerticalAlignment();
  const USHORT fitW = width, fitH = height;
  width = AlignVideo(width, alignW);
  height = AlignVideo(height, alignH);
  // Aligned down below the rule's least frame: aligned up instead, where
  // the rule's largest frame leaves room.
  const ULONG least = target->GetDiscreteVideo() ? 0 : target->GetMinVideoPixels();
  if (ULONG(width) * height < least || width < minW || height < minH) {
    auto up = [](USHORT value, USHORT alignment, USHORT limit) {
      const USHORT aligned = AlignVideo(value, alignment);
      const unsigned raised = aligned == value ? value : aligned + alignment;
      return raised <= limit || !limit ? static_cast<USHORT>(std::min(raised, 65535u)) : aligned;
    };
    width = up(fitW, alignW, maxW);
    height = up(fitH, alignH, maxH);
  }
  aspect = height ? static_cast<double>(width) / height : shape;
}

double CFormatDecision::CheckFrameRate(double rate, double low, double high) {
  if (low < rate && rate < high) return std::fabs(rate - low) > std::fabs(high - rate) ? high : low;
  return rate;
}

double CFormatDecision::RoundUpFrameRate(double rate) {
  for (size_t i = 0; i + 1 < std::size(kFrameRates); ++i)
    rate = CheckFrameRate(rate, kFrameRates[i], kFrameRates[i + 1]);
  return rate;
}

void CFormatDecision::FindBestFrameRate(CTargetConversion* target, double& rate) {
  double max = target->CMediaOutput2::GetVideoOutput(0).GetVideoInfo().GetFrameRate();
  double min = target->GetMinVideoOutput().GetVideoInfo().GetFrameRate();
  // A rule without a maximum frame rate sets no upper bound.
  if (max > 0 && rate > max) rate = max;
  if (rate < min) rate = min;
  if (target->GetDiscreteVideo()) {
    if (max > 0)
      rate = rate >= min ? max : min;
    else if (min > 0)
      rate = min;
    else
      rate = RoundUpFrameRate(rate);
    return;
  }
  rate = RoundUpFrameRate(rate);
}

unsigned char CFormatDecision::CalculateQuality(CTargetConversion* target, unsigned char quality) {
  unsigned max = target->CMediaOutput2::GetVideoOutput(0).GetQuality();
  unsigned min = target->GetMinVideoOutput().GetQuality();
  if (max > min) return static_cast<unsigned char>(min + (max - min) * quality / 100);
  return static_cast<unsigned char>(max);
}

LONGLONG CFormatDecision::CalculateVideoBitrate(CTargetConversion* target, USHORT width, USHORT height, double rate,
                                                CMediaOutput2* output) {
  double q = GetQuality();
  double total = GetMaxVideoBitrate();
  uint64_t pixels = static_cast<uint64_t>(width) * height;
  ULONG maxPixels = target->GetMaxVideoPixels();
  double maxRate = target->CMediaOutput2::GetVideoOutput(0).GetVideoInfo().GetFrameRate();
  // Without a pixel or frame-rate bound the frame counts as the whole of it.
  double pixelShare = maxPixels ? static_cast<double>(pixels) / maxPixels : 1.0;
  double rateShare = maxRate > 0 ? rate / maxRate : 1.0;
  double budget = kBaseVideoBitrate + Trunc(q * ((total - kBaseVideoBitrate) * pixelShare * rateShare) * 0.01 + 0.5);
  LONGLONG audio = output->GetWantsAudio() ? output->GetAudioOutput(0).GetBitrate() : 0;
  LONGLONG room = static_cast<LONGLONG>(GetMaxVideoBitrate()) - audio;
  uint64_t scaled = maxPixels ? pixels * kBaseVideoBitrate / maxPixels : kBaseVideoBitrate;
  double floor = Trunc(q * (static_cast<double>(scaled) * rateShare) * 0.01 + 0.5);
  double chosen = std::min(budget, std::max(static_cast<double>(room), floor));
  return static_cast<LONGLONG>(chosen);
}

void CFormatDecision::ConfigureVideoFormat(CTargetConversion* target, CMediaFile2*, CVideoTrack* track,
                                           CMediaOutput2* output) {
  if (!target || !track || !output) return;
  CVideoOutput2& video = output->GetVideoOutput(0);
  CVideoOutput2& rule = target->CMediaOutput2::GetVideoOutput(0);
  video = rule;
  NameDefaultCodec(video, mVideoOutputController);
  CAspectRatioInfo2& ratio = track->GetAspectRatio();
  ratio.SetOutput(ratio.GetInput());
  ratio.SetScaling(static_cast<TVideoScaling>(0));
  CVideoInfo2& source = track->GetVideoInfo();
  USHORT width = source.GetWidth();
  USHORT height = source.GetHeight();
  double aspect = ratio.GetInput();
  double rate = source.GetFrameRate() == 0 ? 30.0 : source.GetFrameRate();
  bool rotate = false;
  FindBestFitVideo(target, width, height, aspect, rotate);
  ratio.SetOutput(aspect);
  ratio.SetScaling(target->GetAspectRatio().GetScaling());
  track->GetTransformation().SetFlip(kImageFlipNone);
  track->GetTransformation().SetRotate(rotate ? kImageRotationRight : kImageRotationNone);
  CVideoInfo2& info = video.GetVideoInfo();
  info.SetWidth(width);
  info.SetHeight(height);
  FindBestFrameRate(target, rate);
  info.SetFrameRate(rate);
  video.SetEncoderControl(rule.GetEncoderControl());
  video.SetQuality(rule.GetQuality());
  // Whatever the quality record allows, the rule's own caps hold: its video
  // maximum, and its total bitrate with the audio beside the video. A
  // quality-based rule keeps its own bitrate as the encoder's cap.
  auto capped = [&](LONGLONG bitrate) {
    if (rule.GetBitrate() > 0) bitrate = std::min<LONGLONG>(bitrate, rule.GetBitrate());
    if (target->GetMaxBitrate() > 0) {
      const LONGLONG audio = output->GetWantsAudio() ? output->GetAudioOutput(0).GetBitrate() : 0;
      bitrate = std::min<LONGLONG>(bitrate, LONGLONG(target->GetMaxBitrate()) - audio);
    }
    return static_cast<ULONG>(std::clamp<LONGLONG>(bitrate, 0, 0xFFFFFFFFll));
  };
  if (rule.GetEncoderControl() == kEncoderQuality) {
    video.SetQuality(CalculateQuality(target, GetQuality()));
    video.SetBitrate(capped(video.GetBitrate()));
    return;
  }
  video.SetBitrate(capped(CalculateVideoBitrate(target, width, height, rate, output)));
}

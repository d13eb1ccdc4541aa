/*
 * Keeps the RealMedia encoding choices and turns them into a write plan. The setters only store
 * values under one lock, m_real, after a range or name check where there is one; they take effect
 * when Prepare lets the base class fill the plan and then overwrites codecs, rates, picture size
 * and options. The audio settings object works on the filter's own fields under the same lock.
 */
#include "platform/codecs/filters/RealWriter.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/codecs/ffmpeg/MediaTypeTable.h"
#include "platform/realprofiles/RealAudiences.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace codecs {

namespace {

#define CHOICES(list) list, std::size(list)

const FfCodecChoice kRealVideo[] = {{AV_CODEC_ID_RV10, "rv10"}, {AV_CODEC_ID_RV20, "rv20"}};
const FfCodecChoice kRealAudio[] = {{AV_CODEC_ID_RA_144, realprofiles::kAudioCodec}};
const int kRealRates[] = {realprofiles::kAudioSampleRate, 0};

const FfWriterRow kRealRow{CLSID_RealWriter, "RealMedia Writer", "rm", nullptr, CHOICES(kRealVideo),
                           CHOICES(kRealAudio), kRealRates, nullptr, nullptr, 0, realprofiles::kAudioBitrate,
                           nullptr, nullptr};

#undef CHOICES

// T is deduced from both the field and the value, so the two types must match exactly; SetAudience
// builds a std::string for this reason.
template <class T>
HRESULT Keep(CCritSec& lock, T& field, T value) {
  CAutoLock hold(&lock);
  field = value;
  return S_OK;
}

template <class T>
HRESULT Tell(CCritSec& lock, const T& field, T* value) {
  if (!value) return E_FAIL;
  CAutoLock hold(&lock);
  *value = field;
  return S_OK;
}

}  // namespace

CUnknown* CRealWriter::CreateInstance(IUnknown* outer, HRESULT* result) {
  auto* filter = new (std::nothrow) CRealWriter(outer, result);
  if (!filter && result) *result = E_OUTOFMEMORY;
  return filter;
}

CRealWriter::CRealWriter(IUnknown* outer, HRESULT* result)
    : CFfmpegWriter(outer, result, kRealRow), m_audio(this) {}

// m_audio can be handed out although it is a plain member: its AddRef and Release forward to the
// filter, which therefore outlives such references.
HRESULT CRealWriter::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IRealAudienceSettings) return GetInterface(static_cast<IRealAudienceSettings*>(this), object);
  if (iid == IID_IRealVideoSettings) return GetInterface(static_cast<IRealVideoSettings*>(this), object);
  if (iid == IID_IRealAudioSettings) return GetInterface(static_cast<IRealAudioSettings*>(&m_audio), object);
  // The audience decides codecs and rates: no codec selection or rates here.
  if (iid == IID_IFfCodecSelection || iid == IID_IEncodeRates) return E_NOINTERFACE;
  return CFfmpegWriter::NonDelegatingQueryInterface(iid, object);
}

// An unknown name leaves the old audience in place. An empty name skips this lookup and is stored;
// Prepare looks the stored name up again, passing whether there is a picture input.
HRESULT CRealWriter::SetAudience(const char* name) {
  if (!name) return E_POINTER;
  if (*name && !realprofiles::FindAudience(name, true)) return E_INVALIDARG;
  return Keep(m_real, m_audience, std::string(name));
}

// The buffer must hold the name and its terminating zero: a name of 5 characters needs a size of
// 6, and a smaller size fails with nothing written.
HRESULT CRealWriter::GetAudience(char* name, int size) {
  if (!name || size <= 0) return E_FAIL;
  CAutoLock hold(&m_real);
  if (static_cast<size_t>(size) <= m_audience.size()) return E_FAIL;
  std::memcpy(name, m_audience.c_str(), m_audience.size() + 1);
  return S_OK;
}

HRESULT CRealWriter::SetLiveCapture(bool live) { return Keep(m_real, m_live, live); }
HRESULT CRealWriter::GetLiveCapture(bool* live) { return Tell(m_real, m_live, live); }
HRESULT CRealWriter::SetKeyFrameInterval(DWORD seconds) { return Keep(m_real, m_keyFrame, seconds); }
HRESULT CRealWriter::GetKeyFrameInterval(DWORD* seconds) { return Tell(m_real, m_keyFrame, seconds); }
HRESULT CRealWriter::SetLatency(WORD seconds) { return Keep(m_real, m_latency, seconds); }
HRESULT CRealWriter::GetLatency(WORD* seconds) { return Tell(m_real, m_latency, seconds); }

HRESULT CRealWriter::SetComplexity(int complexity) {
  if (complexity < 0 || complexity > 2) return E_INVALIDARG;
  return Keep(m_real, m_videoComplexity, complexity);
}
HRESULT CRealWriter::GetComplexity(int* complexity) { return Tell(m_real, m_videoComplexity, complexity); }
HRESULT CRealWriter::SetMode(int mode) {
  if (mode < 0 || mode > 3) return E_INVALIDARG;
  return Keep(m_real, m_videoMode, mode);
}
HRESULT CRealWriter::GetMode(int* mode) { return Tell(m_real, m_videoMode, mode); }

HRESULT CRealWriter::AudioSettings::SetComplexity(int complexity) {
  if (complexity < 0 || complexity > 2) return E_INVALIDARG;
  return Keep(m_owner->m_real, m_owner->m_audioComplexity, complexity);
}
HRESULT CRealWriter::AudioSettings::GetComplexity(int* complexity) {
  return Tell(m_owner->m_real, m_owner->m_audioComplexity, complexity);
}
HRESULT CRealWriter::AudioSettings::SetMode(int mode) {
  if (mode < 0 || mode > 1) return E_INVALIDARG;
  return Keep(m_owner->m_real, m_owner->m_audioMode, mode);
}
HRESULT CRealWriter::AudioSettings::GetMode(int* mode) { return Tell(m_owner->m_real, m_owner->m_audioMode, mode); }

// The base plan comes first because the lines below overwrite parts of it. The lock is then held
// to the end, so a plan cannot mix settings from before and after a concurrent setter call.
HRESULT CRealWriter::Prepare(const CMediaType* video, const CMediaType* audio, Plan* plan) {
  const HRESULT hr = CFfmpegWriter::Prepare(video, audio, plan);
  if (FAILED(hr)) return hr;
  CAutoLock hold(&m_real);
  const realprofiles::RealAudience* audience = realprofiles::FindAudience(m_audience.c_str(), video != nullptr);
  if (!audience) return E_FAIL;
  plan->muxer = "rm";
  plan->audioEncoder = realprofiles::kAudioCodec;
  plan->audio.sampleRate = realprofiles::kAudioSampleRate;
  plan->audio.channels = realprofiles::kAudioChannels;
  plan->audio.bitRate = realprofiles::kAudioBitrate;
  // An audience without video takes a picture input and writes none of it.
  plan->wantVideo = audience->hasVideo;
  // Without video the first table entry still supplies an encoder name, so the strcmp below has a
  // valid string.
  plan->videoEncoder = audience->hasVideo ? audience->videoCodec : kRealVideo[0].encoder;
  plan->video.bitRate = audience->videoBitrate;
  if (video) {
    AVCodecParameters* par = avcodec_parameters_alloc();
    if (par && ParametersFromMediaType(*video, par)) {
      // Sizes round down to whole blocks, but not below one: a width of 250 becomes 240 for rv10
      // and 248 otherwise, a height of 10 becomes 16 or 8.
      const int block = std::strcmp(plan->videoEncoder, "rv10") == 0 ? 16 : 4;
      plan->video.width = std::max(block, par->width / block * block);
      plan->video.height = std::max(block, par->height / block * block);
    }
    avcodec_parameters_free(&par);
    const REFERENCE_TIME frame = FrameTimeOf(*video);
    // Rounds to the nearest whole rate: a frame time of 333667 gives 30, and one that is not
    // positive counts as 25 a second.
    const long perSecond = frame > 0 ? static_cast<long>((10000000 + frame / 2) / frame) : 25;
    // At 30 pictures a second the default interval of 15 seconds gives 450 pictures; an interval
    // of 0 counts as one second.
    plan->video.keyFrameRate = std::max<long>(1, perSecond * static_cast<long>(std::max<DWORD>(m_keyFrame, 1)));
  }
  // Complexity 1 gives "mbd=1", complexity 2 gives "mbd=2:trellis=1".
  plan->videoOptions = "mbd=" + std::to_string(m_videoComplexity) + (m_videoComplexity >= 2 ? ":trellis=1" : "");
  // The product is 64 bits wide because the latency can reach 65535 seconds. A bitrate of 100000
  // with the default 4 seconds gives bufsize=400000; a zero in either leaves the option out.
  if (m_latency > 0 && audience->videoBitrate > 0)
    plan->videoOptions += ":bufsize=" + std::to_string(static_cast<int64_t>(audience->videoBitrate) * m_latency);
  return S_OK;
}

}  // namespace codecs

// The RealMedia writer: the writer core (FfmpegWriter.h) on FFmpeg's rm
// muxer, with RealVideo 1.0 or 2.0 pictures and RealAudio 1.0 sound. The
// audience (a profile of RealAudiences.h, IRealAudienceSettings) chooses the
// video encoder and its bitrate; an audience without video writes the sound
// alone. RealAudio 1.0 has one form, so the sound is 8000 samples a second,
// mono. The pictures keep their size, cut down to the encoder's block (16
// lines and columns for RealVideo 1.0, 4 for 2.0).
//
// IRealVideoSettings: the key-frame interval (seconds) sets the picture
// group, the latency the rate control's buffer (seconds of the bitrate), the
// complexity FFmpeg's macroblock decision (0 fastest, 2 best, with trellis
// quantisation); the mode is kept and reported (FFmpeg's RealVideo
// encoders have nothing that it would change). IRealAudioSettings is kept
// the same way: the one RealAudio encoder is a voice codec whatever the mode.
#pragma once

#include <string>

#include "platform/codecs/filters/FfmpegWriter.h"
#include "platform/dshow/guids.h"

namespace codecs {

class CRealWriter final : public CFfmpegWriter, public IRealAudienceSettings, public IRealVideoSettings {
 public:
  static CUnknown* CreateInstance(IUnknown* outer, HRESULT* result);
  CRealWriter(IUnknown* outer, HRESULT* result);

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

  // IRealAudienceSettings
  HRESULT SetAudience(const char* name) override;
  HRESULT GetAudience(char* name, int size) override;
  HRESULT SetLiveCapture(bool live) override;
  HRESULT GetLiveCapture(bool* live) override;

  // IRealVideoSettings (IRealAudioSettings, whose methods share these
  // names, is a small object of its own)
  HRESULT SetKeyFrameInterval(DWORD seconds) override;
  HRESULT GetKeyFrameInterval(DWORD* seconds) override;
  HRESULT SetLatency(WORD seconds) override;
  HRESULT GetLatency(WORD* seconds) override;
  HRESULT SetComplexity(int complexity) override;
  HRESULT GetComplexity(int* complexity) override;
  HRESULT SetMode(int mode) override;
  HRESULT GetMode(int* mode) override;

 protected:
  HRESULT Prepare(const CMediaType* video, const CMediaType* audio, Plan* plan) override;

 private:
  class AudioSettings final : public IRealAudioSettings {
   public:
    explicit AudioSettings(CRealWriter* owner) : m_owner(owner) {}
    HRESULT QueryInterface(REFIID iid, void** object) override { return m_owner->QueryInterface(iid, object); }
    ULONG AddRef() override { return m_owner->AddRef(); }
    ULONG Release() override { return m_owner->Release(); }
    HRESULT SetComplexity(int complexity) override;
    HRESULT GetComplexity(int* complexity) override;
    HRESULT SetMode(int mode) override;
    HRESULT GetMode(int* mode) override;

   private:
    CRealWriter* m_owner;
  };

  CCritSec m_real;  // the values below
  std::string m_audience;
  bool m_live = false;
  int m_videoComplexity = 1, m_videoMode = 0;
  DWORD m_keyFrame = 15;
  WORD m_latency = 4;
  int m_audioComplexity = 1, m_audioMode = 0;
  AudioSettings m_audio;
};

}  // namespace codecs

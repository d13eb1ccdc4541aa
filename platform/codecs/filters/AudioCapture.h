// The audio capture source: a sound input seen through ALSA, bound from the
// audio input category by its moniker, whose "DevicePath" names the ALSA
// device ("hw:1,0"). Loading opens the device for capture once to learn the
// PCM formats it takes; a device that cannot be opened, or takes none of
// them, fails the load and with it the binding.
//
// Output pin "Capture": PCM (WAVEFORMATEX) at 8 or 16 bits, mono or stereo,
// 8000 to 96000 Hz, as far as the device takes them; the type SetFormat chose
// first, then the others by rising rate, stereo before mono, 16 before 8 bits
// (so that a search for a rate finds the rate itself before its multiples). It answers IAMStreamConfig (52-byte AUDIO_STREAM_CONFIG_CAPS),
// IAMStreamControl and IAMBufferNegotiation (default: 4 buffers of a tenth
// of a second). Sample times count the frames read from the start of the
// run. A live source: sound only while the graph runs.
//
// Input pins: one per capture element of the card's mixer ("Mic", "Line",
// ...), named as the element, never connected, answering IAMAudioInputMixer
// (the capture switch and the capture volume; automatic gain through the
// card's "Auto Gain Control" switch where it has one). A device without a
// mixer has none.
//
// Threads: the pin streams on its own worker; the configuration comes from
// the graph's thread under the filter lock.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/codecs/filters/StreamControl.h"
#include "platform/com/automation.h"
#include "platform/dshow/base/source.h"
#include "platform/dshow/controls.h"

typedef struct _snd_pcm snd_pcm_t;
typedef struct _snd_mixer snd_mixer_t;
typedef struct _snd_mixer_elem snd_mixer_elem_t;

namespace codecs {

struct PcmFormat {
  DWORD rate;
  WORD channels;
  WORD bits;
};

class CAudioCaptureSource;

class CAudioCapturePin final : public CCaptureStream, public IAMStreamConfig {
 public:
  CAudioCapturePin(HRESULT* result, CAudioCaptureSource* filter);

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

  HRESULT GetMediaType(int position, CMediaType* type) override;
  // PCM of a format the device takes.
  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
  HRESULT OnThreadCreate() override;
  HRESULT OnThreadDestroy() override;
  HRESULT FillBuffer(IMediaSample* sample) override;

  HRESULT SetFormat(AM_MEDIA_TYPE* type) override;
  HRESULT GetFormat(AM_MEDIA_TYPE** type) override;
  HRESULT GetNumberOfCapabilities(int* count, int* size) override;
  HRESULT GetStreamCaps(int index, AM_MEDIA_TYPE** type, BYTE* caps) override;

 private:
  // The formats in the order offered.
  std::vector<PcmFormat> Offered() const;

  CAudioCaptureSource* m_source;
  bool m_hasChosen = false;
  PcmFormat m_chosen{};
  snd_pcm_t* m_pcm = nullptr;  // while streaming
  PcmFormat m_format{};
  LONGLONG m_frames = 0;
};

// An input line of the card's mixer.
class CAudioLinePin final : public CBasePin, public IAMAudioInputMixer {
 public:
  CAudioLinePin(CAudioCaptureSource* filter, HRESULT* result, const std::u16string& name, snd_mixer_elem_t* element);

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;
  // Nothing connects to a line.
  HRESULT CheckMediaType(const CMediaType*) override { return VFW_E_TYPE_NOT_ACCEPTED; }
  HRESULT BeginFlush() override { return S_OK; }
  HRESULT EndFlush() override { return S_OK; }

  HRESULT put_Enable(BOOL enable) override;
  HRESULT get_Enable(BOOL* enable) override;
  HRESULT put_MixLevel(double level) override;
  HRESULT get_MixLevel(double* level) override;

 private:
  CAudioCaptureSource* m_source;
  snd_mixer_elem_t* m_element;
};

class CAudioCaptureSource final : public CSource, public IPersistPropertyBag {
 public:
  CAudioCaptureSource(IUnknown* outer, HRESULT* result);
  ~CAudioCaptureSource() override;
  static CUnknown* CreateInstance(IUnknown* outer, HRESULT* result);

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;
  HRESULT GetClassID(CLSID* clsid) override { return CSource::GetClassID(clsid); }

  int GetPinCount() override;
  CBasePin* GetPin(int n) override;

  HRESULT InitNew() override { return S_OK; }
  HRESULT Load(IPropertyBag* bag, IErrorLog* log) override;
  HRESULT Save(IPropertyBag*, BOOL, BOOL) override { return E_NOTIMPL; }

  const std::string& DevicePath() const { return m_path; }
  // What the device takes, in the order offered; empty before a load.
  const std::vector<PcmFormat>& Formats() const { return m_formats; }
  bool Takes(const PcmFormat& format) const;
  snd_mixer_elem_t* AutoGain() const { return m_autoGain; }

 private:
  void OpenMixer();

  CAudioCapturePin* m_pin;  // a CSource stream: deleted first by our destructor
  std::vector<std::unique_ptr<CAudioLinePin>> m_lines;
  std::string m_path;
  std::vector<PcmFormat> m_formats;
  snd_mixer_t* m_mixer = nullptr;
  snd_mixer_elem_t* m_autoGain = nullptr;
};

// A PCM media type.
HRESULT PcmMediaType(const PcmFormat& format, CMediaType* type);

}  // namespace codecs

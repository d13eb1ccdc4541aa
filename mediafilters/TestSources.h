// The audio and video test sources of the codec tests ("Ombrelle Audio Test
// Filter", "Ombrelle Video Test Filter"): source filters with one output
// stream each, created by the module's factory. The video source answers
// IVideoTestSource (on the filter and on its pin) to switch between the
// standard frame sizes and the square test sizes of a size step.
//
// Threads: each pin streams on its own worker thread; the setters come from
// the graph's thread and take the pin's shared-state lock.
#pragma once

#include <cstdint>

#include "corekit/media/FilterInterfaces.h"
#include "mediafilters/AudioFormats.h"
#include "mediafilters/ModuleObjects.h"
#include "platform/dshow/base/source.h"

namespace mediafilters {

struct STestFrameSize {
  uint16_t width;
  uint16_t height;
};

// The size steps of the test sizes: square frames of 320 plus the step.
inline constexpr int kTestSizeStepCount = 7;
extern const uint16_t kTestSizeSteps[kTestSizeStepCount];
// The standard frame sizes, in the order offered.
inline constexpr int kStandardTestSizeCount = 16;
extern const STestFrameSize kStandardTestSizes[kStandardTestSizeCount];

class CAudioTestPin : public CSourceStream {
 public:
  CAudioTestPin(HRESULT* result, CSource* filter);

  // The 88 PCM types: 11 rates x mono and stereo x 8, 16, 24 and 32 bits.
  HRESULT GetMediaType(int position, CMediaType* type) override;
  // Any type.
  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT SetMediaType(const CMediaType* type) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
  // Seven buffers of silence, then the end of the stream.
  HRESULT FillBuffer(IMediaSample* sample) override;
  int GetFormatCount() const { return m_formats.Count(); }

 private:
  CPcmFormatList m_formats;
  uint32_t m_rate = 0;
  uint16_t m_channels = 0;
  uint16_t m_bits = 0;
  uint16_t m_blockAlign = 0;
  uint16_t m_counter = 0;
};

class CAudioTestSource : public CSource {
 public:
  CAudioTestSource(IUnknown* outer, HRESULT* result);
};

class CVideoTestPin : public CSourceStream {
 public:
  CVideoTestPin(HRESULT* result, CSource* filter);

  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;
  // RGB32 VIDEOINFOHEADER types of the standard or the test sizes.
  HRESULT GetMediaType(int position, CMediaType* type) override;
  // RGB32 VIDEOINFOHEADER only; with a step set in test-size mode, only its size.
  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
  // One grey frame, then the end of the stream.
  HRESULT FillBuffer(IMediaSample* sample) override;

 private:
  friend class CVideoTestSource;
  class Control final : public CForwardingInterface<IVideoTestSource> {
   public:
    explicit Control(CVideoTestPin* pin) : CForwardingInterface(static_cast<IPin*>(pin)), m_pin(pin) {}
    HRESULT SetStandardSizes(bool standard) override;
    HRESULT GetStandardSizes(bool* standard) override;
    HRESULT SetSizeStep(BYTE step) override;
    HRESULT GetSizeStep(BYTE* step) override;

   private:
    CVideoTestPin* m_pin;
  };
  // The size (and frame time) at a position of the current list.
  bool SizeAt(int position, STestFrameSize* size, REFERENCE_TIME* frameTime);

  bool m_standard = true;
  BYTE m_step = 0;
  uint16_t m_counter = 0;
  Control m_control;
};

class CVideoTestSource : public CSource {
 public:
  CVideoTestSource(IUnknown* outer, HRESULT* result);
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

 private:
  CVideoTestPin* m_pin;
};

}  // namespace mediafilters

// Pulse Regulator: makes a video stream of the frame rate the output asks for.
// Regulating (the default): output frame i covers [i, i + 1) frame times; an
// input frame that ends past the next frame boundaries is repeated (one copy
// of its data, from which one field may be removed), one that ends before the
// next boundary is dropped. Retiming: each frame leaves when the next one
// arrives, stretched to the next one's start. Pass-through: samples go on as
// they came.
//
// The output pin offers the upstream types with the frame rate's frame time.
// The streaming state is touched on the upstream streaming thread (under the
// receive lock) and by Stop after streaming has ended.
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <vector>

#include "corekit/media/FilterIds.h"
#include "corekit/video/ColorSpace.h"
#include "corekit/video/FieldRemover.h"
#include "graphengine/graph/DirectShowUtils.h"
#include "graphengine/graph/MediaTypeBlocks.h"
#include "mediafilters/BufferedInPlaceInputPin.h"
#include "mediafilters/Filters.h"
#include "mediafilters/ModuleObjects.h"
#include "mediafilters/PassThroughTransform.h"

namespace mediafilters {
namespace {

using media_blocks::BitmapOf;
using media_blocks::IsVideoBlock;

REFERENCE_TIME* FrameTimeOf(AM_MEDIA_TYPE* type) {
  if (!IsVideoBlock(type)) return nullptr;
  if (type->formattype == FORMAT_VideoInfo) return &reinterpret_cast<VIDEOINFOHEADER*>(type->pbFormat)->AvgTimePerFrame;
  return &reinterpret_cast<VIDEOINFOHEADER2*>(type->pbFormat)->AvgTimePerFrame;
}

// Two video types are the same stream apart from their frame time.
bool SameVideo(const AM_MEDIA_TYPE& a, const AM_MEDIA_TYPE& b) {
  if (a.majortype != b.majortype || a.subtype != b.subtype || a.bFixedSizeSamples != b.bFixedSizeSamples ||
      a.bTemporalCompression != b.bTemporalCompression || a.lSampleSize != b.lSampleSize ||
      a.formattype != b.formattype || a.cbFormat != b.cbFormat)
    return false;
  size_t compared = 0;
  if (a.formattype == FORMAT_VideoInfo2)
    compared = sizeof(VIDEOINFOHEADER2);
  else if (a.formattype == FORMAT_VideoInfo)
    compared = sizeof(VIDEOINFOHEADER);
  else
    return false;
  if (!a.pbFormat || !b.pbFormat || a.cbFormat < compared) return false;
  // The frame time sits at bytes 40-47 of both blocks.
  constexpr size_t kFrameTime = offsetof(VIDEOINFOHEADER, AvgTimePerFrame);
  static_assert(kFrameTime == offsetof(VIDEOINFOHEADER2, AvgTimePerFrame));
  return std::memcmp(a.pbFormat, b.pbFormat, kFrameTime) == 0 &&
         std::memcmp(a.pbFormat + kFrameTime + 8, b.pbFormat + kFrameTime + 8, compared - kFrameTime - 8) == 0;
}

const GUID kPulsePages[] = {com::MakeGuid("766B3354-94EE-4F50-A5D0-20BCC0045219")};

class CPulseRegulator;

class CPulseOutputPin final : public CTransInPlaceOutputPin {
 public:
  CPulseOutputPin(const char* objectName, CTransInPlaceFilter* filter, HRESULT* result, LPCWSTR pinName);
  HRESULT GetMediaType(int position, CMediaType* type) override;
  HRESULT CheckMediaType(const CMediaType* type) override;

 private:
  CPulseRegulator* m_regulator;
};

class CPulseRegulator final : public CPassThroughTransform {
 public:
  CPulseRegulator(IUnknown* outer, HRESULT* result)
      : CPassThroughTransform("Pulse Regulator", outer, CLSID_PulseRegulator, result),
        m_settings(this),
        m_pages(GetOwner(), kPulsePages, std::size(kPulsePages)) {}
  ~CPulseRegulator() override { ReleaseHeld(); }
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IPulseRegulator || iid == IID_IPulseRegulator2 || iid == IID_IPulseRegulator3)
      return GetInterface(static_cast<IPulseRegulator*>(&m_settings), object);
    if (iid == IID_ISpecifyPropertyPages) return GetInterface(static_cast<ISpecifyPropertyPages*>(&m_pages), object);
    return CPassThroughTransform::NonDelegatingQueryInterface(iid, object);
  }

  bool CreatePins() override {
    return CreatePinPair<CBufferedInPlaceInputPin, CPulseOutputPin>(this, "Pulse Regulator input", u"Input",
                                                                    "Pulse Regulator output", u"Output");
  }

  // `type` with the frame time of the frame rate (left alone while it is 0).
  void ApplyFrameRate(AM_MEDIA_TYPE* type) const {
    const double fps = m_fps.load();
    REFERENCE_TIME* frameTime = FrameTimeOf(type);
    if (frameTime && fps != 0.0) *frameTime = Rounded(10000000.0 / fps);
  }

  HRESULT CompleteConnect(PIN_DIRECTION direction, IPin*) override {
    if (!m_pInput || !m_pOutput) return S_OK;
    if (m_fps.load() == 0.0 && m_pInput->IsConnected()) {
      CMediaType in = m_pInput->CurrentMediaType();
      const REFERENCE_TIME* frameTime = FrameTimeOf(&in);
      if (frameTime && *frameTime != 0) m_fps = 10000000.0 / static_cast<double>(*frameTime);
    }
    if (direction == PINDIR_OUTPUT) {
      if (!m_pInput->IsConnected()) return S_OK;
      CMediaType upstream;
      if (FindUpstreamType(m_pOutput->CurrentMediaType(), &upstream)) return ReconnectPin(m_pInput, &upstream);
      return ReconnectPin(m_pInput, &m_pOutput->CurrentMediaType());
    }
    if (!m_pOutput->IsConnected() || SameVideo(m_pOutput->CurrentMediaType(), m_pInput->CurrentMediaType()))
      return S_OK;
    CMediaType offered = m_pInput->CurrentMediaType();
    ApplyFrameRate(&offered);
    return ReconnectPin(m_pOutput, &offered);
  }

  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override {
    ALLOCATOR_PROPERTIES more = *request;
    if (m_pInput && m_pInput->IsConnected() && m_pInput->PeekAllocator()) {
      ALLOCATOR_PROPERTIES upstream{};
      if (SUCCEEDED(m_pInput->PeekAllocator()->GetProperties(&upstream)) && upstream.cBuffers > more.cBuffers)
        more.cBuffers = upstream.cBuffers;
    }
    if (more.cBuffers < 1) more.cBuffers = 1;
    ++more.cBuffers;
    return CTransInPlaceFilter::DecideBufferSize(allocator, &more);
  }

  HRESULT Receive(IMediaSample* sample) override {
    if (!sample) return E_FAIL;
    if (!m_pOutput->IsConnected()) return S_OK;
    if (m_firstSample) {
      m_firstSample = false;
      AM_MEDIA_TYPE* own = nullptr;
      if (sample->GetMediaType(&own) == S_OK && own) {
        DeleteMediaType(own);
      } else {
        CMediaType announced = m_pOutput->CurrentMediaType();
        if (FrameTimeOf(&announced)) {
          ApplyFrameRate(&announced);
          sample->SetMediaType(&announced);
        }
      }
    }
    if (m_passThrough.load()) return CTransInPlaceFilter::Receive(sample);
    if (m_fps.load() == 0.0 && m_regulate.load()) m_fps = 30.0;
    // On two allocators the frame goes on as a copy in a downstream buffer.
    IMediaSample* work = sample;
    if (UsingDifferentAllocators()) {
      work = Copy(sample);
      if (!work) return E_UNEXPECTED;
    } else {
      work->AddRef();
    }
    HRESULT hr = m_regulate.load() ? Regulate(work) : Retime(work);
    work->Release();
    return hr;
  }

  HRESULT EndOfStream() override {
    if (m_held) {
      REFERENCE_TIME start = 0, stop = 0;
      m_held->GetTime(&start, &stop);
      stop = start + m_lastDuration;
      SetStamps(m_held, start, stop);
      HRESULT hr = m_pOutput->IsConnected() ? m_pOutput->Deliver(m_held) : S_OK;
      ReleaseHeld();
      if (FAILED(hr)) m_log.Log("the last held frame was refused (0x%08X)", static_cast<unsigned>(hr));
    }
    m_firstSample = true;
    return CPassThroughTransform::EndOfStream();
  }

  HRESULT StopStreaming() override {
    ReleaseHeld();
    m_lastDuration = 0;
    m_frameCount = 0;
    m_repeat.clear();
    m_repeat.shrink_to_fit();
    m_firstSample = true;
    return CPassThroughTransform::StopStreaming();
  }

 private:
  friend class CPulseOutputPin;

  static void SetStamps(IMediaSample* sample, REFERENCE_TIME start, REFERENCE_TIME stop) {
    sample->SetTime(&start, &stop);
    sample->SetMediaTime(&start, &stop);
    sample->SetDiscontinuity(FALSE);
  }

  void ReleaseHeld() {
    if (m_held) m_held->Release();
    m_held = nullptr;
  }

  // Among the types the upstream pin offers, the one the output type is made of.
  bool FindUpstreamType(const CMediaType& output, CMediaType* found) {
    IPin* upstream = m_pInput->GetConnected();
    bool matched = false;
    media_blocks::ForEachType(upstream, [&](AM_MEDIA_TYPE* type) {
      if (!SameVideo(*type, output)) return false;
      found->Set(*type);
      matched = true;
      return true;
    });
    return matched;
  }

  // Each frame leaves when the next arrives, lasting until the next one's start.
  HRESULT Retime(IMediaSample* sample) {
    sample->AddRef();
    if (!m_held) {
      m_held = sample;
      return S_OK;
    }
    REFERENCE_TIME next = 0, nextStop = 0, start = 0, stop = 0;
    sample->GetTime(&next, &nextStop);
    m_held->GetTime(&start, &stop);
    m_lastDuration = next - start;
    SetStamps(m_held, start, next);
    HRESULT hr = m_pOutput->Deliver(m_held);
    m_held->Release();
    m_held = sample;
    return hr;
  }

  // Output frame i covers [R(i / fps), R((i + 1) / fps)).
  HRESULT Regulate(IMediaSample* sample) {
    const double fps = m_fps.load();
    const double frame = 10000000.0 / fps;
    REFERENCE_TIME start = 0, stop = 0;
    sample->GetTime(&start, &stop);
    const double end = stop != 0 ? static_cast<double>(stop) : static_cast<double>(start) + frame;
    const LONGLONG target = static_cast<LONGLONG>(fps * end * 0.0000001 + 0.5);
    const LONG length = sample->GetActualDataLength();
    const bool repeats = target - m_frameCount > 1;
    if (static_cast<LONG>(m_repeat.size()) != length) m_repeat.clear();
    if (repeats && m_repeat.empty() && length > 0) m_repeat.resize(static_cast<size_t>(length));

    HRESULT hr = S_OK;
    for (LONGLONG i = m_frameCount; i < target && hr == S_OK; ++i) {
      const REFERENCE_TIME from = Rounded(static_cast<double>(i) * frame);
      const REFERENCE_TIME to = Rounded(static_cast<double>(i + 1) * frame);
      if (i == m_frameCount) {
        if (repeats && !m_repeat.empty()) {
          BYTE* data = nullptr;
          sample->GetPointer(&data);
          std::memcpy(m_repeat.data(), data, m_repeat.size());
          RemoveField();
        }
        SetStamps(sample, from, to);
        hr = m_pOutput->Deliver(sample);
      } else {
        hr = DeliverRepeat(sample, from, to);
      }
    }
    if (target > m_frameCount) m_frameCount = target;
    return hr;
  }

  // One more output frame with the repeat buffer's data.
  HRESULT DeliverRepeat(IMediaSample* like, REFERENCE_TIME from, REFERENCE_TIME to) {
    IMemAllocator* allocator = m_pOutput->PeekAllocator();
    if (!allocator) return E_UNEXPECTED;
    allocator->Commit();
    HRESULT hr = S_OK;
    IMediaSample* out = InitializeOutputSample(like, &hr);
    if (!out) return FAILED(hr) ? hr : E_FAIL;
    BYTE* data = nullptr;
    out->GetPointer(&data);
    if (static_cast<LONG>(m_repeat.size()) > out->GetSize()) {
      out->Release();
      return E_FAIL;  // a buffer too small for the frame is never overrun
    }
    if (!m_repeat.empty()) std::memcpy(data, m_repeat.data(), m_repeat.size());
    out->SetActualDataLength(static_cast<LONG>(m_repeat.size()));
    SetStamps(out, from, to);
    hr = m_pOutput->Deliver(out);
    out->Release();
    return hr;
  }

  // One field out of the repeat copy, for two-field interlaced output.
  void RemoveField() {
    const CMediaType& type = m_pOutput->CurrentMediaType();
    if (type.formattype != FORMAT_VideoInfo2 || !IsVideoBlock(&type)) return;
    const auto* info = reinterpret_cast<const VIDEOINFOHEADER2*>(type.pbFormat);
    if (!(info->dwInterlaceFlags & 1) || (info->dwInterlaceFlags & 2)) return;
    bool second = false;
    if (!UDirectShowUtils::IsInterlaced(info->dwInterlaceFlags, info->AvgTimePerFrame, &second)) return;
    int width = info->bmiHeader.biWidth, height = info->bmiHeader.biHeight;
    if (width == 0) width = info->rcTarget.right;
    if (height == 0) height = info->rcTarget.bottom;
    const EColorFormat color = UDirectShowUtils::GetColorFormat(&type);
    // The remover walks whole lines: a frame shorter than its header says is left alone.
    if (static_cast<uint32_t>(m_repeat.size()) <
        UColorSpace::GetImageSize(color, static_cast<uint16_t>(width), static_cast<uint16_t>(std::abs(height))))
      return;
    CFieldRemover remover(false);
    remover.SetVideoFrame(m_repeat.data(), color, width, height, second);
    remover.Process();
  }

  class Settings final : public CForwardingInterface<IPulseRegulator> {
   public:
    explicit Settings(CPulseRegulator* f) : CForwardingInterface(f->GetOwner()), m_filter(f) {}
    HRESULT SetFrameRate(double fps) override {
      m_filter->m_fps = fps;
      return S_OK;
    }
    HRESULT GetFrameRate(double* fps) override {
      if (fps) *fps = m_filter->m_fps;
      return S_OK;
    }
    HRESULT SetRegulate(bool regulate) override {
      m_filter->m_regulate = regulate;
      return S_OK;
    }
    HRESULT SetPassThrough(bool passThrough) override {
      m_filter->m_passThrough = passThrough;
      return S_OK;
    }

   private:
    CPulseRegulator* m_filter;
  };

  std::atomic<double> m_fps{0.0};
  std::atomic<bool> m_passThrough{false};
  std::atomic<bool> m_regulate{true};
  IMediaSample* m_held = nullptr;
  REFERENCE_TIME m_lastDuration = 0;
  LONGLONG m_frameCount = 0;
  std::vector<BYTE> m_repeat;
  bool m_firstSample = true;
  Settings m_settings;
  CPropertyPageList m_pages;
};

CPulseOutputPin::CPulseOutputPin(const char* objectName, CTransInPlaceFilter* filter, HRESULT* result, LPCWSTR pinName)
    : CTransInPlaceOutputPin(objectName, filter, result, pinName), m_regulator(static_cast<CPulseRegulator*>(filter)) {}

HRESULT CPulseOutputPin::GetMediaType(int position, CMediaType* type) {
  HRESULT hr = CTransInPlaceOutputPin::GetMediaType(position, type);
  if (hr == S_OK) m_regulator->ApplyFrameRate(type);
  return hr;
}

HRESULT CPulseOutputPin::CheckMediaType(const CMediaType* type) {
  // A type the output offers differs from the input's in its frame time only.
  CTransformInputPin* in = m_regulator->m_pInput;
  if (in && in->IsConnected() && SameVideo(in->CurrentMediaType(), *type)) return S_OK;
  return CTransInPlaceOutputPin::CheckMediaType(type);
}

}  // namespace

CUnknown* CreatePulseRegulator(IUnknown* outer, HRESULT* result) {
  return CreateFilter<CPulseRegulator>(outer, result);
}

}  // namespace mediafilters

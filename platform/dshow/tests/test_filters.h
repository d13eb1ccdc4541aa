// Small filters on the base classes, for the base classes' own tests.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/dshow/testing/FilterHarness.h"

namespace dshow::tests {

// Holds a new filter with the test's reference.
template <class T>
com::Ptr<T> Hold(T* filter) {
  return com::Ptr<T>(filter);
}
template <class I, class T>
com::Ptr<I> Hold(T* filter) {
  return com::Ptr<I>(static_cast<I*>(filter));
}
using dshow::testing::RefCount;
inline ULONG RefCountOf(IUnknown* object) { return RefCount(object); }

// The filters below share this class id, so a test can't tell them apart by it.
inline const GUID kTestFilter = com::MakeGuid("6D3F0E6A-3C1B-4E0A-9E51-0B7C2D9A4F10");

// In place: counts samples and optionally writes into them.
class CountingInPlace final : public CTransInPlaceFilter {
 public:
  // `modifies` goes to the base class, which keeps it as m_bModifiesData; Transform reads it there
  // before it writes.
  CountingInPlace(bool modifies, HRESULT* hr)
      : CTransInPlaceFilter("Counting In Place", nullptr, kTestFilter, hr, modifies) {}
  HRESULT CheckInputType(const CMediaType* type) override {
    return refuseVideo && *type->Type() == MEDIATYPE_Video ? VFW_E_TYPE_NOT_ACCEPTED : S_OK;
  }
  // A dropped sample is still counted and its address kept, but the return comes before the write,
  // so its bytes stay as they were. With dropEvery = 3 the third, sixth and ninth samples give
  // S_FALSE.
  HRESULT Transform(IMediaSample* sample) override {
    ++samples;
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    lastBuffer = data;
    if (dropEvery && samples % dropEvery == 0) return S_FALSE;
    // Only the first byte is inverted, 0x0F to 0xF0 for instance. The length check keeps an empty
    // sample's buffer untouched.
    if (m_bModifiesData && sample->GetActualDataLength() > 0) data[0] ^= 0xFF;
    return S_OK;
  }
  std::atomic<int> samples{0};
  // An address to compare with, not a hold on the sample: the buffer may be reused once Transform
  // has returned.
  BYTE* lastBuffer = nullptr;
  int dropEvery = 0;
  bool refuseVideo = false;
};

// A transform: output bytes are the input bytes inverted, in a type whose
// subtype the test chooses (output types: the input's major type with
// `outSubtype`, then with `altSubtype`).
class Inverter final : public CTransformFilter {
 public:
  explicit Inverter(HRESULT* hr) : CTransformFilter("Inverter", nullptr, kTestFilter, hr) {}
  HRESULT CheckInputType(const CMediaType* type) override {
    return *type->Type() == MEDIATYPE_Audio || *type->Type() == MEDIATYPE_Video ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  // Both subtypes are accepted whatever the order GetMediaType offers them in, so a downstream pin
  // may settle on the second one.
  HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override {
    if (*in->Type() != *out->Type()) return VFW_E_TYPE_NOT_ACCEPTED;
    return *out->Subtype() == outSubtype || *out->Subtype() == altSubtype ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  // Positions 0 and 1 are the two subtypes and 2 ends the list. The major type is copied from the
  // input pin's current type, so the input must be connected before the output types mean
  // anything.
  HRESULT GetMediaType(int position, CMediaType* type) override {
    if (position < 0) return E_INVALIDARG;
    if (position > 1) return VFW_S_NO_MORE_ITEMS;
    type->InitMediaType();
    type->SetType(InputPin()->CurrentMediaType().Type());
    type->SetSubtype(position == 0 ? &outSubtype : &altSubtype);
    type->SetFormatType(&FORMAT_None);
    return S_OK;
  }
  // Raises the request to its minimums and never lowers it: 1 buffer of 4096 bytes becomes 2 of
  // 4096 with the default bufferSize.
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override {
    ALLOCATOR_PROPERTIES want = *request;
    if (want.cBuffers < 2) want.cBuffers = 2;
    if (want.cbBuffer < bufferSize) want.cbBuffer = bufferSize;
    return dshow::base::RequestBuffers(allocator, want);
  }
  HRESULT Transform(IMediaSample* in, IMediaSample* out) override {
    BYTE* a = nullptr;
    BYTE* b = nullptr;
    in->GetPointer(&a);
    out->GetPointer(&b);
    LONG n = in->GetActualDataLength();
    // Input and output buffers are sized separately, so a sample larger than the agreed output
    // buffer fails here before a byte is written.
    if (n > out->GetSize()) return E_FAIL;
    for (LONG i = 0; i < n; ++i) b[i] = static_cast<BYTE>(~a[i]);
    out->SetActualDataLength(n);
    // dropEvery is a divisor here and must not be 0, unlike in CountingInPlace, where 0 turns
    // dropping off. The default is so large that short runs drop nothing.
    return ++count % dropEvery == 0 ? S_FALSE : S_OK;
  }
  HRESULT StartStreaming() override {
    ++starts;
    return S_OK;
  }
  HRESULT StopStreaming() override {
    ++stops;
    return S_OK;
  }
  GUID outSubtype = MEDIASUBTYPE_PCM;
  GUID altSubtype = MEDIASUBTYPE_IEEE_FLOAT;
  LONG bufferSize = 1024;
  int dropEvery = 1 << 30;
  int count = 0;
  int starts = 0;
  int stops = 0;
};

// A renderer that counts what it renders.
class CountingRenderer final : public CBaseRenderer {
 public:
  explicit CountingRenderer(HRESULT* hr) : CBaseRenderer(kTestFilter, "Counting Renderer", nullptr, hr) {}
  // Accepts whatever type is offered, so a failed connection in a test has its cause upstream.
  HRESULT CheckMediaType(const CMediaType*) override { return S_OK; }
  HRESULT DoRenderSample(IMediaSample*) override {
    ++rendered;
    return S_OK;
  }
  std::atomic<int> rendered{0};
};

// A source with one stream of `total` samples of 100 bytes each, 1 s apart.
class CountingStream;

class CountingSource final : public CSource {
 public:
  explicit CountingSource(HRESULT* hr);
  CountingStream* Stream() { return m_stream; }

 private:
  // A plain pointer that this class does not delete; it is valid only while the source lives.
  CountingStream* m_stream;
};

class CountingStream final : public CSourceStream {
 public:
  CountingStream(HRESULT* hr, CountingSource* filter) : CSourceStream("Counting stream", hr, filter, u"Out") {}
  HRESULT GetMediaType(CMediaType* type) override {
    *type = dshow::testing::MakeType(MEDIATYPE_Audio, MEDIASUBTYPE_PCM, FORMAT_None);
    return S_OK;
  }
  using CSourceStream::GetMediaType;
  // The count is set to 2 even if more were requested. The size is at least the 100 bytes that
  // FillBuffer declares for each sample.
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override {
    ALLOCATOR_PROPERTIES want = *request;
    want.cBuffers = 2;
    if (want.cbBuffer < 100) want.cbBuffer = 100;
    return dshow::base::RequestBuffers(allocator, want);
  }
  // `filled` is both the count and the index of the next sample, and it rises only on success.
  // Nothing resets it, so a second run goes on where the first stopped. The end is tested before
  // the failure: with total = 5 and failAt = 5 the stream ends and does not fail.
  HRESULT FillBuffer(IMediaSample* sample) override {
    int n = filled.load();
    if (total >= 0 && n >= total) return S_FALSE;
    if (failAt >= 0 && n == failAt) return E_UNEXPECTED;
    if (fillDelayMs) std::this_thread::sleep_for(std::chrono::milliseconds(fillDelayMs));
    // Sample 3 runs from 3 s to 4 s, in 100 ns units; each stop equals the next start, so there
    // are no gaps.
    REFERENCE_TIME start = n * UNITS, stop = (n + 1) * UNITS;
    sample->SetTime(&start, &stop);
    sample->SetActualDataLength(100);
    ++filled;
    return S_OK;
  }
  HRESULT OnThreadCreate() override {
    // Counted before the refusal, so a refused start still shows in `creates`.
    ++creates;
    return refuseCreate ? E_FAIL : S_OK;
  }
  HRESULT OnThreadDestroy() override {
    ++destroys;
    return S_OK;
  }
  std::atomic<int> filled{0};
  std::atomic<int> creates{0};
  std::atomic<int> destroys{0};
  int total = -1;  // -1: endless
  // Index of the sample whose fill fails; negative for none. With 3, samples 0 to 2 go out and the
  // fourth call fails.
  int failAt = -1;
  int fillDelayMs = 0;
  bool refuseCreate = false;
};

// Defined down here because it needs the complete CountingStream. Base and stream report into the
// same hr.
inline CountingSource::CountingSource(HRESULT* hr) : CSource("Counting Source", nullptr, kTestFilter, hr) {
  m_stream = new CountingStream(hr, this);
}

}  // namespace dshow::tests

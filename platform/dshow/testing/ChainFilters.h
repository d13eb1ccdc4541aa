// Filters for tests and benchmarks of the runtime, on the base classes: a
// source whose streams send a planned number of samples and seek, an
// in-place filter, a transform that copies into a new buffer, and a null
// renderer that counts what it got. Header-only; link dshowbase.
//
// Each filter starts with no reference: Make() gives one to the caller, who
// hands the filter to a graph (which holds its own) and releases it.
// Counters are atomics: they are written on streaming threads and read by
// the test's thread.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "platform/dshow/base/renderer.h"
#include "platform/dshow/base/seeking.h"
#include "platform/dshow/base/source.h"
#include "platform/dshow/base/transform.h"
#include "platform/dshow/base/transip.h"

namespace dshow::testing {

// A new filter with one reference, the caller's.
template <class F, class... Args>
F* Make(Args&&... args) {
  F* f = new F(std::forward<Args>(args)...);
  f->NonDelegatingAddRef();
  return f;
}

inline CMediaType PcmType(WORD channels = 2, DWORD rate = 44100) {
  CMediaType mt(&MEDIATYPE_Audio);
  mt.SetSubtype(&MEDIASUBTYPE_PCM);
  mt.SetFormatType(&FORMAT_WaveFormatEx);
  WAVEFORMATEX wave{WAVE_FORMAT_PCM, channels, rate, rate * channels * 2u, WORD(channels * 2), 16, 0};
  mt.SetFormat(reinterpret_cast<const BYTE*>(&wave), sizeof wave);
  mt.SetSampleSize(channels * 2);
  return mt;
}

inline CMediaType Rgb32Type(LONG width, LONG height, REFERENCE_TIME frameTime) {
  CMediaType mt(&MEDIATYPE_Video);
  mt.SetSubtype(&MEDIASUBTYPE_RGB32);
  mt.SetFormatType(&FORMAT_VideoInfo);
  VIDEOINFOHEADER vih{};
  vih.AvgTimePerFrame = frameTime;
  vih.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  vih.bmiHeader.biWidth = width;
  vih.bmiHeader.biHeight = height;
  vih.bmiHeader.biPlanes = 1;
  vih.bmiHeader.biBitCount = 32;
  vih.bmiHeader.biCompression = BI_RGB;
  vih.bmiHeader.biSizeImage = DWORD(width * height * 4);
  mt.SetFormat(reinterpret_cast<const BYTE*>(&vih), sizeof vih);
  mt.SetSampleSize(vih.bmiHeader.biSizeImage);
  return mt;
}

// What one stream sends.
struct StreamPlan {
  CMediaType type = PcmType();
  LONG blocks = 100;                  // samples before the end of stream
  LONG blockBytes = 1764;             // bytes of each
  REFERENCE_TIME blockTime = 100000;  // duration of each (10 ms)
  LONG buffers = 4;                   // allocator buffers asked for
  bool stamp = true;                  // write the block number into the first bytes
  DWORD paceMilliseconds = 0;         // sleep before each block
};

// A stream that answers IMediaSeeking on its pin: a seek flushes downstream,
// stops the worker, starts a new segment at the new place and resumes.
class PlannedStream : public CSourceStream, public CMediaTimeSeeking {
 public:
  PlannedStream(CSource* filter, HRESULT* hr, LPCWSTR name, StreamPlan plan)
      : CSourceStream("PlannedStream", hr, filter, name), mPlan(std::move(plan)) {}

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IMediaSeeking) return GetInterface(static_cast<IMediaSeeking*>(this), object);
    return CSourceStream::NonDelegatingQueryInterface(iid, object);
  }

  HRESULT GetMediaType(CMediaType* type) override {
    *type = mPlan.type;
    return S_OK;
  }
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override {
    ALLOCATOR_PROPERTIES want{std::max(request->cBuffers, mPlan.buffers), std::max(request->cbBuffer, mPlan.blockBytes),
                              std::max<LONG>(1, request->cbAlign), request->cbPrefix};
    return dshow::base::RequestBuffers(allocator, want);
  }
  HRESULT FillBuffer(IMediaSample* sample) override {
    if (mPlan.paceMilliseconds) std::this_thread::sleep_for(std::chrono::milliseconds(mPlan.paceMilliseconds));
    LONG block;
    {
      CAutoLock hold(&m_cSharedState);
      if (mNext >= mPlan.blocks) return S_FALSE;
      block = mNext++;
    }
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    if (mPlan.stamp) std::memcpy(data, &block, std::min<size_t>(sizeof block, size_t(mPlan.blockBytes)));
    sample->SetActualDataLength(mPlan.blockBytes);
    REFERENCE_TIME start = (block - mSegmentFirst) * mPlan.blockTime, stop = start + mPlan.blockTime;
    sample->SetTime(&start, &stop);
    sample->SetSyncPoint(TRUE);
    sample->SetDiscontinuity(block == mSegmentFirst);
    ++sent;
    return S_OK;
  }

  std::atomic<LONG> sent{0};
  std::atomic<LONG> seeks{0};

 protected:
  // Seeking: media time only; an absolute current place starts a segment there.
  LONGLONG SeekDuration() override { return mPlan.blocks * mPlan.blockTime; }
  LONGLONG SeekStop() override { return SeekDuration(); }
  LONGLONG SeekCurrent() override {
    CAutoLock hold(&m_cSharedState);
    return mNext * mPlan.blockTime;
  }
  HRESULT ApplySeek(const dshow::base::SeekRequest& request) override {
    if (request.current.how != dshow::base::SeekEnd::How::Absolute) return S_OK;
    if (request.current.time < 0) return E_INVALIDARG;
    bool streaming = ThreadExists();
    if (streaming) {
      DeliverBeginFlush();
      Stop();
    }
    LONG block = LONG(std::min<LONGLONG>(request.current.time / mPlan.blockTime, mPlan.blocks));
    {
      CAutoLock hold(&m_cSharedState);
      mNext = mSegmentFirst = block;
    }
    ++seeks;
    if (streaming) {
      DeliverEndFlush();
      DeliverNewSegment(block * mPlan.blockTime, mPlan.blocks * mPlan.blockTime, 1.0);
      Pause();
    }
    return S_OK;
  }

 private:
  StreamPlan mPlan;
  LONG mNext = 0;
  LONG mSegmentFirst = 0;
};

// A source with one stream per plan ("Out", "Out2", ...).
class PlannedSource : public CSource {
 public:
  explicit PlannedSource(const std::vector<StreamPlan>& plans) : CSource("PlannedSource", nullptr, GUID_NULL, nullptr) {
    HRESULT hr = S_OK;
    for (size_t i = 0; i < plans.size(); ++i) {
      mNames.push_back(i == 0 ? std::u16string(u"Out") : u"Out" + std::u16string(1, char16_t(u'1' + i)));
      streams.push_back(new PlannedStream(this, &hr, mNames.back().c_str(), plans[i]));
    }
  }
  explicit PlannedSource(const StreamPlan& plan = {}) : PlannedSource(std::vector<StreamPlan>{plan}) {}
  std::vector<PlannedStream*> streams;  // owned by CSource

 private:
  std::vector<std::u16string> mNames;
};

// Works on the sample itself: flips the first byte (when `writes`), counts.
class CountingInPlace : public CTransInPlaceFilter {
 public:
  explicit CountingInPlace(bool writes = true)
      : CTransInPlaceFilter("CountingInPlace", nullptr, GUID_NULL, nullptr, writes), mWrites(writes) {}
  HRESULT CheckInputType(const CMediaType* type) override { return type->IsValid() ? S_OK : VFW_E_TYPE_NOT_ACCEPTED; }
  HRESULT Transform(IMediaSample* sample) override {
    if (mWrites) {
      BYTE* data = nullptr;
      if (SUCCEEDED(sample->GetPointer(&data)) && sample->GetActualDataLength() > 0) data[0] ^= 0xFF;
    }
    ++passed;
    return S_OK;
  }
  std::atomic<LONG> passed{0};

 private:
  bool mWrites;
};

// Copies each sample into a new buffer of the same type.
class CopyingTransform : public CTransformFilter {
 public:
  CopyingTransform() : CTransformFilter("CopyingTransform", nullptr, GUID_NULL, nullptr) {}
  HRESULT CheckInputType(const CMediaType* type) override { return type->IsValid() ? S_OK : VFW_E_TYPE_NOT_ACCEPTED; }
  HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override {
    return *in == *out ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  HRESULT GetMediaType(int position, CMediaType* type) override {
    if (position < 0) return E_INVALIDARG;
    if (position > 0 || !InputPin()->IsConnected()) return VFW_S_NO_MORE_ITEMS;
    *type = InputPin()->CurrentMediaType();
    return S_OK;
  }
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override {
    ALLOCATOR_PROPERTIES upstream{};
    if (IMemAllocator* in = InputPin()->PeekAllocator()) in->GetProperties(&upstream);
    ALLOCATOR_PROPERTIES want{std::max<LONG>(2, request->cBuffers), std::max(upstream.cbBuffer, request->cbBuffer),
                              std::max<LONG>(1, request->cbAlign), request->cbPrefix};
    if (want.cbBuffer <= 0) want.cbBuffer = 4096;
    return dshow::base::RequestBuffers(allocator, want);
  }
  HRESULT Transform(IMediaSample* in, IMediaSample* out) override {
    BYTE *from = nullptr, *to = nullptr;
    in->GetPointer(&from);
    out->GetPointer(&to);
    LONG length = std::min(in->GetActualDataLength(), out->GetSize());
    std::memcpy(to, from, size_t(length));
    out->SetActualDataLength(length);
    ++copied;
    return S_OK;
  }
  std::atomic<LONG> copied{0};
};

// Renders nothing: counts samples and bytes, and remembers the first block
// number and start time after each flush.
class NullRenderer : public CBaseRenderer {
 public:
  NullRenderer() : CBaseRenderer(GUID_NULL, "NullRenderer", nullptr, nullptr) {}
  HRESULT CheckMediaType(const CMediaType* type) override { return type->IsValid() ? S_OK : VFW_E_TYPE_NOT_ACCEPTED; }
  HRESULT DoRenderSample(IMediaSample* sample) override {
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    if (firstAfterFlush.load() < 0 && sample->GetActualDataLength() >= LONG(sizeof(LONG))) {
      LONG block;
      std::memcpy(&block, data, sizeof block);
      firstAfterFlush = block;
    }
    lastBuffer = data;
    bytes += sample->GetActualDataLength();
    ++rendered;
    return S_OK;
  }
  HRESULT BeginFlush() override {
    ++flushes;
    firstAfterFlush = -1;
    return CBaseRenderer::BeginFlush();
  }
  std::atomic<LONG> rendered{0};
  std::atomic<LONGLONG> bytes{0};
  std::atomic<LONG> flushes{0};
  std::atomic<LONG> firstAfterFlush{-1};
  std::atomic<BYTE*> lastBuffer{nullptr};
};

}  // namespace dshow::testing

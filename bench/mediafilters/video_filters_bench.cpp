// The module's video converters per frame against libswscale on the same
// frames: a 640x480 RGB24 frame to UYVY (UYVY Converter) and a 640x480 RGB24
// frame to 320x240 RGB24 (Video Scaler).
//
// The filters are connected in the filter harness (so their converters are
// set up from real media types) and each iteration is one call of their
// Transform on a sample of the source frame into an output sample: the
// per-sample set-up from the pins' types is measured with the conversion.
// libswscale runs SWS_POINT (nearest sample, as the converter scales) and
// SWS_BILINEAR; its RGB24 is BGR24, read bottom-up for the UYVY case (a
// negative stride) as the converter reads the bottom-up frame.
#include <benchmark/benchmark.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdint>
#include <vector>

#include "corekit/media/FilterInterfaces.h"
#include "graphengine/graph/DirectShowUtils.h"
#include "mediafilters/Filters.h"
#include "platform/com/com.h"
#include "platform/dshow/base/allocator.h"
#include "platform/dshow/base/transform.h"
#include "platform/dshow/testing/FilterHarness.h"

namespace {

constexpr int kW = 640, kH = 480;

CMediaType VideoType(EColorFormat color, WORD w, WORD h) {
  CMediaType type(&MEDIATYPE_Video);
  type.SetFormatType(&FORMAT_VideoInfo);
  UDirectShowUtils::MakeVideoInfo(&type, color, false, w, h);
  return type;
}

std::vector<uint8_t> MakeFrame(size_t bytes) {
  std::vector<uint8_t> f(bytes);
  uint32_t v = 12345;
  for (auto& b : f) {
    v = v * 1103515245u + 12345u;
    b = static_cast<uint8_t>(v >> 16);
  }
  return f;
}

// A sample of `bytes` from an allocator of its own.
struct Sample {
  explicit Sample(LONG bytes) {
    CMemAllocator::Create(allocator.Receive());
    ALLOCATOR_PROPERTIES want{1, bytes, 1, 0}, got{};
    allocator->SetProperties(&want, &got);
    allocator->Commit();
    allocator->GetBuffer(&sample, nullptr, nullptr, 0);
  }
  ~Sample() {
    if (sample) sample->Release();
    allocator->Decommit();
  }
  com::Ptr<IMemAllocator> allocator;
  IMediaSample* sample = nullptr;
};

// The filter connected 640x480 `input` in (RGB24 by default), `out` out; each
// iteration one Transform.
void RunFilter(benchmark::State& state, CUnknown* (*create)(IUnknown*, HRESULT*), const CMediaType& out,
               void (*configure)(IBaseFilter*), EColorFormat input = kColorRgb24) {
  HRESULT hr = S_OK;
  CUnknown* object = create(nullptr, &hr);
  object->NonDelegatingAddRef();
  com::Ptr<IBaseFilter> filter;
  object->NonDelegatingQueryInterface(IID_IBaseFilter, filter.ReceiveVoid());
  if (configure) configure(filter.get());
  auto* transform = static_cast<CTransformFilter*>(object);
  {
    dshow::testing::FilterHarness h(filter.get());
    CMediaType in = VideoType(input, kW, kH);
    h.Source().types = {in};
    h.Source().buffers.cbBuffer = static_cast<LONG>(in.GetSampleSize());
    h.Sink().accepted = {out};
    if (h.ConnectInput(&in) != S_OK || h.ConnectOutput() != S_OK) {
      state.SkipWithError("the filter did not connect");
    } else {
      std::vector<uint8_t> frame = MakeFrame(in.GetSampleSize());
      Sample source(static_cast<LONG>(frame.size())), target(static_cast<LONG>(out.GetSampleSize()));
      BYTE* data = nullptr;
      source.sample->GetPointer(&data);
      std::copy(frame.begin(), frame.end(), data);
      source.sample->SetActualDataLength(static_cast<LONG>(frame.size()));
      REFERENCE_TIME start = 0, stop = 400000;
      source.sample->SetTime(&start, &stop);
      for (auto _ : state) {
        if (transform->Transform(source.sample, target.sample) != S_OK) {
          state.SkipWithError("Transform failed");
          break;
        }
        benchmark::ClobberMemory();
      }
    }
    h.Teardown();
  }
  filter.Reset();
  object->NonDelegatingRelease();
}

void BM_UyvyConverter(benchmark::State& state) {
  RunFilter(state, mediafilters::CreateUyvyConverter, VideoType(kColorUyvy, kW, kH), nullptr);
}

void HalfTarget(IBaseFilter* f) {
  com::Ptr<IVideoPlacement> placement;
  placement.QueryFrom(f, IID_IVideoPlacement);
  placement->SetTargetWidth(kW / 2);
  placement->SetTargetHeight(kH / 2);
}

void BM_VideoScaler(benchmark::State& state) {
  RunFilter(state, mediafilters::CreateVideoScaler, VideoType(kColorRgb24, kW / 2, kH / 2), HalfTarget);
}

// The PSP road's scale: RGB32 640x480 to 320x240 RGB32.
void BM_VideoScalerRgb32(benchmark::State& state) {
  RunFilter(state, mediafilters::CreateVideoScaler, VideoType(kColorRgb32, kW / 2, kH / 2), HalfTarget, kColorRgb32);
}

void RunSwscale(benchmark::State& state, int outW, int outH, AVPixelFormat outFormat, int outLine, bool flip,
                AVPixelFormat inFormat = AV_PIX_FMT_BGR24, int inBytes = 3) {
  const int flags = state.range(0) == 0 ? SWS_POINT : SWS_BILINEAR;
  SwsContext* ctx = sws_getContext(kW, kH, inFormat, outW, outH, outFormat, flags, nullptr, nullptr, nullptr);
  if (!ctx) {
    state.SkipWithError("libswscale refused the conversion");
    return;
  }
  const int inLine = kW * inBytes;
  std::vector<uint8_t> src = MakeFrame(static_cast<size_t>(inLine) * kH);
  std::vector<uint8_t> dst(static_cast<size_t>(outLine) * outH);
  const uint8_t* s[4] = {flip ? src.data() + static_cast<size_t>(inLine) * (kH - 1) : src.data()};
  const int sl[4] = {flip ? -inLine : inLine};
  uint8_t* d[4] = {dst.data()};
  const int dl[4] = {outLine};
  for (auto _ : state) {
    sws_scale(ctx, s, sl, 0, kH, d, dl);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  sws_freeContext(ctx);
  state.SetLabel(flags == SWS_POINT ? "SWS_POINT" : "SWS_BILINEAR");
}

void BM_SwscaleRgb24ToUyvy(benchmark::State& state) { RunSwscale(state, kW, kH, AV_PIX_FMT_UYVY422, kW * 2, true); }
void BM_SwscaleScale(benchmark::State& state) {
  RunSwscale(state, kW / 2, kH / 2, AV_PIX_FMT_BGR24, kW / 2 * 3, false);
}
void BM_SwscaleScaleRgb32(benchmark::State& state) {
  RunSwscale(state, kW / 2, kH / 2, AV_PIX_FMT_BGRA, kW / 2 * 4, false, AV_PIX_FMT_BGRA, 4);
}

double Fastest(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); }

BENCHMARK(BM_UyvyConverter)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_SwscaleRgb24ToUyvy)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_VideoScaler)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_SwscaleScale)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_VideoScalerRgb32)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_SwscaleScaleRgb32)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);

}  // namespace

BENCHMARK_MAIN();

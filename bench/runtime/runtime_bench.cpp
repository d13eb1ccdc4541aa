// The runtime's own cost: samples through a chain of filters that do (almost)
// nothing, in a graph without a clock, from Run to the end of the stream.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/com/com.h"
#include "platform/dshow/runtime.h"
#include "platform/dshow/testing/ChainFilters.h"

namespace {

using com::Ptr;
using namespace dshow::testing;

// A counter of items per iteration shown as the time each item took.
const auto kPerItem =
    benchmark::Counter::Flags(benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);

class Graph {
 public:
  Graph() {
    dshow::LinkRuntime();
    CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterGraph2, graph.ReceiveVoid());
    control.QueryFrom(graph.get(), IID_IMediaControl);
    events.QueryFrom(graph.get(), IID_IMediaEvent);
    seeking.QueryFrom(graph.get(), IID_IMediaSeeking);
    Ptr<IMediaFilter> media;
    media.QueryFrom(graph.get(), IID_IMediaFilter);
    media->SetSyncSource(nullptr);
  }
  template <class F>
  F* Add(F* filter) {
    graph->AddFilter(filter, nullptr);
    filter->NonDelegatingRelease();
    return filter;
  }
  void Chain(const std::vector<CBaseFilter*>& filters) {
    for (size_t i = 0; i + 1 < filters.size(); ++i)
      graph->ConnectDirect(filters[i]->GetPin(filters[i]->GetPinCount() - 1), filters[i + 1]->GetPin(0), nullptr);
  }
  // From the start to the end of the stream; false when it did not end.
  bool RunOnce() {
    LONGLONG zero = 0;
    seeking->SetPositions(&zero, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
    control->Run();
    LONG code = 0;
    HRESULT hr = events->WaitForCompletion(60000, &code);
    control->Stop();
    LONG c;
    LONG_PTR p1, p2;
    while (events->GetEvent(&c, &p1, &p2, 0) == S_OK) events->FreeEventParams(c, p1, p2);
    return hr == S_OK && code == EC_COMPLETE;
  }

  Ptr<IFilterGraph2> graph;
  Ptr<IMediaControl> control;
  Ptr<IMediaEvent> events;
  Ptr<IMediaSeeking> seeking;
};

// source -> in-place -> pass (in place, writes nothing) -> null renderer.
void BM_ChainPerSample(benchmark::State& state) {
  const LONG samples = 20000;
  StreamPlan plan;
  plan.blocks = samples;
  plan.blockBytes = LONG(state.range(0));
  plan.stamp = false;
  Graph g;
  auto* source = g.Add(Make<PlannedSource>(plan));
  auto* inplace = g.Add(Make<CountingInPlace>(true));
  auto* pass = g.Add(Make<CountingInPlace>(false));
  auto* renderer = g.Add(Make<NullRenderer>());
  g.Chain({source, inplace, pass, renderer});
  for (auto _ : state)
    if (!g.RunOnce() || renderer->RenderedCount() != samples) state.SkipWithError("the stream did not end");
  state.SetItemsProcessed(state.iterations() * samples);
  // Seconds per sample (shown with an SI prefix: n = nanoseconds).
  state.counters["per_sample"] = benchmark::Counter(samples, kPerItem);
  state.counters["per_sample_per_filter"] = benchmark::Counter(samples * 4.0, kPerItem);
}
BENCHMARK(BM_ChainPerSample)->Arg(64)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr LONG kWidth = 1920, kHeight = 1080, kFrameBytes = kWidth * kHeight * 4;

// A 1920x1080 RGB32 frame path: source -> in-place (writes one byte) -> null
// renderer, or through a transform that copies each frame into a new buffer.
void FramePath(benchmark::State& state, bool copy) {
  const LONG frames = 200;
  StreamPlan plan;
  plan.type = Rgb32Type(kWidth, kHeight, 400000);
  plan.blockBytes = kFrameBytes;
  plan.blockTime = 400000;
  plan.blocks = frames;
  plan.buffers = 3;
  Graph g;
  auto* source = g.Add(Make<PlannedSource>(plan));
  CBaseFilter* middle = copy ? static_cast<CBaseFilter*>(g.Add(Make<CopyingTransform>()))
                             : static_cast<CBaseFilter*>(g.Add(Make<CountingInPlace>(true)));
  auto* renderer = g.Add(Make<NullRenderer>());
  g.Chain({source, middle, renderer});
  for (auto _ : state)
    if (!g.RunOnce() || renderer->RenderedCount() != frames) state.SkipWithError("the stream did not end");
  state.SetItemsProcessed(state.iterations() * frames);
  state.SetBytesProcessed(state.iterations() * frames * int64_t(kFrameBytes));
  state.counters["per_frame"] = benchmark::Counter(frames, kPerItem);
}
void BM_Frame1080InPlace(benchmark::State& state) { FramePath(state, false); }
void BM_Frame1080Copying(benchmark::State& state) { FramePath(state, true); }
BENCHMARK(BM_Frame1080InPlace)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Frame1080Copying)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bound: one copy of a frame between two warm buffers.
void BM_Frame1080Memcpy(benchmark::State& state) {
  std::vector<char> from(kFrameBytes, 1), to(kFrameBytes, 0);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kFrameBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kFrameBytes));
  state.counters["per_frame"] = benchmark::Counter(1, kPerItem);
}
BENCHMARK(BM_Frame1080Memcpy)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

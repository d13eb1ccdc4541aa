// A 30 s 640x480 H.264 + AAC MP4 decoded through File Source, the demux, the
// decoders and the program's renderers, in a graph without a clock; against
// `ffmpeg -threads 1 -i clip.mp4 -f null -` on the same file, and against the
// tool with its own threads. Pinned to one core, both sides work on one thread.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/codecs/tool.h"
#include "platform/codecs/filters/Filters.h"
#include "platform/codecs/testing/ClipMaker.h"
#include "platform/com/automation.h"
#include "platform/com/com.h"
#include "platform/dshow/interfaces.h"
#include "platform/dshow/runtime.h"
#include "platform/dshow/guids.h"

namespace {

using com::Ptr;

// Each pass builds a new graph: the source filter feeds the splitter, and each of its streams gets
// a decoder and a renderer, picked from these ids by media type. The graph then runs to its end
// and is torn down. The other two benchmarks give the same clip to the command-line tool in a
// child process.
const CLSID kSplitter = CLSID_AviSplitter;
const CLSID kVideoDecoder = CLSID_FfdShowDecoder;
const CLSID kAudioDecoder = CLSID_FfdShowAudioDecoder;
const CLSID kVideoRenderer = CLSID_VideoRenderer;
const CLSID kSoundRenderer = CLSID_DSoundRender;

// Made on the first call and reused by all the benchmarks in the process. That call encodes the
// clip, so callers make it before their timed loop.
const std::string& Clip() {
  static const std::string path = [] {
    std::string dir = (std::filesystem::temp_directory_path() / "lyra-bench-decode-XXXXXX").string();
    std::string p = std::string(mkdtemp(dir.data())) + "/clip.mp4";
    codecs::testing::ClipSpec clipSpec{"mp4", "libx264", "aac", 30.0, 640, 480, 25, 50};
    codecs::testing::WriteClip(p, clipSpec);
    return p;
  }();
  return path;
}

// `skip` counts only pins of the wanted direction, since it is lowered only after the direction
// matched: with skip 1 the second output pin is returned, whatever inputs lie between. The result
// is empty when there are too few.
Ptr<IPin> FirstPin(IBaseFilter* filter, PIN_DIRECTION want, int skip = 0) {
  Ptr<IEnumPins> pins;
  filter->EnumPins(pins.Receive());
  IPin* pin = nullptr;
  while (pins->Next(1, &pin, nullptr) == S_OK) {
    PIN_DIRECTION d;
    pin->QueryDirection(&d);
    // Next() hands out a reference. `held` must have its own before that one is released, or the
    // pin could vanish in between.
    Ptr<IPin> held(pin);
    pin->Release();
    if (d == want && skip-- == 0) return held;
  }
  return {};
}

Ptr<IBaseFilter> Make(REFCLSID clsid) {
  Ptr<IBaseFilter> f;
  CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, f.ReceiveVoid());
  return f;
}

// Building and releasing the graph are part of the measured time, not only the decoding. False
// means that a connection, the start or the playback failed.
bool DecodeOnce() {
  Ptr<IGraphBuilder> graph;
  CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.ReceiveVoid());
  Ptr<IMediaFilter> clockless;
  clockless.QueryFrom(graph.get(), IID_IMediaFilter);
  // Without a clock the renderers do not hold samples until their time, so the 30 s clip runs as
  // fast as it can be decoded. This has to be set while the graph is stopped.
  clockless->SetSyncSource(nullptr);
  Ptr<IBaseFilter> source;
  const std::u16string name = com::Widen(Clip());
  if (FAILED(graph->AddSourceFilter(reinterpret_cast<LPCWSTR>(name.c_str()), nullptr, source.Receive()))) return false;
  Ptr<IBaseFilter> demux = Make(kSplitter);
  graph->AddFilter(demux.get(), u"Splitter");
  // ConnectDirect puts no other filter in between, and the null type leaves the pins to agree on
  // one. The splitter's outputs are looked up only after this, as it needs its input to know the
  // streams.
  if (FAILED(graph->ConnectDirect(FirstPin(source.get(), PINDIR_OUTPUT).get(),
                                  FirstPin(demux.get(), PINDIR_INPUT).get(), nullptr)))
    return false;
  for (int i = 0; i < 2; ++i) {
    Ptr<IPin> out = FirstPin(demux.get(), PINDIR_OUTPUT, i);
    if (!out) break;
    AM_MEDIA_TYPE* mt = nullptr;
    Ptr<IEnumMediaTypes> types;
    out->EnumMediaTypes(types.Receive());
    // The first type the pin offers decides between the video and the audio chain. The caller owns
    // the returned type and frees it.
    types->Next(1, &mt, nullptr);
    const bool video = mt->majortype == MEDIATYPE_Video;
    DeleteMediaType(mt);
    Ptr<IBaseFilter> decoder = Make(video ? kVideoDecoder : kAudioDecoder);
    Ptr<IBaseFilter> renderer = Make(video ? kVideoRenderer : kSoundRenderer);
    graph->AddFilter(decoder.get(), video ? u"Video Decoder" : u"Audio Decoder");
    graph->AddFilter(renderer.get(), video ? u"Video Renderer" : u"Audio Renderer");
    if (FAILED(graph->ConnectDirect(out.get(), FirstPin(decoder.get(), PINDIR_INPUT).get(), nullptr)) ||
        FAILED(graph->ConnectDirect(FirstPin(decoder.get(), PINDIR_OUTPUT).get(),
                                    FirstPin(renderer.get(), PINDIR_INPUT).get(), nullptr)))
      return false;
  }
  Ptr<IMediaControl> control;
  control.QueryFrom(graph.get(), IID_IMediaControl);
  Ptr<IMediaEvent> events;
  events.QueryFrom(graph.get(), IID_IMediaEvent);
  if (FAILED(control->Run())) return false;
  LONG code = 0;
  // Waits two minutes at most. The code is compared too, because the wait also succeeds when
  // playback ends by an error or an abort.
  const bool done = events->WaitForCompletion(120000, &code) == S_OK && code == EC_COMPLETE;
  control->Stop();
  return done;
}

void BM_DecodeGraph(benchmark::State& state) {
  // Runtime, filters and clip are prepared outside the loop, since only the loop is timed; the
  // filters must be registered before DecodeOnce() creates them by id.
  dshow::LinkRuntime();
  codecs::RegisterFilters();
  Clip();
  for (auto _ : state) {
    if (!DecodeOnce()) {
      state.SkipWithError("the graph did not complete");
      return;
    }
  }
}

void BM_DecodeFfmpegTool(benchmark::State& state) {
  const std::string clip = Clip();  // made before the timing
  for (auto _ : state) {
    if (!RunTool({"ffmpeg", "-nostdin", "-loglevel", "error", "-threads", "1", "-i", clip, "-f", "null", "-"}, state))
      return;
  }
}

// Without "-threads" the tool chooses its own number of threads.
void BM_DecodeFfmpegToolOwnThreads(benchmark::State& state) {
  const std::string clip = Clip();
  for (auto _ : state) {
    if (!RunTool({"ffmpeg", "-nostdin", "-loglevel", "error", "-i", clip, "-f", "null", "-"}, state)) return;
  }
}

// Wall time, because the work is done on the graph's threads or in a child process, which the
// benchmark thread's CPU time would miss.
BENCHMARK(BM_DecodeGraph)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeFfmpegTool)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeFfmpegToolOwnThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

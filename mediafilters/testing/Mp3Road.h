// The MP3 road of a conversion as a plain graph: File Source, the WAV
// splitter, Audio Resampler, Lame DLL Interface, Mp3 Mux (with tags) and the
// positioning file writer, run without a clock to EC_COMPLETE. Used by the
// road test and the benchmark.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "corekit/media/FilterInterfaces.h"
#include "mediafilters/AudioFormats.h"
#include "mediafilters/Filters.h"
#include "platform/codecs/filters/FileWriter.h"
#include "platform/codecs/filters/Filters.h"
#include "platform/com/automation.h"
#include "platform/com/com.h"
#include "platform/dshow/interfaces.h"
#include "platform/dshow/runtime.h"
#include "platform/dshow/guids.h"

namespace mediafilters::tests {

// Builds and runs one linear filter chain that turns a WAV file into an MP3 file. EncodeMp3 makes
// the filters, sets up encoder, mux and writer through their own interfaces, adds them to a graph
// from ClocklessGraph and joins neighbours by the pins FirstPin finds. Setup comes first, then the
// connections from source to writer, then the run. The first failed step ends the call with a
// short text, and the smart pointers release what was made so far.
inline constexpr CLSID kWavSplitter = CLSID_WavParser;

// Null when the enumeration fails or no pin has the wanted direction. Of several matching pins the
// first one enumerated wins, which is enough for filters with one pin each way.
inline com::Ptr<IPin> FirstPin(IBaseFilter* filter, PIN_DIRECTION want) {
  com::Ptr<IEnumPins> pins;
  com::Ptr<IPin> found;
  if (FAILED(filter->EnumPins(pins.Receive()))) return found;
  IPin* pin = nullptr;
  while (!found && pins->Next(1, &pin, nullptr) == S_OK) {
    PIN_DIRECTION d;
    pin->QueryDirection(&d);
    if (d == want) found = com::Ptr<IPin>(pin);
    // Next hands out a reference with the pin, so it is given back on each pass, whether or not
    // the pin matched.
    pin->Release();
  }
  return found;
}

inline com::Ptr<IBaseFilter> Own(CUnknown* (*create)(IUnknown*, HRESULT*)) {
  HRESULT hr = S_OK;
  CUnknown* object = create(nullptr, &hr);
  com::Ptr<IBaseFilter> filter;
  if (!object) return filter;
  // A CUnknown starts with no references. This temporary one keeps the object alive during the
  // query; its release leaves the returned interface as the owner, or destroys the object when the
  // query failed.
  object->NonDelegatingAddRef();
  object->NonDelegatingQueryInterface(IID_IBaseFilter, filter.ReceiveVoid());
  object->NonDelegatingRelease();
  return filter;
}

// A graph manager that runs without a clock (null when none can be made).
inline com::Ptr<IGraphBuilder> ClocklessGraph() {
  dshow::LinkRuntime();
  com::Ptr<IGraphBuilder> graph;
  CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.ReceiveVoid());
  com::Ptr<IMediaFilter> clock;
  // With no sync source the filters do not wait for presentation times, so the graph runs as fast
  // as the data can be processed.
  if (graph && SUCCEEDED(clock.QueryFrom(graph.get(), IID_IMediaFilter))) clock->SetSyncSource(nullptr);
  return graph;
}

// Encodes `wav` into `mp3` at `kbps`; a description of the first failure, or "".
inline std::string EncodeMp3(const std::string& wav, const std::string& mp3, const char* lameLibrary, DWORD kbps,
                             const std::vector<std::pair<std::string, std::string>>& tags) {
  dshow::LinkRuntime();
  codecs::RegisterFilters();
  com::Ptr<IGraphBuilder> graph = ClocklessGraph();
  if (!graph) return "no graph";
  com::Ptr<IBaseFilter> source, splitter;
  const std::u16string name = com::Widen(wav);
  // AddSourceFilter both creates the filter and adds it to the graph, so the source is absent from
  // the AddFilter calls below.
  if (FAILED(graph->AddSourceFilter(name.c_str(), nullptr, source.Receive()))) return "no source";
  CoCreateInstance(kWavSplitter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, splitter.ReceiveVoid());
  auto resampler = Own(CreateAudioResampler);
  auto lame = Own(CreateLameEncoder);
  auto mux = Own(CreateMp3Mux);
  auto writer = Own(codecs::CFileWriter::CreateInstance);
  if (!splitter || !resampler || !lame || !mux || !writer) return "a filter is missing";
  com::Ptr<ILameDllPath> path;
  path.QueryFrom(lame.get(), IID_ILameDllPath);
  path->SetDllPath(lameLibrary);
  com::Ptr<IFilterTagSink> sink;
  sink.QueryFrom(mux.get(), IID_IFilterTagSink);
  for (const auto& tag : tags) sink->AddTag(tag.first.c_str(), tag.second.c_str());
  com::Ptr<IFileSinkFilter> file;
  file.QueryFrom(writer.get(), IID_IFileSinkFilter);
  file->SetFileName(com::Widen(mp3).c_str(), nullptr);
  graph->AddFilter(splitter.get(), u"Splitter");
  graph->AddFilter(resampler.get(), u"Audio Resampler");
  graph->AddFilter(lame.get(), u"Lame DLL Interface");
  graph->AddFilter(mux.get(), u"Mp3 Mux");
  graph->AddFilter(writer.get(), u"File Writer");
  // ConnectDirect inserts no filters of its own, so the chain stays exactly as listed. A null type
  // leaves the choice to the two pins.
  auto connect = [&](IBaseFilter* a, IBaseFilter* b, const AM_MEDIA_TYPE* type) {
    return graph->ConnectDirect(FirstPin(a, PINDIR_OUTPUT).get(), FirstPin(b, PINDIR_INPUT).get(), type);
  };
  CMediaType pcm, mpeg;
  MakePcmMediaType(&pcm, 44100, 2, 16);
  // The builder takes bits a second: 128 kbps becomes 128000.
  MakeMp3MediaType(&mpeg, 44100, 2, 16, kbps * 1000);
  if (FAILED(connect(source.get(), splitter.get(), nullptr))) return "source to splitter";
  if (FAILED(connect(splitter.get(), resampler.get(), nullptr))) return "splitter to resampler";
  // The resampler offers many formats; naming one fixes the encoder's input at 44.1 kHz, 16-bit
  // stereo, whatever the WAV file holds.
  if (FAILED(connect(resampler.get(), lame.get(), &pcm))) return "resampler to encoder";
  if (FAILED(connect(lame.get(), mux.get(), &mpeg))) return "encoder to mux";
  if (FAILED(connect(mux.get(), writer.get(), nullptr))) return "mux to writer";
  com::Ptr<IMediaControl> control;
  control.QueryFrom(graph.get(), IID_IMediaControl);
  if (FAILED(control->Run())) return "run";
  com::Ptr<IMediaEvent> events;
  events.QueryFrom(graph.get(), IID_IMediaEvent);
  LONG code = 0;
  // Waits at most two minutes. S_OK alone does not mean success, since an aborted run also
  // completes, so the event code is checked as well.
  HRESULT done = events->WaitForCompletion(120000, &code);
  control->Stop();
  if (done != S_OK || code != EC_COMPLETE) return "no completion";
  return "";
}

}  // namespace mediafilters::tests

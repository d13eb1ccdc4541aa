// Test helper: the plumbing the filter graph tests share (an interface of an
// object, a filter's pins of one direction, what the device enumerator lists).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/codecs/filters/Filters.h"
#include "platform/codecs/filters/NullRenderer.h"
#include "platform/com/automation.h"
#include "platform/com/com.h"
#include "platform/dshow/interfaces.h"
#include "platform/dshow/runtime.h"

namespace codecs::testing {

template <class I>
com::Ptr<I> As(IUnknown* object, REFIID iid) {
  com::Ptr<I> p;
  p.QueryFrom(object, iid);
  return p;
}

// The pins of one direction, in the filter's order; with freeOnly those not connected.
inline std::vector<com::Ptr<IPin>> Pins(IBaseFilter* filter, PIN_DIRECTION want, bool freeOnly = false) {
  std::vector<com::Ptr<IPin>> out;
  com::Ptr<IEnumPins> pins;
  if (FAILED(filter->EnumPins(pins.Receive()))) return out;
  IPin* pin = nullptr;
  while (pins->Next(1, &pin, nullptr) == S_OK) {
    PIN_DIRECTION d;
    pin->QueryDirection(&d);
    IPin* peer = nullptr;
    const bool connected = SUCCEEDED(pin->ConnectedTo(&peer)) && peer;
    if (peer) peer->Release();
    if (d == want && !(freeOnly && connected)) out.emplace_back(pin);
    pin->Release();
  }
  return out;
}

// Runs the graph to its end and stops it: the event that ended the run
// (EC_COMPLETE, EC_ERRORABORT), 0 on a time-out, -1 when it would not run.
inline LONG RunToEnd(IGraphBuilder* graph, LONG milliseconds) {
  auto control = As<IMediaControl>(graph, IID_IMediaControl);
  if (FAILED(control->Run())) return -1;
  auto events = As<IMediaEvent>(graph, IID_IMediaEvent);
  LONG code = 0;
  if (events->WaitForCompletion(milliseconds, &code) != S_OK) {
    // An abort ends the run before every renderer completed.
    LONG_PTR p1, p2;
    while (events->GetEvent(&code, &p1, &p2, 0) == S_OK) {
      events->FreeEventParams(code, p1, p2);
      if (code == EC_ERRORABORT) break;
    }
    if (code != EC_ERRORABORT) code = 0;
  }
  control->Stop();
  return code;
}

// A null renderer of the class made and added to the graph; `filter` holds it
// with the graph, the returned object stays valid as long as they do.
inline CNullRenderer* AddNullRenderer(IGraphBuilder* graph, REFCLSID clsid, LPCWSTR name,
                                      com::Ptr<IBaseFilter>& filter) {
  HRESULT hr = S_OK;
  auto* renderer = new CNullRenderer(nullptr, &hr, clsid);
  renderer->NonDelegatingAddRef();
  filter.QueryFrom(renderer->GetInner(), IID_IBaseFilter);
  renderer->NonDelegatingRelease();
  graph->AddFilter(filter.get(), name);
  return renderer;
}

// One output pin of a source or splitter, rendered into a null renderer.
struct RenderedPin {
  GUID major, subtype;  // of the pin's first type
  CNullRenderer* renderer;
  com::Ptr<IBaseFilter> filter;  // the renderer
  com::Ptr<IPin> pin;            // the output pin
};

// Renders every output pin of `filter` into a null renderer of its kind (the
// sound or the video renderer's id), through a decoder of the class given for
// that kind where one is given and the pin is not PCM. Each connection's
// result goes to `results`.
inline std::vector<RenderedPin> RenderOutputs(IGraphBuilder* graph, IBaseFilter* filter, const CLSID* videoDecoder,
                                              const CLSID* audioDecoder, std::vector<HRESULT>* results) {
  std::vector<RenderedPin> rendered;
  for (auto& out : Pins(filter, PINDIR_OUTPUT)) {
    com::Ptr<IEnumMediaTypes> types;
    out->EnumMediaTypes(types.Receive());
    AM_MEDIA_TYPE* mt = nullptr;
    if (!types || types->Next(1, &mt, nullptr) != S_OK) continue;
    RenderedPin r{mt->majortype, mt->subtype, nullptr, {}, out};
    DeleteMediaType(mt);
    const bool video = r.major == MEDIATYPE_Video;
    com::Ptr<IPin> end = out;
    const CLSID* decoderId = video ? videoDecoder : audioDecoder;
    if (decoderId && r.subtype != MEDIASUBTYPE_PCM) {
      com::Ptr<IBaseFilter> decoder;
      CoCreateInstance(*decoderId, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, decoder.ReceiveVoid());
      graph->AddFilter(decoder.get(), video ? u"Video Decoder" : u"Audio Decoder");
      results->push_back(graph->ConnectDirect(out.get(), Pins(decoder.get(), PINDIR_INPUT).at(0).get(), nullptr));
      end = Pins(decoder.get(), PINDIR_OUTPUT).at(0);
    }
    r.renderer = AddNullRenderer(graph, video ? CLSID_VideoRenderer : CLSID_DSoundRender,
                                 video ? u"Video Renderer" : u"Audio Renderer", r.filter);
    results->push_back(graph->ConnectDirect(end.get(), Pins(r.filter.get(), PINDIR_INPUT).at(0).get(), nullptr));
    rendered.push_back(std::move(r));
  }
  return rendered;
}

// A graph without a clock whose outputs end in null renderers, with the
// runtime linked and the filters registered: what the source graph tests
// build on. Stopped when it goes.
class RenderedGraph {
 public:
  RenderedGraph() {
    dshow::LinkRuntime();
    codecs::RegisterFilters();
    CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.ReceiveVoid());
    if (graph) As<IMediaFilter>(graph.get(), IID_IMediaFilter)->SetSyncSource(nullptr);
  }
  RenderedGraph(const RenderedGraph&) = delete;
  RenderedGraph& operator=(const RenderedGraph&) = delete;
  ~RenderedGraph() {
    if (graph) As<IMediaControl>(graph.get(), IID_IMediaControl)->Stop();
  }

  LONG Run(LONG milliseconds = 20000) { return RunToEnd(graph.get(), milliseconds); }
  // The first rendered pin of the major type, null when none.
  const RenderedPin* Find(const GUID& major) const {
    for (auto& r : rendered)
      if (r.major == major) return &r;
    return nullptr;
  }

  com::Ptr<IGraphBuilder> graph;
  std::vector<HRESULT> pinResults;
  std::vector<RenderedPin> rendered;
};

// Friendly name to moniker display name, of one category of the system device enumerator.
inline std::map<std::string, std::string> Listed(REFCLSID category) {
  std::map<std::string, std::string> names;
  com::Ptr<ICreateDevEnum> devices;
  CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum, devices.ReceiveVoid());
  if (!devices) return names;
  com::Ptr<IEnumMoniker> monikers;
  if (devices->CreateClassEnumerator(category, monikers.Receive(), 0) != S_OK) return names;
  IMoniker* moniker = nullptr;
  while (monikers->Next(1, &moniker, nullptr) == S_OK) {
    com::Ptr<IMoniker> held(moniker);
    moniker->Release();
    com::Ptr<IPropertyBag> bag;
    held->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.ReceiveVoid());
    VARIANT v;
    VariantInit(&v);
    LPOLESTR display = nullptr;
    if (bag && SUCCEEDED(bag->Read(u"FriendlyName", &v, nullptr)) &&
        SUCCEEDED(held->GetDisplayName(nullptr, nullptr, &display))) {
      names[com::Narrow(v.bstrVal)] = com::Narrow(display);
      CoTaskMemFree(display);
    }
    VariantClear(&v);
  }
  return names;
}

}  // namespace codecs::testing

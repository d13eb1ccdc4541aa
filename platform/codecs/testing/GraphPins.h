// Test helper: the plumbing the filter graph tests share (an interface of an
// object, a filter's pins of one direction, what the device enumerator lists).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/codecs/filters/NullRenderer.h"
#include "platform/com/automation.h"
#include "platform/com/com.h"
#include "platform/dshow/interfaces.h"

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

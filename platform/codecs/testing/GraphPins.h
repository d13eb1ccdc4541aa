// Test helper: the plumbing the filter graph tests share (an interface of an
// object, a filter's pins of one direction).
#pragma once

#include <vector>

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

}  // namespace codecs::testing

// What the graph layer's tests share: test filters handed to the class table
// under class ids of the tests' own, and the owner of a graph, whose window
// passes each notification to the graph and which records the broadcasts
// (and may claim the end, or let go of the graph from inside it).
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "corekit/persist/Broadcaster.h"
#include "graphengine/graph/DirectShowGraph.h"
#include "platform/dshow/base/unknown.h"
#include "platform/win32/message_queue.h"

namespace graphtest {

// A class table creation function's body for a new filter of the base classes.
template <class F>
IUnknown* CreateAs(IUnknown* outer, HRESULT* result, F* filter) {
  if (outer) {
    delete filter;
    *result = CLASS_E_NOAGGREGATION;
    return nullptr;
  }
  *result = S_OK;
  filter->NonDelegatingAddRef();
  return filter->GetInner();
}

template <class F>
IUnknown* CreateFilter(IUnknown* outer, HRESULT* result) {
  return CreateAs(outer, result, new F());
}

// A class table creation function over a filter module's own creation function.
template <CUnknown* (*Create)(IUnknown*, HRESULT*)>
IUnknown* CreateFrom(IUnknown* outer, HRESULT* result) {
  CUnknown* object = Create(outer, result);
  if (!object || FAILED(*result)) {
    delete object;
    return nullptr;
  }
  object->NonDelegatingAddRef();
  return object->GetInner();
}

struct GraphOwner : public CListener {
  explicit GraphOwner(CDirectShowGraph* g) : graph(g) {
    window = CreateMessageWindow("owner", WS_POPUP, RECT{0, 0, 320, 240}, &Proc, this);
    graph->AddListener(this);
    graph->SetNotifyWindow(window);
  }
  ~GraphOwner() override { DestroyWindow(window); }
  static LRESULT Proc(HWND window, UINT message, WPARAM w, LPARAM l) {
    auto* self = static_cast<GraphOwner*>(GetWindowUserData(window));
    if (message == kGraphNotifyMessage && self && self->graph) self->graph->HandleEvent(w, l);
    return 0;
  }
  bool ListenToMessage(LONG message, const void* p, const void* q) override {
    if (message >= 1000 && message <= 1006) codes.push_back(message);
    if (message == kGraphComplete && claim) {
      *static_cast<LONG*>(const_cast<void*>(p)) = 1;
      if (deleteOnComplete) {
        // The owner lets go of its filters and its graph from inside the broadcast.
        if (releaseParts) releaseParts();
        delete graph;
        graph = nullptr;
      }
    }
    return CListener::ListenToMessage(message, p, q);
  }
  int Count(LONG code) const { return int(std::count(codes.begin(), codes.end(), code)); }

  CDirectShowGraph* graph;
  HWND window = nullptr;
  std::vector<LONG> codes;
  bool claim = false;
  bool deleteOnComplete = false;
  std::function<void()> releaseParts;
};

}  // namespace graphtest

// Small helpers the runtime's tests share: a new graph through the class
// table, and an interface of an object as a counted pointer.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/com/com.h"
#include "platform/dshow/interfaces.h"
#include "platform/dshow/runtime.h"
#include "platform/win32/message_queue.h"

namespace graphtest {

inline com::Ptr<IFilterGraph2> NewGraph() {
  EXPECT_TRUE(dshow::LinkRuntime());
  com::Ptr<IFilterGraph2> graph;
  EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterGraph2, graph.ReceiveVoid()),
            S_OK);
  return graph;
}

template <class I>
com::Ptr<I> As(IUnknown* object, REFIID iid) {
  com::Ptr<I> p;
  EXPECT_EQ(p.QueryFrom(object, iid), S_OK);
  return p;
}

// The notification message the graph posts to its owner's window.
constexpr UINT kGraphNotify = 1152;

// The owner's side of the notification: a window on this thread that takes
// one event per message.
struct Owner {
  com::Ptr<IMediaEventEx> events;
  com::Ptr<IMediaControl> control;
  std::vector<LONG> codes;
  int messages = 0;
  bool releaseOnComplete = false;
  com::Ptr<IFilterGraph2>* graph = nullptr;

  // Takes the graph's events through a new window of this thread.
  HWND Listen(com::Ptr<IFilterGraph2>* g) {
    graph = g;
    events.QueryFrom(g->get(), IID_IMediaEventEx);
    control.QueryFrom(g->get(), IID_IMediaControl);
    HWND window = CreateMessageWindow("owner", WS_POPUP, RECT{0, 0, 10, 10}, &Owner::Proc, this);
    EXPECT_EQ(events->SetNotifyWindow(reinterpret_cast<OAHWND>(window), kGraphNotify, 0), S_OK);
    return window;
  }
  size_t Count(LONG code) const { return size_t(std::count(codes.begin(), codes.end(), code)); }

  static LRESULT Proc(HWND window, UINT message, WPARAM, LPARAM) {
    if (message != kGraphNotify) return 0;
    auto* self = static_cast<Owner*>(GetWindowUserData(window));
    ++self->messages;
    if (!self->events) return 0;  // the graph is gone: a late message finds nothing
    LONG code;
    LONG_PTR p1, p2;
    if (self->events->GetEvent(&code, &p1, &p2, 0) != S_OK) return 0;
    self->events->FreeEventParams(code, p1, p2);
    self->codes.push_back(code);
    if (code == EC_COMPLETE && self->releaseOnComplete) {
      // Stop and release everything from inside the notification.
      self->control->Stop();
      self->events.Reset();
      self->control.Reset();
      self->graph->Reset();
    }
    return 0;
  }
};

}  // namespace graphtest

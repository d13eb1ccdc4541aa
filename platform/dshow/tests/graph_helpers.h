// Small helpers the runtime's tests share: a new graph through the class
// table, and an interface of an object as a counted pointer.
#pragma once

#include <gtest/gtest.h>

#include "platform/com/com.h"
#include "platform/dshow/interfaces.h"
#include "platform/dshow/runtime.h"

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

}  // namespace graphtest

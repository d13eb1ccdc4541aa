// One filter of the module, created by its creation routine, as a test holds it.
#pragma once

#include <gtest/gtest.h>

#include "platform/com/com.h"
#include "platform/dshow/base/streams.h"
#include "platform/dshow/testing/FilterHarness.h"

namespace mediafilters::tests {

// The filter that `create` makes, as an IBaseFilter (one reference).
inline com::Ptr<IBaseFilter> MakeFilter(CUnknown* (*create)(IUnknown*, HRESULT*)) {
  HRESULT hr = S_OK;
  CUnknown* object = create(nullptr, &hr);
  com::Ptr<IBaseFilter> filter;
  if (!object || FAILED(hr)) return filter;
  object->NonDelegatingAddRef();
  object->NonDelegatingQueryInterface(IID_IBaseFilter, filter.ReceiveVoid());
  object->NonDelegatingRelease();
  return filter;
}

template <class Interface>
com::Ptr<Interface> Ask(IUnknown* object, REFIID iid) {
  com::Ptr<Interface> answer;
  EXPECT_EQ(object->QueryInterface(iid, answer.ReceiveVoid()), S_OK);
  return answer;
}

constexpr REFERENCE_TIME kMs = 10000;

// Source -> filter -> sink with the source offering `type` only.
inline bool Connect(dshow::testing::FilterHarness& h, const CMediaType& type) {
  h.Source().types = {type};
  return h.ConnectInput(&type) == S_OK && h.ConnectOutput() == S_OK;
}

}  // namespace mediafilters::tests

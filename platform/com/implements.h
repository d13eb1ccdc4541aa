// A counted object that implements one or more interfaces, for the classes
// that need no aggregation (property bags, monikers, enumerators, the graph
// manager): one atomic count shared by every interface, deleted at the last
// Release through the virtual destructor. The class answers QueryInterface
// itself. Filters use dshow's CUnknown instead, which adds aggregation.
#pragma once

#include <atomic>

#include "platform/com/unknown.h"

namespace com {

template <class... Interfaces>
class Implements : public Interfaces... {
 public:
  ULONG AddRef() override { return ++mRefs; }
  ULONG Release() override {
    ULONG left = --mRefs;
    if (left == 0) delete this;
    return left;
  }

 protected:
  Implements() = default;
  virtual ~Implements() = default;
  Implements(const Implements&) = delete;
  Implements& operator=(const Implements&) = delete;

 private:
  std::atomic<ULONG> mRefs{1};
};

// The creation function of the class table for such a class: a new T, handed
// out as its `Interface`; an outer object is refused (no aggregation).
template <class T, class Interface>
IUnknown* CreateUnaggregated(IUnknown* outer, HRESULT* result) {
  if (outer) {
    *result = CLASS_E_NOAGGREGATION;
    return nullptr;
  }
  *result = S_OK;
  return static_cast<Interface*>(new T());
}

}  // namespace com

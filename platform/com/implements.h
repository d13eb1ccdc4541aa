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

}  // namespace com

// Any bytes as the binary stream of a persistent object: loading must stay
// inside the stream, and what was loaded saves and loads again unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "corekit/persist/PersistList.h"
#include "corekit/persist/PersistStorage.h"
#include "fuzz_types.h"

namespace {

void RoundTrip(CPersistObject& loaded, CPersistObject& fresh) {
  std::string once = Stream(loaded);
  CPersistStorage st;
  st.SetData(reinterpret_cast<const unsigned char*>(once.data()), static_cast<ULONG>(once.size()));
  fresh.Load("Settings", st);
  if (Stream(fresh) != once) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  {
    // A list of objects of any registered class.
    CPersistStorage st;
    st.SetData(data, static_cast<ULONG>(size));
    CPersistList list;
    list.Load("Settings", st);
    CPersistList again;
    RoundTrip(list, again);
  }
  {
    CPersistStorage st;
    st.SetData(data, static_cast<ULONG>(size));
    CFuzzAllTypes all;
    all.Load("Settings", st);
    CFuzzAllTypes again;
    RoundTrip(all, again);
  }
  {
    CPersistStorage st;
    st.SetData(data, static_cast<ULONG>(size));
    delete CPersistObject::LoadComplete(st);
  }
  return 0;
}

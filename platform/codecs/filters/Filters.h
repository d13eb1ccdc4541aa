// The installed filters of this module, registered in the process's class
// table under the class ids and names the file types, the decoder lists and
// the format table expect. RegisterFilters is idempotent and thread-safe.
#pragma once

#include <cstddef>

#include "platform/com/guid.h"

namespace codecs {

struct FilterEntry {
  CLSID clsid;
  const char* name;
};

// The splitters whose class ids the demux answers to.
const FilterEntry* SplitterEntries(size_t* count);
// The decoders whose class ids the decoder answers to.
const FilterEntry* DecoderEntries(size_t* count);

void RegisterFilters();

}  // namespace codecs

// The installed filters, under the class ids and names the file types, the
// decoder lists and the format table expect: one table of classes, served
// either by the filter module (lyra_codecs.so in the modules folder, found
// through the registry store) or linked into a process and registered in its
// class table by RegisterFilters (idempotent, thread-safe).
#pragma once

#include <cstddef>
#include <vector>

#include "platform/com/com.h"
#include "platform/dshow/base/unknown.h"

namespace codecs {

struct FilterEntry {
  CLSID clsid;
  const char* name;
};

// The splitters whose class ids the demux answers to.
const FilterEntry* SplitterEntries(size_t* count);
// The decoders whose class ids the decoder answers to.
const FilterEntry* DecoderEntries(size_t* count);

// One row per class id: the routine makes the filter answering to that id.
// Rows with a merit get the filter mapper's record in the default filter
// category when the module is registered (the compressors, merit 0, are
// recorded in their own categories instead).
struct ClassRow {
  CLSID clsid;
  const char* name;
  CUnknown* (*make)(IUnknown* outer, HRESULT* result);
  DWORD merit = 0;
};
const std::vector<ClassRow>& FilterClasses();

// Registers every row in the process's class table, and the present
// compressor rows in the video and audio compressor categories of that table
// (com::AddCategoryMember: instance and friendly name = the row's name), so
// that the system device enumerator lists them as the module's registration
// would, without writing the registry store.
void RegisterFilters();

}  // namespace codecs

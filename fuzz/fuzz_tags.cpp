// Any bytes as a tagged file: the ID3v2 and ID3v1 parsers and the MPEG-4 item
// list parser read them without reading past the input or allocating more
// than their ceiling, and every text they give is valid UTF-8.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "corekit/persist/TagMaps.h"
#include "datakit/MediaTags.h"
#include "graphengine/graph/TagParsers.h"
#include "platform/com/automation.h"

namespace {

void CheckTexts(const CMediaTags& tags) {
  for (int i = 0; i < tags.GetValueCount(); ++i) {
    const std::string& value = tags.GetValue(i)->GetValue().str();
    if (value.empty()) std::abort();  // an empty text adds no tag
    std::u16string wide = com::Widen(value);
    if (com::Narrow(wide.data(), wide.size()) != value) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CTagMaps maps;
  CMemoryTagInput input(data, size);
  CMediaTags id3;
  UTagParsers::ParseId3v2(input, id3);
  UTagParsers::ParseId3v1(input, id3);
  CheckTexts(id3);
  CMediaTags movie;
  UTagParsers::ParseMp4(input, movie);
  CheckTexts(movie);
  return 0;
}

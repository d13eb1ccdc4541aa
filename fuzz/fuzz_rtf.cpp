// The rich-text reader on arbitrary bytes: a document or what could be read,
// never a crash or a hang; what it read writes back and reads again the same.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/mfc/Rtf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<mfc::RtfParagraph> first = mfc::ParseRtf(bytes);
  std::vector<mfc::RtfParagraph> second = mfc::ParseRtf(mfc::WriteRtf(first));
  size_t a = 0, b = 0;
  for (const auto& p : first)
    for (const auto& r : p.runs) a += r.text.size();
  for (const auto& p : second)
    for (const auto& r : p.runs) b += r.text.size();
  // Text of invalid UTF-8 may become replacement characters, never vanish.
  if (a != 0 && b == 0) __builtin_trap();
  return 0;
}

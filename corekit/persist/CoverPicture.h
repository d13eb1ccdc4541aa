// A file's cover picture as it travels with the file's tags: every tag list
// carries texts, so the picture is the text of the "PIC" tag, a data address
// ("data:image/jpeg;base64,..."). Readers of each container make it, writers
// of each container unpack it. Stateless; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace UCoverPicture {

inline constexpr const char* kTag = "PIC";
// The largest picture carried; a larger one is left out.
inline constexpr size_t kMaxBytes = 4u << 20;

// The MIME type of picture bytes by their signature ("image/jpeg",
// "image/png"), or the empty text.
std::string MimeOf(const uint8_t* bytes, size_t length);
// The tag text of the picture; empty for an empty, unknown or too large one.
std::string Encode(const uint8_t* bytes, size_t length);
// The picture of a tag text and its MIME type; false for any other text.
bool Decode(const std::string& text, std::string& mime, std::vector<uint8_t>& bytes);

}  // namespace UCoverPicture

/*
 * Turns a JPEG or PNG into a base64 data address and back. Encode derives the MIME type from the
 * picture's first bytes, and Decode runs the same test on the decoded bytes, so a text whose label
 * and content disagree is refused.
 */
#include "corekit/persist/CoverPicture.h"

#include <cstring>

namespace {

constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr const char* kPrefix = "data:";
constexpr const char* kBase64 = ";base64,";

// strchr would also find the terminating NUL of the alphabet, so a zero character is ruled out
// first.
int DigitValue(char c) {
  const char* at = c ? std::strchr(kDigits, c) : nullptr;
  return at ? int(at - kDigits) : -1;
}

}  // namespace

std::string UCoverPicture::MimeOf(const uint8_t* bytes, size_t length) {
  if (length >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return "image/jpeg";
  if (length >= 8 && std::memcmp(bytes, "\x89PNG\r\n\x1A\n", 8) == 0) return "image/png";
  return std::string();
}

std::string UCoverPicture::Encode(const uint8_t* bytes, size_t length) {
  const std::string mime = MimeOf(bytes, length);
  if (mime.empty() || length > kMaxBytes) return std::string();
  std::string text = kPrefix + mime + kBase64;
  text.reserve(text.size() + (length + 2) / 3 * 4);
  for (size_t i = 0; i < length; i += 3) {
    // Bytes missing from the last group count as zero, and their digits are written as '='. The
    // bytes FF D8 FF give "/9j/".
    const uint32_t n = (uint32_t(bytes[i]) << 16) | (i + 1 < length ? uint32_t(bytes[i + 1]) << 8 : 0) |
                       (i + 2 < length ? uint32_t(bytes[i + 2]) : 0);
    text += kDigits[(n >> 18) & 63];
    text += kDigits[(n >> 12) & 63];
    text += i + 1 < length ? kDigits[(n >> 6) & 63] : '=';
    text += i + 2 < length ? kDigits[n & 63] : '=';
  }
  return text;
}

// On false, mime and bytes may already have been overwritten.
bool UCoverPicture::Decode(const std::string& text, std::string& mime, std::vector<uint8_t>& bytes) {
  if (text.rfind(kPrefix, 0) != 0) return false;
  const size_t comma = text.find(kBase64);
  if (comma == std::string::npos) return false;
  mime = text.substr(std::strlen(kPrefix), comma - std::strlen(kPrefix));
  bytes.clear();
  uint32_t bits = 0;
  int count = 0;
  for (size_t i = comma + std::strlen(kBase64); i < text.size() && text[i] != '='; ++i) {
    const int v = DigitValue(text[i]);
    if (v < 0) return false;
    bits = (bits << 6) | uint32_t(v);
    // Each digit adds six bits, and a byte leaves as soon as eight are waiting. After "/9" twelve
    // bits are held: FF goes out and count drops to 4.
    if ((count += 6) >= 8) {
      count -= 8;
      bytes.push_back(uint8_t(bits >> count));
    }
  }
  return !bytes.empty() && MimeOf(bytes.data(), bytes.size()) == mime;
}

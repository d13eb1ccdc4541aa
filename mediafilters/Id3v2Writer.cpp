/*
 * Serialises a list of name and value pairs into one tag appended to the caller's byte vector.
 * WriteTag puts down a header with a zero size, then the frames, and last patches the size from
 * how far the vector has grown. The content of a frame is built in a vector of its own, because
 * its length stands in front of it and an empty content drops the frame. The first letter of the
 * name picks the content routine. The steps are virtual, so an override must append at the end and
 * leave the earlier bytes where they are.
 */
#include "mediafilters/Id3v2Writer.h"

#include <cstring>

#include "corekit/persist/CoverPicture.h"
#include "corekit/persist/TagMaps.h"

namespace mediafilters {

void CId3v2Writer::Write(const Tags& tags, std::vector<BYTE>& out) {
  if (!tags.empty()) WriteTag(tags, out);
}

void CId3v2Writer::WriteTag(const Tags& tags, std::vector<BYTE>& out) {
  // An offset, not a pointer: the appends below may reallocate the vector. Bytes already in out
  // stay in front of the tag.
  size_t start = out.size();
  WriteHeader(out);
  for (const auto& tag : tags) WriteFrame(tag, out);
  FixTagSize(start, out);
}

void CId3v2Writer::WriteHeader(std::vector<BYTE>& out) {
  const BYTE header[10] = {'I', 'D', '3', 2, 0, 0, 0, 0, 0, 0};
  out.insert(out.end(), header, header + 10);
}

void CId3v2Writer::WriteFrame(const std::pair<std::string, std::string>& tag, std::vector<BYTE>& out) {
  std::vector<BYTE> content;
  WriteFrameContent(tag, content);
  // A name with no content routine or a cover that does not decode ends here. A text with an empty
  // value does not: it still has its encoding byte and terminator.
  if (content.empty()) return;
  BYTE header[6] = {};
  // A longer name is cut to three characters, a shorter one keeps zero bytes at its end.
  for (size_t i = 0; i < 3 && i < tag.first.size(); ++i) header[i] = static_cast<BYTE>(tag.first[i]);
  PutFrameSize(header + 3, content.size());
  out.insert(out.end(), header, header + 6);
  out.insert(out.end(), content.begin(), content.end());
}

void CId3v2Writer::FixTagSize(size_t headerPosition, std::vector<BYTE>& out) {
  // The size leaves out the ten header bytes. One TT2 frame with "Hi" has 4 content bytes and 6 of
  // frame header, so the vector grew by 20 and 10 is stored.
  PutTagSize(out.data() + headerPosition + 6, out.size() - headerPosition - 10);
}

void CId3v2Writer::WriteFrameContent(const std::pair<std::string, std::string>& tag, std::vector<BYTE>& content) {
  switch (tag.first.empty() ? '\0' : tag.first[0]) {
    case 'T':
      WriteTextContent(tag, content);
      break;
    case 'W':
      WriteUrlContent(tag, content);
      break;
    case 'C':
      WriteCommentContent(tag, content);
      break;
    case 'P':
      if (tag.first == UCoverPicture::kTag) WritePictureContent(tag, content);
      break;
    default:
      break;
  }
}

void CId3v2Writer::WriteTextContent(const std::pair<std::string, std::string>& tag, std::vector<BYTE>& content) {
  std::string text;
  if (tag.first == "TCO" && m_maps) {
    const char* id = m_maps->GetGenreId(tag.second.c_str());
    // With an id of "17" for "Rock" the text becomes "(17)Rock"; without maps or an id the value
    // stands alone.
    if (id && *id) text = std::string("(") + id + ")";
  }
  text += tag.second;
  // Tested after the prefix is added; the one flag sets both the encoding byte and the form
  // PutText writes, so they cannot disagree.
  const bool wide = !IsAscii(text);
  content.push_back(wide ? 1 : 0);
  PutText(text, wide, content);
}

void CId3v2Writer::WriteUrlContent(const std::pair<std::string, std::string>& tag, std::vector<BYTE>& content) {
  // A URL has no encoding byte, so its bytes are copied unconverted.
  content.insert(content.end(), tag.second.begin(), tag.second.end());
  content.push_back(0);
}

void CId3v2Writer::WriteCommentContent(const std::pair<std::string, std::string>& tag, std::vector<BYTE>& content) {
  const bool wide = !IsAscii(tag.second);
  const BYTE head[4] = {BYTE(wide ? 1 : 0), 'e', 'n', 'g'};
  content.insert(content.end(), head, head + 4);
  // One encoding byte covers both strings, so the empty description follows it too: a single 0, or
  // FF FE 00 00 when wide.
  PutText("", wide, content);  // no description
  PutText(tag.second, wide, content);
}

// The cover: no text encoding, the three-letter image format, the picture
// type (3, the front cover), an empty description, the picture's bytes.
void CId3v2Writer::WritePictureContent(const std::pair<std::string, std::string>& tag, std::vector<BYTE>& content) {
  std::string mime;
  std::vector<uint8_t> bytes;
  if (!UCoverPicture::Decode(tag.second, mime, bytes)) return;
  const char* format = mime == "image/png" ? "PNG" : "JPG";
  content.push_back(0);
  content.insert(content.end(), format, format + 3);
  content.push_back(3);
  content.push_back(0);
  content.insert(content.end(), bytes.begin(), bytes.end());
}

bool CId3v2Writer::IsAscii(const std::string& text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

void CId3v2Writer::PutText(const std::string& text, bool wide, std::vector<BYTE>& content) {
  if (!wide) {
    content.insert(content.end(), text.begin(), text.end());
    content.push_back(0);
    return;
  }
  PutUtf16(text, content, true);
  content.push_back(0);
  content.push_back(0);
}

// UTF-8 to UTF-16 little-endian (a byte-order mark first when asked);
// a malformed sequence becomes U+FFFD.
void CId3v2Writer::PutUtf16(const std::string& text, std::vector<BYTE>& content, bool mark) {
  auto put = [&content](uint32_t unit) {
    content.push_back(BYTE(unit & 0xFF));
    content.push_back(BYTE(unit >> 8));
  };
  if (mark) put(0xFEFF);
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte tells how many continuation bytes follow; -1 marks a byte that cannot start a
    // sequence. C3 A9 has one: 3 shifted by 6 bits, or 29 hex, gives U+00E9.
    const int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
    uint32_t code = extra == 0 ? lead : extra == 1 ? lead & 0x1F : extra == 2 ? lead & 0x0F : lead & 0x07;
    bool good = extra >= 0 && i + size_t(extra) < text.size();
    for (int k = 1; good && k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + size_t(k)]);
      if ((next & 0xC0) != 0x80) good = false;
      code = (code << 6) | (next & 0x3F);
    }
    if (!good || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      put(0xFFFD);
      // Only one byte is skipped, so decoding resumes at the next possible lead. A text ending in
      // the cut sequence E2 82 yields two U+FFFD.
      ++i;
      continue;
    }
    i += size_t(extra) + 1;
    if (code >= 0x10000) {
      // Beyond 16 bits a surrogate pair is needed: U+1F600 leaves F600 hex, which splits into D83D
      // and DE00.
      code -= 0x10000;
      put(0xD800 | (code >> 10));
      put(0xDC00 | (code & 0x3FF));
    } else {
      put(code);
    }
  }
}

void CId3v2Writer::PutFrameSize(BYTE* out, size_t size) {
  // Full 8-bit groups, unlike the tag size: 300 is stored as 00 01 2C.
  out[0] = static_cast<BYTE>(size >> 16);
  out[1] = static_cast<BYTE>(size >> 8);
  out[2] = static_cast<BYTE>(size);
}

void CId3v2Writer::PutTagSize(BYTE* out, size_t size) {
  // The top bit of each byte stays clear: 257 is stored as 00 00 02 01.
  for (int i = 0; i < 4; ++i) out[i] = static_cast<BYTE>((size >> (7 * (3 - i))) & 0x7F);
}

}  // namespace mediafilters

#include "graphengine/graph/TagParsers.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "corekit/persist/CoverPicture.h"
#include "corekit/persist/TagMaps.h"
#include "datakit/MediaTags.h"
#include "platform/com/automation.h"

namespace {

uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint32_t BigEndian24(const uint8_t* p) { return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]); }
uint32_t BigEndian16(const uint8_t* p) { return (uint32_t(p[0]) << 8) | uint32_t(p[1]); }
// Four 7-bit groups, most significant first.
uint32_t SyncSafe32(const uint8_t* p) {
  return (uint32_t(p[0] & 0x7F) << 21) | (uint32_t(p[1] & 0x7F) << 14) | (uint32_t(p[2] & 0x7F) << 7) |
         uint32_t(p[3] & 0x7F);
}

// Bytes up to the first NUL (or all of them) as text.
std::string CutAtNul(const uint8_t* bytes, size_t length) {
  const void* nul = length ? std::memchr(bytes, 0, length) : nullptr;
  size_t used = nul ? size_t(static_cast<const uint8_t*>(nul) - bytes) : length;
  return std::string(reinterpret_cast<const char*>(bytes), used);
}

std::string Latin1ToUtf8(const uint8_t* bytes, size_t length) {
  std::u16string wide;
  wide.reserve(length);
  for (size_t i = 0; i < length && bytes[i]; ++i) wide.push_back(char16_t(bytes[i]));
  return com::Narrow(reinterpret_cast<const WCHAR*>(wide.data()), wide.size());
}

// UTF-16 up to the first 16-bit NUL; a byte-order mark decides the order,
// else `bigEndian`. An odd last byte is dropped.
std::string Utf16ToUtf8(const uint8_t* bytes, size_t length, bool bigEndian) {
  size_t i = 0;
  if (length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    bigEndian = false;
    i = 2;
  } else if (length >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
    bigEndian = true;
    i = 2;
  }
  std::u16string wide;
  wide.reserve(length / 2);
  for (; i + 1 < length; i += 2) {
    char16_t c = bigEndian ? char16_t((bytes[i] << 8) | bytes[i + 1]) : char16_t((bytes[i + 1] << 8) | bytes[i]);
    if (c == 0) break;
    wide.push_back(c);
  }
  return com::Narrow(reinterpret_cast<const WCHAR*>(wide.data()), wide.size());
}

// The text of a UTF-8 frame, cut at NUL, with invalid sequences replaced.
std::string CleanUtf8(const uint8_t* bytes, size_t length) {
  std::u16string wide = com::Widen(CutAtNul(bytes, length));
  return com::Narrow(reinterpret_cast<const WCHAR*>(wide.data()), wide.size());
}

// Where the NUL that ends a text in this encoding lies, and the offset just
// past it; false when the bytes hold none.
bool FindTerminator(uint8_t encoding, const uint8_t* bytes, size_t length, size_t& next) {
  if (encoding == 1 || encoding == 2) {
    for (size_t i = 0; i + 1 < length; i += 2)
      if (bytes[i] == 0 && bytes[i + 1] == 0) {
        next = i + 2;
        return true;
      }
    return false;
  }
  const void* nul = length ? std::memchr(bytes, 0, length) : nullptr;
  if (!nul) return false;
  next = size_t(static_cast<const uint8_t*>(nul) - bytes) + 1;
  return true;
}

// The value of one frame by the first letter of its three-letter id.
std::string FrameValue(const std::string& id, const uint8_t* data, size_t size) {
  std::string text;
  switch (id.empty() ? 0 : id[0]) {
    case 'T':
      if (size >= 1 && UTagParsers::DecodeId3Text(data[0], data + 1, size - 1, text) && id == "TCO")
        text = UTagParsers::MapGenre(text);
      return text;
    case 'C': {
      // Encoding, 3-byte language, a description ending in NUL, the text.
      if (size < 4) return text;
      const uint8_t encoding = data[0];
      size_t next = 0;
      if (encoding > 3 || !FindTerminator(encoding, data + 4, size - 4, next)) return text;
      if (4 + next < size) UTagParsers::DecodeId3Text(encoding, data + 4 + next, size - 4 - next, text);
      return text;
    }
    case 'W':
      return Latin1ToUtf8(data, size);
    default:
      return text;
  }
}

// The picture of an ID3 picture frame as a cover text: the encoding, the
// image format (three letters in version 2.2, a NUL-ended MIME type later),
// the picture type, a description in the frame's encoding, the bytes.
std::string PictureValue(bool threeLetterFormat, const uint8_t* data, size_t size) {
  if (size < 2) return std::string();
  const uint8_t encoding = data[0];
  size_t at = 1;
  if (threeLetterFormat) {
    at += 3;
  } else {
    const void* nul = std::memchr(data + at, 0, size - at);
    if (!nul) return std::string();
    at = size_t(static_cast<const uint8_t*>(nul) - data) + 1;
  }
  ++at;  // picture type
  size_t next = 0;
  if (at > size || encoding > 3 || !FindTerminator(encoding, data + at, size - at, next)) return std::string();
  at += next;
  return at < size ? UCoverPicture::Encode(data + at, size - at) : std::string();
}

// An empty text adds nothing: in the tag list it would delete what an
// earlier frame or the other tag version gave.
void AddTag(CMediaTags& tags, const std::string& id, const std::string& value) {
  if (!value.empty()) tags.AddValue(id.c_str(), value.c_str());
}

// Reads [offset, offset + length) into memory; false when the input is shorter.
bool ReadBlock(const CTagInput& input, uint64_t offset, uint64_t length, std::vector<uint8_t>& out) {
  if (length > UTagParsers::kMaxTagBytes || offset > input.Size() || length > input.Size() - offset) return false;
  out.resize(size_t(length));
  return length == 0 || input.ReadAt(offset, out.data(), size_t(length));
}

// MPEG-4 atoms: 32-bit size including the header, then the type; size 1
// carries a 64-bit size after the type, size 0 reaches the end of the parent.
// Calls visit(type, body offset, body end) for each atom of [begin, end);
// a size below its header or reaching past the parent ends the walk.
template <class Visit>
void WalkAtoms(const CTagInput& input, uint64_t begin, uint64_t end, Visit visit) {
  uint64_t at = begin;
  while (at + 8 <= end) {
    uint8_t header[16];
    if (!input.ReadAt(at, header, 8)) return;
    uint64_t size = BigEndian32(header);
    uint32_t type = BigEndian32(header + 4);
    uint64_t headerSize = 8;
    if (size == 1) {
      if (at + 16 > end || !input.ReadAt(at + 8, header + 8, 8)) return;
      size = (uint64_t(BigEndian32(header + 8)) << 32) | BigEndian32(header + 12);
      headerSize = 16;
    } else if (size == 0) {
      size = end - at;
    }
    if (size < headerSize || size > end - at) return;
    if (!visit(type, at + headerSize, at + size)) return;
    at += size;
  }
}

constexpr uint32_t Code(const char (&c)[5]) {
  return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) | (uint32_t(uint8_t(c[2])) << 8) |
         uint32_t(uint8_t(c[3]));
}

// One item of the list: its first child must be a 'data' atom; type 1 is
// UTF-8 text, type 0 the numbers of 'trkn', 'disk' and 'gnre'.
void ReadMp4Item(const CTagInput& input, uint32_t type, uint64_t body, uint64_t end, CMediaTags& tags) {
  std::string name = type == Code("covr") ? UCoverPicture::kTag : CTagMaps::sMaps->GetTagFromMp4(LONG(type));
  if (name.empty() || end - body < 16) return;
  uint8_t head[16];
  if (!input.ReadAt(body, head, sizeof head) || BigEndian32(head + 4) != Code("data")) return;
  uint64_t dataSize = BigEndian32(head);
  if (dataSize < 16 || dataSize > end - body) return;
  std::vector<uint8_t> payload;
  if (!ReadBlock(input, body + 16, dataSize - 16, payload)) return;
  const uint8_t indicator = head[11];
  std::string value;
  if (type == Code("covr")) {
    if (tags.FindValue(UCoverPicture::kTag)) return;
    value = UCoverPicture::Encode(payload.data(), payload.size());
  } else if (indicator == 1) {
    value = CleanUtf8(payload.data(), payload.size());
  } else if (indicator == 0) {
    if ((type == Code("trkn") || type == Code("disk")) && payload.size() >= 4)
      value = std::to_string(BigEndian16(payload.data() + 2));
    else if (type == Code("gnre") && payload.size() >= 2)
      value = std::to_string(BigEndian16(payload.data()));
  } else {
    return;
  }
  AddTag(tags, name, value);
}

}  // namespace

bool CMemoryTagInput::ReadAt(uint64_t offset, void* out, size_t length) const {
  if (offset > mLength || length > mLength - offset) return false;
  if (length) std::memcpy(out, mBytes + offset, length);
  return true;
}

namespace UTagParsers {

bool DecodeId3Text(uint8_t encoding, const uint8_t* bytes, size_t length, std::string& text) {
  switch (encoding) {
    case 0:
      text = Latin1ToUtf8(bytes, length);
      return true;
    case 1:
      // With a byte-order mark; without one, the order most writers use.
      text = Utf16ToUtf8(bytes, length, false);
      return true;
    case 2:
      text = Utf16ToUtf8(bytes, length, true);
      return true;
    case 3:
      text = CleanUtf8(bytes, length);
      return true;
    default:
      text.clear();
      return false;
  }
}

std::string MapGenre(const std::string& text) {
  CTagMaps* maps = CTagMaps::sMaps;
  if (!maps || maps->GetGenreCount() == 0) return std::string();
  if (text.find('(') == std::string::npos) return *maps->GetGenreId(text.c_str()) ? text : std::string();
  if (text.compare(0, 2, "((") == 0) {
    size_t close = text.find("))", 2);
    return close == std::string::npos ? std::string() : MapGenre(text.substr(close + 2));
  }
  size_t open = text.find('(');
  size_t close = text.find(')', open);
  if (close == std::string::npos) return std::string();
  std::string number = text.substr(open + 1, close - open - 1);
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return std::string();
  return maps->GetGenre(number.c_str());
}

void ParseId3v2(const CTagInput& input, CMediaTags& tags) {
  CTagMaps* maps = CTagMaps::sMaps;
  uint8_t header[10];
  if (!maps || !input.ReadAt(0, header, sizeof header) || std::memcmp(header, "ID3", 3) != 0) return;
  const int version = header[3];
  const uint8_t flags = header[5];
  // The body as far as the file and the ceiling reach; frames beyond are not read.
  uint64_t bodySize = SyncSafe32(header + 6);
  bodySize = std::min<uint64_t>({bodySize, input.Size() - sizeof header, kMaxTagBytes});
  std::vector<uint8_t> body;
  if (!ReadBlock(input, sizeof header, bodySize, body)) return;
  const uint8_t* p = body.data();
  size_t end = body.size();

  if (version == 2) {
    for (size_t at = 0; at + 6 <= end;) {
      std::string frameId(reinterpret_cast<const char*>(p + at), 3);
      size_t size = BigEndian24(p + at + 3);
      if (size > end - at - 6) break;
      if (frameId == "PIC" && !tags.FindValue(UCoverPicture::kTag))
        AddTag(tags, UCoverPicture::kTag, PictureValue(true, p + at + 6, size));
      else if (frameId[0] != 0 && *maps->GetId3Text(frameId.c_str()))
        AddTag(tags, frameId, FrameValue(frameId, p + at + 6, size));
      at += 6 + size;
    }
    return;
  }
  if (version != 3 && version != 4) return;

  size_t at = 0;
  if (flags & 0x40) {
    if (end < 4) return;
    // Version 3 counts the extended header without its size field, version 4 with it.
    uint64_t extended = version == 3 ? uint64_t(BigEndian32(p)) + 4 : SyncSafe32(p);
    if (extended > end) return;
    if (version == 3 && BigEndian32(p) == 10 && end >= 10) {
      uint32_t padding = BigEndian32(p + 6);
      if (padding < end) end -= padding;
    }
    at = size_t(extended);
  }
  const uint8_t skipMask = version == 3 ? 0xC0 : 0x0C;
  while (at + 10 <= end) {
    std::string frameId(reinterpret_cast<const char*>(p + at), 4);
    size_t size = version == 3 ? BigEndian32(p + at + 4) : SyncSafe32(p + at + 4);
    if (size == 0 || size > end - at - 10) break;
    const uint8_t format = p[at + 9];
    std::string id = frameId[0] ? maps->GetTagFromId3(frameId.c_str()) : "";
    if (frameId == "APIC" && !(format & skipMask) && !tags.FindValue(UCoverPicture::kTag))
      AddTag(tags, UCoverPicture::kTag, PictureValue(false, p + at + 10, size));
    else if (!id.empty() && !(format & skipMask))
      AddTag(tags, id, FrameValue(id, p + at + 10, size));
    at += 10 + size;
  }
}

bool ParseId3v1(const CTagInput& input, CMediaTags& tags) {
  uint8_t tag[128];
  if (input.Size() < sizeof tag || !input.ReadAt(input.Size() - sizeof tag, tag, sizeof tag) ||
      std::memcmp(tag, "TAG", 3) != 0)
    return false;
  AddTag(tags, "TT2", Latin1ToUtf8(tag + 3, 30));
  AddTag(tags, "TP1", Latin1ToUtf8(tag + 33, 30));
  AddTag(tags, "TAL", Latin1ToUtf8(tag + 63, 30));
  AddTag(tags, "TYE", Latin1ToUtf8(tag + 93, 4));
  std::string comment = CutAtNul(tag + 97, 30);
  AddTag(tags, "COM", Latin1ToUtf8(tag + 97, 30));
  if (comment.size() <= 28) AddTag(tags, "TRK", std::to_string(tag[126]));
  CTagMaps* maps = CTagMaps::sMaps;
  if (maps && maps->GetGenreCount() > 0) {
    std::string genre = maps->GetGenre(std::to_string(tag[127]).c_str());
    if (!genre.empty()) AddTag(tags, "TCO", genre);
  }
  return true;
}

bool ParseMp4(const CTagInput& input, CMediaTags& tags) {
  if (!CTagMaps::sMaps) return false;
  bool found = false;
  auto items = [&](uint32_t type, uint64_t body, uint64_t end) {
    ReadMp4Item(input, type, body, end, tags);
    return true;
  };
  auto meta = [&](uint32_t type, uint64_t body, uint64_t end) {
    if (type == Code("ilst")) {
      found = true;
      WalkAtoms(input, body, end, items);
    }
    return true;
  };
  auto udta = [&](uint32_t type, uint64_t body, uint64_t end) {
    uint8_t version[4];
    // A full atom: version and flags, all 0, before its children.
    if (type == Code("meta") && end - body >= 4 && input.ReadAt(body, version, 4) && BigEndian32(version) == 0)
      WalkAtoms(input, body + 4, end, meta);
    return true;
  };
  auto moov = [&](uint32_t type, uint64_t body, uint64_t end) {
    if (type == Code("udta")) WalkAtoms(input, body, end, udta);
    return true;
  };
  WalkAtoms(input, 0, input.Size(), [&](uint32_t type, uint64_t body, uint64_t end) {
    if (type != Code("moov")) return true;
    WalkAtoms(input, body, end, moov);
    return false;  // one movie
  });
  return found;
}

}  // namespace UTagParsers

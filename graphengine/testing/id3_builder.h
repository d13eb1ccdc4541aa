// Test helper: ID3 tags built byte by byte (ID3v2.2, 2.3 and 2.4 frames, texts
// in each encoding, the ID3v1 block) and MPEG-4 atoms, for the tag readers'
// tests and the seeds of their fuzz target.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

namespace id3test {

inline std::string BigEndian(uint32_t value, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out.push_back(char((value >> (8 * i)) & 0xFF));
  return out;
}

inline std::string SyncSafe(uint32_t value) {
  std::string out;
  for (int i = 3; i >= 0; --i) out.push_back(char((value >> (7 * i)) & 0x7F));
  return out;
}

// A text frame's data: the encoding byte and the text.
inline std::string Latin1Text(const std::string& latin1) { return std::string(1, '\0') + latin1; }
inline std::string Utf8Text(const std::string& utf8) { return std::string(1, '\3') + utf8; }
// Encoding 1 (little-endian, with or without its byte-order mark) or 2 (big-endian, no mark).
inline std::string Utf16Bytes(const std::u16string& text, bool bigEndian, bool mark) {
  std::string out;
  if (mark) out += bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t c : text) {
    char hi = char(c >> 8), lo = char(c & 0xFF);
    out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
  }
  return out;
}
inline std::string Utf16Text(const std::u16string& text, bool mark) {
  return std::string(1, '\1') + Utf16Bytes(text, false, mark);
}
inline std::string Utf16BigEndianText(const std::u16string& text) {
  return std::string(1, '\2') + Utf16Bytes(text, true, false);
}

class Tag {
 public:
  explicit Tag(int version, uint8_t flags = 0) : mVersion(version), mFlags(flags) {}
  Tag& Frame(const std::string& id, const std::string& data, uint8_t format = 0) {
    if (mVersion == 2) {
      mBody += id.substr(0, 3) + BigEndian(uint32_t(data.size()), 3) + data;
    } else {
      uint32_t size = uint32_t(data.size());
      mBody += id.substr(0, 4) + (mVersion == 4 ? SyncSafe(size) : BigEndian(size, 4)) + std::string(1, '\0') +
               std::string(1, char(format)) + data;
    }
    return *this;
  }
  Tag& Raw(const std::string& bytes) {
    mBody += bytes;
    return *this;
  }
  std::string Body() const { return mBody; }
  std::string Bytes() const { return Bytes(uint32_t(mBody.size())); }
  // With a declared size other than the body's.
  std::string Bytes(uint32_t declared) const {
    return std::string("ID3") + char(mVersion) + '\0' + char(mFlags) + SyncSafe(declared) + mBody;
  }

 private:
  int mVersion;
  uint8_t mFlags;
  std::string mBody;
};

inline std::string Field(const std::string& text, size_t length) {
  std::string out = text.substr(0, length);
  out.resize(length, '\0');
  return out;
}

inline std::string Id3v1(const std::string& title, const std::string& artist, const std::string& album,
                         const std::string& year, const std::string& comment, int track, int genre) {
  std::string out = "TAG" + Field(title, 30) + Field(artist, 30) + Field(album, 30) + Field(year, 4);
  if (comment.size() <= 28)
    out += Field(comment, 29) + char(track);
  else
    out += Field(comment, 30);
  return out + char(genre);
}

// The audio without an ID3v2 tag at its start.
inline std::string WithoutId3v2(const std::string& file) {
  if (file.size() < 10 || file.compare(0, 3, "ID3") != 0) return file;
  size_t size = (size_t(file[6] & 0x7F) << 21) | (size_t(file[7] & 0x7F) << 14) | (size_t(file[8] & 0x7F) << 7) |
                size_t(file[9] & 0x7F);
  return file.substr(std::min(file.size(), 10 + size));
}

// An MPEG-4 atom: size, type, body.
inline std::string Atom(const std::string& type, const std::string& body) {
  return BigEndian(uint32_t(body.size() + 8), 4) + type + body;
}
// An item of the list with its 'data' atom (type indicator 1 text, 0 numbers).
inline std::string Item(const std::string& type, uint8_t indicator, const std::string& payload) {
  return Atom(type, Atom("data", BigEndian(indicator, 4) + std::string(4, '\0') + payload));
}
inline std::string Movie(const std::string& items) {
  return Atom("ftyp", std::string("M4A \0\0\0\0", 8)) +
         Atom("moov", Atom("udta", Atom("meta", std::string(4, '\0') + Atom("ilst", items))));
}

}  // namespace id3test

// The tag parsers of the media tag readers, on any random-access input: the
// ID3v2 frames and the ID3v1 block of an MPEG audio file and the item list of
// an MPEG-4 movie, into tags named with the three-letter frame ids of
// ID3v2.2 and texts in UTF-8 (CTagMaps::sMaps names the frames; without it
// nothing is read).
//
// The input is untrusted: every size read from it is checked against the
// input and against kMaxTagBytes before anything is allocated, and a
// malformed part ends the walk with what was read so far.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CMediaTags;

// Random access to the bytes a parser reads: a file, or memory.
class CTagInput {
 public:
  virtual ~CTagInput() = default;
  virtual uint64_t Size() const = 0;
  // All `length` bytes at the offset, or false.
  virtual bool ReadAt(uint64_t offset, void* out, size_t length) const = 0;
};

class CMemoryTagInput : public CTagInput {
 public:
  CMemoryTagInput(const void* bytes, size_t length) : mBytes(static_cast<const uint8_t*>(bytes)), mLength(length) {}
  uint64_t Size() const override { return mLength; }
  bool ReadAt(uint64_t offset, void* out, size_t length) const override;

 private:
  const uint8_t* mBytes;
  size_t mLength;
};

// The tag parsers themselves, on any input (the readers give them the file).
namespace UTagParsers {

// The largest tag body or item read into memory; what lies beyond is not read.
inline constexpr size_t kMaxTagBytes = 16u << 20;

// The ID3 text of an encoding byte (0 Latin-1, 1 UTF-16 with a byte-order
// mark, 2 UTF-16 big-endian, 3 UTF-8) in UTF-8, cut at the first NUL; false
// for an unknown encoding.
bool DecodeId3Text(uint8_t encoding, const uint8_t* bytes, size_t length, std::string& text);
// The genre of an ID3 genre text: a known name, "(n)", or "((" escapes.
std::string MapGenre(const std::string& text);
// The frames of an ID3v2 tag at the start of the input.
void ParseId3v2(const CTagInput& input, CMediaTags& tags);
// The ID3v1 tag in the last 128 bytes; false without one.
bool ParseId3v1(const CTagInput& input, CMediaTags& tags);
// The items of moov/udta/meta/ilst; false without an item list.
bool ParseMp4(const CTagInput& input, CMediaTags& tags);

}  // namespace UTagParsers

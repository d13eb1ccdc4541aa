// Media tag readers: one is made by the file input set for its source filter,
// fills a tag list with one Read and is deleted. Tags are named with the
// three-letter frame ids of ID3v2.2 ("TT2", "TP1", "TAL" ...) and carry UTF-8
// texts. CFilterTagReader asks the source through IFilterTagSource,
// CWmTagReader reads Windows Media header attributes, CId3TagReader parses the
// ID3v2 and ID3v1 tags of the source's file and CMp4TagReader the item list
// of an MPEG-4 file's movie.
//
// File input is untrusted: every size read from a file is checked against the
// file and against a fixed ceiling before anything is allocated, and a
// malformed part ends the walk with what was read so far. Readers run on the
// thread that owns the graph and hold nothing between calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/com/unknown.h"

class CDirectShowFilter;
class CMediaTags;

// The Windows Media header attributes of a reader or source (stream 0 only).
inline constexpr IID IID_IWMHeaderInfo = com::MakeGuid("96406BDA-2B2B-11D3-B36B-00C04F6108FF");
enum WMT_ATTR_DATATYPE {
  WMT_TYPE_DWORD = 0,
  WMT_TYPE_STRING = 1,
  WMT_TYPE_BINARY = 2,
  WMT_TYPE_BOOL = 3,
  WMT_TYPE_QWORD = 4,
  WMT_TYPE_WORD = 5,
  WMT_TYPE_GUID = 6,
};
class IWMHeaderInfo : public IUnknown {
 public:
  virtual HRESULT GetAttributeCount(WORD stream, WORD* count) = 0;
  // Null buffers ask for the lengths: the name in wide characters, the value in bytes.
  virtual HRESULT GetAttributeByIndex(WORD index, WORD* stream, WCHAR* name, WORD* nameLength, WMT_ATTR_DATATYPE* type,
                                      BYTE* value, WORD* valueLength) = 0;
};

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

class CTagReader {
 public:
  explicit CTagReader(CDirectShowFilter* source) : mSource(source) {}
  CTagReader(const CTagReader&) = default;
  CTagReader& operator=(const CTagReader&) = default;
  virtual ~CTagReader();

  // ReadTags, and the after-read hook when it reports true.
  virtual bool Read(CMediaTags& tags);
  virtual bool ReadTags(CMediaTags& tags) = 0;
  virtual void AfterRead() {}

 protected:
  CDirectShowFilter* mSource;  // not owned
};

class CFilterTagReader : public CTagReader {
 public:
  using CTagReader::CTagReader;
  bool ReadTags(CMediaTags& tags) override;
};

class CWmTagReader : public CTagReader {
 public:
  using CTagReader::CTagReader;
  bool ReadTags(CMediaTags& tags) override;
};

// Opens the file of the source wrapper read-only and hands it to ParseFile.
class CFileTagReader : public CTagReader {
 public:
  using CTagReader::CTagReader;
  bool ReadTags(CMediaTags& tags) override;
  virtual bool ParseFile(const CTagInput& file, CMediaTags& tags) = 0;
};

class CId3TagReader : public CFileTagReader {
 public:
  using CFileTagReader::CFileTagReader;
  // ID3v2, then always ID3v1; the answer is the ID3v1 parser's.
  bool ParseFile(const CTagInput& file, CMediaTags& tags) override;
};

class CMp4TagReader : public CFileTagReader {
 public:
  using CFileTagReader::CFileTagReader;
  bool ParseFile(const CTagInput& file, CMediaTags& tags) override;
};

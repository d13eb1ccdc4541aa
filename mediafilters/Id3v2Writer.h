// The ID3v2.2 tag of the Mp3 Mux: a 10-byte header ("ID3" 2 0, flags 0, a
// 28-bit size in four 7-bit groups) and one frame per tag (3-byte id, 3-byte
// size, the content); text, URL and comment frames by the first letter of the
// tag name. No frame flags, no padding. Numbers are big-endian. Texts come
// in UTF-8: an ASCII text is written as ISO-8859-1, any other as UTF-16 with
// a byte-order mark (the only Unicode encoding of this version). The cover
// picture's tag ("PIC") becomes a picture frame.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/win32/types.h"

class CTagMaps;

namespace mediafilters {

class CId3v2Writer {
 public:
  explicit CId3v2Writer(CTagMaps* maps) : m_maps(maps) {}
  virtual ~CId3v2Writer() = default;
  using Tags = std::vector<std::pair<std::string, std::string>>;
  // Nothing for an empty list.
  virtual void Write(const Tags& tags, std::vector<BYTE>& out);
  virtual void WriteTag(const Tags& tags, std::vector<BYTE>& out);
  virtual void WriteHeader(std::vector<BYTE>& out);
  virtual void WriteFrame(const std::pair<std::string, std::string>& tag, std::vector<BYTE>& out);
  virtual void FixTagSize(size_t headerPosition, std::vector<BYTE>& out);
  virtual void WriteFrameContent(const std::pair<std::string, std::string>& tag, std::vector<BYTE>& content);
  virtual void WriteTextContent(const std::pair<std::string, std::string>& tag, std::vector<BYTE>& content);
  virtual void WriteUrlContent(const std::pair<std::string, std::string>& tag, std::vector<BYTE>& content);
  virtual void WriteCommentContent(const std::pair<std::string, std::string>& tag, std::vector<BYTE>& content);
  virtual void WritePictureContent(const std::pair<std::string, std::string>& tag, std::vector<BYTE>& content);
  static bool IsAscii(const std::string& text);
  // The text and its terminator in the frame's encoding.
  static void PutText(const std::string& text, bool wide, std::vector<BYTE>& content);
  static void PutUtf16(const std::string& text, std::vector<BYTE>& content, bool mark);
  static void PutFrameSize(BYTE* out, size_t size);
  static void PutTagSize(BYTE* out, size_t size);

 private:
  CTagMaps* m_maps;
};

}  // namespace mediafilters

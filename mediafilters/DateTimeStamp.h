// The time stamp of the Time Stamp filter: the current local time and date
// drawn white on black into a small bitmap of its own (a bold monospaced face
// 10 pixels high, rendered with FreeType), and that strip copied into the
// bottom of a frame by the video library's converter.
//
// Used on the filter's streaming thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "corekit/video/ColorFormat.h"
#include "corekit/video/VideoConverter.h"
#include "platform/dshow/mediatype.h"

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace mediafilters {

class CDateTimeBitmap {
 public:
  CDateTimeBitmap() = default;
  CDateTimeBitmap(const CDateTimeBitmap&) = delete;
  CDateTimeBitmap& operator=(const CDateTimeBitmap&) = delete;
  virtual ~CDateTimeBitmap();

  // The pixels of the first colour format that can be made (32-bit RGB
  // first, then ARGB32, RGB24, RGB565, RGB555), or none.
  virtual bool Create();
  virtual bool CreateDib(EColorFormat color);
  virtual bool IsCreated() const { return !m_bits.empty(); }
  virtual void Destroy();

  // A new size destroys the bitmap; the next render makes one of that size.
  void SetSize(uint16_t width, uint16_t height);
  uint16_t GetWidth() const { return m_width; }
  uint16_t GetHeight() const { return m_height; }
  // Black, with the text centred on its bottom line; false without pixels.
  bool Render(const std::string& text);
  unsigned char* GetBits() { return m_bits.empty() ? nullptr : m_bits.data(); }
  EColorFormat GetColor() const { return m_color; }

  // The current local time (24 hours) and the short date of the user's locale.
  static std::string CurrentText();

 private:
  bool loadFont();
  void put(int x, int y, unsigned char level);

  uint16_t m_width = 320, m_height = 40;
  std::vector<unsigned char> m_bits;  // rows top first
  EColorFormat m_color = kColorRgb32;
  int m_line = 0;
  FT_Library m_library = nullptr;
  FT_Face m_face = nullptr;
  bool m_fontTried = false;
};

class CDateTimeStamp {
 public:
  // The frame the stamp goes into, from a video media type.
  void Describe(const AM_MEDIA_TYPE* type);
  // Draws the stamp into the frame's buffer of `size` bytes; frames of 40
  // rows or fewer, or without a buffer that holds the whole image, are left
  // alone.
  void Apply(unsigned char* frame, size_t size);
  CDateTimeBitmap& Bitmap() { return m_bitmap; }

 private:
  EColorFormat m_color = kColorNone;
  uint16_t m_width = 0, m_height = 0, m_imageWidth = 0, m_imageHeight = 0;
  bool m_topDown = true;
  CDateTimeBitmap m_bitmap;
  CVideoConverter m_converter;
};

}  // namespace mediafilters

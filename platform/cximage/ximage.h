// The picture kit: a picture made from a raw frame, reduced to a palette,
// and encoded as BMP (our own writer), GIF (giflib) or JPEG (libjpeg).
//
// A CxImage holds its pixels as rows top row first, either 24-bit (blue,
// green, red) or 8-bit indexes into a palette of up to 256 entries. It is a
// plain value owned by its caller; one picture is used by one thread at a
// time. Encode hands back a buffer the caller releases with FreeMemory.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/dshow/mediatype.h"  // RGBQUAD
#include "platform/win32/types.h"

#define CXIMAGE_FORMAT_UNKNOWN 0
#define CXIMAGE_FORMAT_BMP 1
#define CXIMAGE_FORMAT_GIF 2
#define CXIMAGE_FORMAT_JPG 3

class CxImage {
 public:
  CxImage() = default;

  // A picture from a pixel array of 1, 4, 8 (grey levels), 24 (blue, green,
  // red) or 32 bits (blue, green, red, unused) per pixel; bytesPerLine is the
  // stride of the array's rows; topDown tells that its first row is the
  // picture's top row (else the bottom one, as in a bottom-up bitmap). Other
  // depths, a null array, an empty size or a stride too short for the width
  // leave the picture empty and give false.
  bool CreateFromArray(const BYTE* array, DWORD width, DWORD height, DWORD bitsPerPixel, DWORD bytesPerLine,
                       bool topDown);

  bool IsValid() const { return width_ > 0; }
  DWORD GetWidth() const { return width_; }
  DWORD GetHeight() const { return height_; }
  WORD GetBpp() const { return bpp_; }
  // An 8-bit picture whose palette is all grey levels.
  bool IsGrayScale() const;

  // Raises an 8-bit picture to 24 bits (bpp 24 only; a 24-bit picture stays).
  bool IncreaseBpp(DWORD bpp);
  // Reduces a 24-bit picture to 8-bit indexes into the given palette of
  // `colors` entries (1..256), each pixel the nearest entry, the rounding
  // error spread over its neighbours when errorDiffusion is set.
  bool DecreaseBpp(DWORD bpp, bool errorDiffusion, const RGBQUAD* palette, DWORD colors);

  const std::vector<RGBQUAD>& GetPalette() const { return palette_; }
  // Pixel at (x, y), y = 0 the top row, as blue, green, red.
  RGBQUAD GetPixelColor(DWORD x, DWORD y) const;
  const BYTE* GetRow(DWORD y) const { return pixels_.data() + static_cast<size_t>(y) * RowBytes(); }

  // JPEG quality 0..100 (values above 100 count as 100); 75 by default.
  void SetJpegQuality(BYTE quality) { jpegQuality_ = quality > 100 ? 100 : quality; }
  BYTE GetJpegQuality() const { return jpegQuality_; }
  // Per-format encoder options. GIF: every option writes LZW-compressed
  // pictures (the only compression GIF readers expect); others have none.
  bool SetCodecOption(DWORD option, DWORD imageType);
  DWORD GetCodecOption(DWORD imageType) const;

  // Encodes into a new buffer (released with FreeMemory). GIF needs an 8-bit
  // picture; a 24-bit one is first reduced to 256 colours of its own octree
  // palette. False and a null buffer when the picture is empty or the encoder
  // fails.
  bool Encode(BYTE*& buffer, int32_t& size, DWORD imageType) const;
  static void FreeMemory(void* buffer);

 private:
  size_t RowBytes() const { return static_cast<size_t>(width_) * (bpp_ == 24 ? 3 : 1); }
  bool EncodeBmp(std::vector<BYTE>& out) const;
  bool EncodeGif(std::vector<BYTE>& out) const;
  bool EncodeJpeg(std::vector<BYTE>& out) const;

  DWORD width_ = 0, height_ = 0;
  WORD bpp_ = 0;                  // 8 or 24
  std::vector<BYTE> pixels_;      // rows top first, no padding
  std::vector<RGBQUAD> palette_;  // 8-bit pictures
  BYTE jpegQuality_ = 75;
  DWORD gifOption_ = 0;
};

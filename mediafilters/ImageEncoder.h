// CImageEncoder: one raw video frame (RGB555, RGB24, ARGB32 or RGB32) as a
// picture file in memory: BMP (header and the frame's bytes as they are), GIF
// (a palette of the quality's colour count) or JPEG (at the quality).
//
// Used by one thread at a time (its owner's streaming thread, or the caller
// of the postback's encode).
#pragma once

#include <cstdint>

#include "corekit/media/ImageType.h"
#include "corekit/video/ColorFormat.h"
#include "platform/win32/types.h"

namespace mediafilters {

class CImageEncoder {
 public:
  static constexpr ULONG kBmpHeaderSize = 54;

  void SetType(EImageType type) { m_type = type; }
  EImageType GetType() const { return m_type; }
  // Values above 100 are stored as 100.
  void SetQuality(BYTE quality);
  BYTE GetQuality() const { return m_quality; }
  void SetColorFormat(EColorFormat color);
  void SetWidth(uint16_t width);
  void SetHeight(uint16_t height);
  void SetBufferWidth(uint16_t width) { m_bufferWidth = width; }
  void SetBufferHeight(uint16_t height) { m_bufferHeight = height; }
  void SetTopDown(bool topDown);

  EColorFormat GetColorFormat() const { return m_color; }
  uint16_t GetWidth() const { return m_width; }
  uint16_t GetHeight() const { return m_height; }
  bool GetTopDown() const { return m_topDown; }
  // 16, 24 or 32; 0 for a colour format the encoder does not take.
  int GetBitsPerPixel() const;
  ULONG GetBytesPerLine() const;
  // What a picture of the frame is expected to take (lines and the BMP headers).
  ULONG GetBufferSize() const { return GetBytesPerLine() * m_height + kBmpHeaderSize; }

  static bool IsEncodable(EColorFormat color) {
    return color == kColorRgb555 || color == kColorRgb24 || color == kColorArgb32 || color == kColorRgb32;
  }

  enum class EResult { kEncoded, kFailed, kTooLarge };
  // Encodes `length` bytes of frame into `output` (room for `capacity`
  // bytes); `written` gets the picture's length (0 unless kEncoded). A
  // picture larger than the room is never copied (kTooLarge); a frame the
  // kit cannot take, or shorter than its lines, gives kFailed.
  EResult Encode(const BYTE* frame, ULONG length, BYTE* output, ULONG capacity, ULONG* written);

 private:
  void BuildBmpHeader(ULONG length);
  EResult EncodeWithKit(const BYTE* frame, ULONG length, BYTE* output, ULONG capacity, ULONG* written);

  EImageType m_type = static_cast<EImageType>(0);
  BYTE m_quality = 75;
  EColorFormat m_color = kColorNone;
  uint16_t m_width = 0, m_height = 0;
  uint16_t m_bufferWidth = 0, m_bufferHeight = 0;
  bool m_topDown = false;
  BYTE m_header[kBmpHeaderSize] = {};
  ULONG m_headerLength = 0;  // the frame length the cached header was built for
  bool m_headerBuilt = false;
};

}  // namespace mediafilters

/*
 * Turns one raw frame into a picture in the caller's buffer, following the type, colour format,
 * size and quality set beforehand. A BMP is a header in front of the unchanged frame bytes; GIF
 * and JPEG go through a CxImage, whose result is copied out if it fits. The BMP header is kept
 * between frames: a setter that changes quality, colour, width, height or orientation drops it,
 * and a new frame length rebuilds it. Line lengths come from the width alone; the buffer width and
 * height play no part in encoding.
 */
#include "mediafilters/ImageEncoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/cximage/octree.h"
#include "platform/cximage/ximage.h"

namespace mediafilters {
namespace {

void PutWord(BYTE* at, uint16_t v) {
  at[0] = static_cast<BYTE>(v);
  at[1] = static_cast<BYTE>(v >> 8);
}
void PutLong(BYTE* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<BYTE>(v >> (8 * i));
}

}  // namespace

void CImageEncoder::SetQuality(BYTE quality) {
  // Limited before the comparison, so 150 after 100 counts as no change.
  quality = std::min<BYTE>(quality, 100);
  if (quality != m_quality) m_headerBuilt = false;
  m_quality = quality;
}
void CImageEncoder::SetColorFormat(EColorFormat color) {
  if (color != m_color) m_headerBuilt = false;
  m_color = color;
}
void CImageEncoder::SetWidth(uint16_t width) {
  if (width != m_width) m_headerBuilt = false;
  m_width = width;
}
void CImageEncoder::SetHeight(uint16_t height) {
  if (height != m_height) m_headerBuilt = false;
  m_height = height;
}
void CImageEncoder::SetTopDown(bool topDown) {
  if (topDown != m_topDown) m_headerBuilt = false;
  m_topDown = topDown;
}

int CImageEncoder::GetBitsPerPixel() const {
  switch (m_color) {
    case kColorRgb555:
      return 16;
    case kColorRgb24:
      return 24;
    case kColorArgb32:
    case kColorRgb32:
      return 32;
    default:
      return 0;
  }
}

ULONG CImageEncoder::GetBytesPerLine() const {
  switch (m_color) {
    case kColorRgb555:
      return m_width * 2u;
    case kColorRgb24:
      // Lines are rounded up to a multiple of four bytes: 5 pixels need 15 and take 16.
      return (m_width * 3u + 3u) & ~3u;
    case kColorArgb32:
    case kColorRgb32:
      return m_width * 4u;
    default:
      return 0;
  }
}

void CImageEncoder::BuildBmpHeader(ULONG length) {
  BYTE* h = m_header;
  // Fields not written below, such as the compression, stay zero.
  std::memset(h, 0, sizeof m_header);
  h[0] = 'B';
  h[1] = 'M';
  PutLong(h + 2, length + kBmpHeaderSize);
  PutLong(h + 10, kBmpHeaderSize);
  PutLong(h + 14, 40);
  PutLong(h + 18, m_width);
  // A negative height marks a top-down BMP: 480 lines are stored as -480, FFFFFE20 hex.
  PutLong(h + 22, static_cast<uint32_t>(m_topDown ? -static_cast<int32_t>(m_height) : m_height));
  PutWord(h + 26, 1);
  PutWord(h + 28, static_cast<uint16_t>(GetBitsPerPixel()));
  PutLong(h + 34, length);
  m_headerLength = length;
  m_headerBuilt = true;
}

CImageEncoder::EResult CImageEncoder::Encode(const BYTE* frame, ULONG length, BYTE* output, ULONG capacity,
                                             ULONG* written) {
  *written = 0;
  if (!frame || !output || GetBitsPerPixel() == 0) return EResult::kFailed;
  switch (m_type) {
    case kImageBMP:
      // Added in 64 bits, so a length near the top of the range cannot wrap around and pass the
      // test.
      if (static_cast<uint64_t>(length) + kBmpHeaderSize > capacity) return EResult::kTooLarge;
      if (!m_headerBuilt || m_headerLength != length) BuildBmpHeader(length);
      std::memcpy(output, m_header, kBmpHeaderSize);
      std::memcpy(output + kBmpHeaderSize, frame, length);
      *written = length + kBmpHeaderSize;
      return EResult::kEncoded;
    case kImageGIF:
    case kImageJPG:
      return EncodeWithKit(frame, length, output, capacity, written);
    default:
      return EResult::kFailed;
  }
}

CImageEncoder::EResult CImageEncoder::EncodeWithKit(const BYTE* frame, ULONG length, BYTE* output, ULONG capacity,
                                                    ULONG* written) {
  const ULONG line = GetBytesPerLine();
  // A longer frame is accepted and its surplus ignored; the product is 64-bit for the same reason
  // as in Encode.
  if (m_width == 0 || m_height == 0 || static_cast<uint64_t>(line) * m_height > length) return EResult::kFailed;
  CxImage image;
  if (m_color == kColorRgb555) {
    // The kit takes no 16-bit pixels: widen them to blue, green, red first.
    std::vector<BYTE> wide(static_cast<size_t>(m_width) * 3 * m_height);
    for (uint16_t y = 0; y < m_height; ++y) {
      const BYTE* in = frame + static_cast<size_t>(y) * line;
      BYTE* out = wide.data() + static_cast<size_t>(y) * m_width * 3;
      for (uint16_t x = 0; x < m_width; ++x) {
        // Little-endian word with blue in the low five bits; the top bit is ignored.
        const unsigned w = in[2 * x] | (in[2 * x + 1] << 8);
        const unsigned b = w & 0x1F, g = (w >> 5) & 0x1F, r = (w >> 10) & 0x1F;
        // The upper bits are repeated in the low ones so that the full range is reached: 31
        // becomes 255 and 16 becomes 132, where a plain shift would stop at 248.
        out[3 * x] = static_cast<BYTE>((b << 3) | (b >> 2));
        out[3 * x + 1] = static_cast<BYTE>((g << 3) | (g >> 2));
        out[3 * x + 2] = static_cast<BYTE>((r << 3) | (r >> 2));
      }
    }
    // The widened lines are packed without padding, so their length is three times the width and
    // not GetBytesPerLine.
    if (!image.CreateFromArray(wide.data(), m_width, m_height, 24, m_width * 3u, m_topDown)) return EResult::kFailed;
  } else if (!image.CreateFromArray(frame, m_width, m_height, static_cast<DWORD>(GetBitsPerPixel()), line, m_topDown)) {
    return EResult::kFailed;
  }

  DWORD format = CXIMAGE_FORMAT_JPG;
  if (m_type == kImageGIF) {
    // Quality sets the palette size: 0 gives 2 colours, 50 gives 129 and 100 gives 256, the most
    // that 8 bits can index.
    const DWORD colors = static_cast<DWORD>(m_quality * 2.54 + 0.5) + 2;
    COctreeQuantizer quantizer(colors, 8);
    if (!quantizer.ProcessImage(image)) return EResult::kFailed;
    const std::vector<RGBQUAD> palette = quantizer.GetPalette();
    if (palette.empty() || !image.DecreaseBpp(8, true, palette.data(), static_cast<DWORD>(palette.size())))
      return EResult::kFailed;
    image.SetCodecOption(3, CXIMAGE_FORMAT_GIF);
    format = CXIMAGE_FORMAT_GIF;
  } else {
    // A greyscale image keeps its depth; any other is brought to 24 bits before the JPEG is made.
    if (!image.IsGrayScale()) image.IncreaseBpp(24);
    image.SetJpegQuality(m_quality);
  }
  BYTE* encoded = nullptr;
  int32_t size = 0;
  if (!image.Encode(encoded, size, format) || !encoded || size <= 0) {
    // The kit allocates the result, so it is released on failure as well as after the copy below.
    CxImage::FreeMemory(encoded);
    return EResult::kFailed;
  }
  EResult result = EResult::kTooLarge;
  if (static_cast<ULONG>(size) <= capacity) {
    std::memcpy(output, encoded, static_cast<size_t>(size));
    *written = static_cast<ULONG>(size);
    result = EResult::kEncoded;
  }
  CxImage::FreeMemory(encoded);
  return result;
}

}  // namespace mediafilters

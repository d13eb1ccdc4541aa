// Picture files: BMP (our own reader), JPEG (libjpeg), GIF (giflib), PNG
// (libpng).
#include <gif_lib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

// libjpeg's header needs the standard definitions first.
#include <jpeglib.h>

#include "platform/mfc/Resources.h"

namespace {

// Lets a reader report and leave in one statement; a null `error` means the caller wants no text.
bool Fail(std::string* error, const char* text) {
  if (error != nullptr) *error = text;
  return false;
}

// Values are put together byte by byte, low byte first, so neither the alignment of the data nor
// the byte order of the machine matters.
uint32_t U16(const BYTE* p) { return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8); }
uint32_t U32(const BYTE* p) { return U16(p) | (U16(p + 2) << 16); }
int32_t S32(const BYTE* p) { return static_cast<int32_t>(U32(p)); }

// Value of a masked channel scaled to 8 bits.
BYTE Channel(uint32_t pixel, uint32_t mask) {
  // A zero mask has no lowest set bit, and the search below would not end.
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  uint32_t max = mask >> shift;
  uint32_t v = (pixel & mask) >> shift;
  // Adding half of `max` rounds to nearest. With mask 0x7C00, `max` is 31, so a channel value of
  // 16 gives (4080 + 15) / 31 = 132, and 31 gives 255.
  return static_cast<BYTE>(max == 0 ? 0 : (v * 255 + max / 2) / max);
}

// Bounds both sides of a picture in each reader before its pixel buffer is allocated.
constexpr int kMaxSide = 32768;

// Decodes into a local picture and moves it to `out` at the very end, so a failure on the way
// leaves `out` as it was. Sizes are checked against the data before the palette and the rows are
// read.
bool ReadBmp(const BYTE* d, size_t size, Picture& out, std::string* error) {
  // 26 bytes are the 14-byte file header plus the smallest accepted info header of 12.
  if (size < 26) return Fail(error, "BMP file too short");
  uint32_t offset = U32(d + 10);
  uint32_t header = U32(d + 14);
  int32_t width = 0;
  int32_t height = 0;
  uint32_t bits = 0;
  uint32_t compression = 0;
  uint32_t colours = 0;
  size_t paletteAt = 14 + header;
  int paletteEntry = 4;
  // The short header has 16-bit sizes and three-byte palette entries; the longer ones have 32-bit
  // sizes and a fourth, unused byte per entry.
  if (header == 12) {
    width = static_cast<int16_t>(U16(d + 18));
    height = static_cast<int16_t>(U16(d + 20));
    bits = U16(d + 24);
    paletteEntry = 3;
  } else if (header >= 40 && size >= 14 + 40) {
    width = S32(d + 18);
    height = S32(d + 22);
    bits = U16(d + 28);
    compression = U32(d + 30);
    colours = U32(d + 46);
  } else {
    return Fail(error, "unknown BMP header");
  }
  bool topDown = height < 0;
  // This value has no positive counterpart in 32 bits, so it must be refused before the sign is
  // turned.
  if (height == INT32_MIN) return Fail(error, "bad BMP size");
  if (topDown) height = -height;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return Fail(error, "bad BMP size");
  uint32_t masks[4] = {0, 0, 0, 0};
  if (compression == 3 || compression == 6) {  // bit fields
    // Longer headers contain the masks themselves. With a 40-byte header they follow it, and the
    // palette position moves past their 12 bytes.
    if (header >= 52 && size >= 14 + 52) {
      masks[0] = U32(d + 54);
      masks[1] = U32(d + 58);
      masks[2] = U32(d + 62);
      if (header >= 56 && size >= 14 + 56) masks[3] = U32(d + 66);
    } else if (size >= paletteAt + 12) {
      masks[0] = U32(d + paletteAt);
      masks[1] = U32(d + paletteAt + 4);
      masks[2] = U32(d + paletteAt + 8);
      paletteAt += 12;
    } else {
      return Fail(error, "BMP masks missing");
    }
  } else if (compression != 0) {
    return Fail(error, "compressed BMP not supported");
  } else if (bits == 16) {
    // Without bit fields, 16-bit pixels have five bits per channel with red highest, and 32-bit
    // pixels have a byte per channel. The fourth mask stays zero, which later makes the pixels
    // opaque.
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  } else if (bits == 32) {
    masks[0] = 0x00FF0000;
    masks[1] = 0x0000FF00;
    masks[2] = 0x000000FF;
  }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return Fail(error, "unsupported BMP depth");
  std::vector<BYTE> palette;  // B, G, R per entry
  if (bits <= 8) {
    // A count of zero means the full table for the depth, for example 16 entries at 4 bits.
    uint32_t n = colours != 0 ? colours : (1u << bits);
    if (n > 256) return Fail(error, "bad BMP palette");
    if (paletteAt + static_cast<size_t>(n) * paletteEntry > size) return Fail(error, "BMP palette cut short");
    for (uint32_t i = 0; i < n; ++i) {
      const BYTE* e = d + paletteAt + static_cast<size_t>(i) * paletteEntry;
      palette.insert(palette.end(), {e[0], e[1], e[2]});
    }
  }
  // Rows are padded to four bytes. A width of 5 at 24 bits needs 120 bits: (120 + 31) / 32 = 4
  // words, so 16 bytes for 15 used.
  size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
  // Testing `offset` first keeps the subtraction from wrapping below zero.
  if (offset > size || stride * static_cast<size_t>(height) > size - offset) return Fail(error, "BMP pixels cut short");
  Picture p;
  p.width = width;
  p.height = height;
  // Filling with 255 makes alpha opaque from the start; the palette and 24-bit branches write only
  // the three colour bytes.
  p.bgra.assign(static_cast<size_t>(width) * height * 4, 255);
  for (int y = 0; y < height; ++y) {
    // Unless the height was negative, the last picture line comes first in the file. With height
    // 10, y = 0 reads stored row 9.
    const BYTE* row = d + offset + stride * static_cast<size_t>(topDown ? y : height - 1 - y);
    for (int x = 0; x < width; ++x) {
      BYTE* px = p.Pixel(x, y);
      if (bits <= 8) {
        uint32_t index;
        if (bits == 8) {
          index = row[x];
        } else if (bits == 4) {
          // The left pixel of a pair is in the high half of the byte: for 0xA3, x = 0 gives 10 and
          // x = 1 gives 3.
          index = (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xF;
        } else {
          // The leftmost pixel is the highest bit, so x = 0 shifts by 7 and x = 7 by 0.
          index = (row[x / 8] >> (7 - x % 8)) & 1;
        }
        // A palette may have fewer entries than the depth can address; an index past its end is
        // drawn black.
        if (index * 3 + 2 < palette.size()) {
          px[0] = palette[index * 3];
          px[1] = palette[index * 3 + 1];
          px[2] = palette[index * 3 + 2];
        } else {
          px[0] = px[1] = px[2] = 0;
        }
      } else if (bits == 24) {
        std::memcpy(px, row + x * 3, 3);
      } else {
        uint32_t v = bits == 16 ? U16(row + x * 2) : U32(row + x * 4);
        px[2] = Channel(v, masks[0]);
        px[1] = Channel(v, masks[1]);
        px[0] = Channel(v, masks[2]);
        px[3] = masks[3] != 0 ? Channel(v, masks[3]) : 255;
      }
    }
  }
  out = std::move(p);
  return true;
}

// `manager` must stay the first member: libjpeg knows only its address, and JpegExit casts that
// back to the whole struct.
struct JpegError {
  jpeg_error_mgr manager;
  jmp_buf jump;
  char text[JMSG_LENGTH_MAX];
};

// libjpeg requires that error_exit does not return. The text is formatted before the jump, while
// the details of the error are still in `info`.
void JpegExit(j_common_ptr info) {
  auto* e = reinterpret_cast<JpegError*>(info->err);
  (*info->err->format_message)(info, e->text);
  std::longjmp(e->jump, 1);
}

// Swallows warnings and traces, which would otherwise go to stderr. Decoding carries on after a
// warning.
void JpegQuiet(j_common_ptr, int) {}

// Fatal errors from the library come back through setjmp rather than as return values. The picture
// and row buffers are therefore static per thread, as a longjmp past live local vectors would be
// undefined.
bool ReadJpeg(const BYTE* d, size_t size, Picture& out, std::string* error) {
  jpeg_decompress_struct info{};
  JpegError e{};
  info.err = jpeg_std_error(&e.manager);
  e.manager.error_exit = JpegExit;
  e.manager.emit_message = JpegQuiet;
  // Nothing with a destructor lives between setjmp and the jump.
  static thread_local Picture p;
  p = Picture{};
  // Also reached when creating the decoder fails; `info` starts zeroed, so destroying it is valid
  // even then.
  if (setjmp(e.jump) != 0) {
    jpeg_destroy_decompress(&info);
    p = Picture{};
    return Fail(error, e.text);
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, const_cast<BYTE*>(d), static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  // Greyscale and YCbCr files are converted to three components by the library; a colour space it
  // cannot convert ends in JpegExit.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  if (info.output_width == 0 || info.output_height == 0 || info.output_width > kMaxSide ||
      info.output_height > kMaxSide || info.output_components != 3) {
    jpeg_destroy_decompress(&info);
    return Fail(error, "bad JPEG size");
  }
  p.width = static_cast<int>(info.output_width);
  p.height = static_cast<int>(info.output_height);
  p.bgra.assign(static_cast<size_t>(p.width) * p.height * 4, 255);
  static thread_local std::vector<BYTE> row;
  row.assign(static_cast<size_t>(p.width) * 3, 0);
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1] = {row.data()};
    // Taken before the read, because jpeg_read_scanlines advances output_scanline.
    int y = static_cast<int>(info.output_scanline);
    jpeg_read_scanlines(&info, rows, 1);
    for (int x = 0; x < p.width; ++x) {
      BYTE* px = p.Pixel(x, y);
      // The library delivers R, G, B while the picture stores B, G, R.
      px[0] = row[x * 3 + 2];
      px[1] = row[x * 3 + 1];
      px[2] = row[x * 3];
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  out = std::move(p);
  // Moving leaves the width and height behind, so the static picture is reset for the next call on
  // this thread.
  p = Picture{};
  return true;
}

struct GifSource {
  const BYTE* data;
  size_t size;
  size_t at;
};

// Stands in for file reading and may return less than asked at the end of the data; giflib takes a
// short count as a failed read.
int GifRead(GifFileType* gif, GifByteType* buffer, int count) {
  auto* s = static_cast<GifSource*>(gif->UserData);
  size_t n = std::min(static_cast<size_t>(count), s->size - s->at);
  std::memcpy(buffer, s->data + s->at, n);
  s->at += n;
  return static_cast<int>(n);
}

bool ReadGif(const BYTE* d, size_t size, Picture& out, std::string* error) {
  GifSource source{d, size, 0};
  int code = 0;
  GifFileType* gif = DGifOpen(&source, GifRead, &code);
  if (gif == nullptr) return Fail(error, GifErrorString(code));
  // DGifSlurp decodes the whole file, although only the first frame is used below.
  if (DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) {
    // The text has to be fetched before closing, which frees `gif`. The string itself is a
    // constant of the library and outlives it.
    const char* text = GifErrorString(gif->Error);
    DGifCloseFile(gif, &code);
    return Fail(error, text != nullptr ? text : "bad GIF");
  }
  int width = gif->SWidth;
  int height = gif->SHeight;
  const SavedImage& frame = gif->SavedImages[0];
  // Some files give no logical screen size; the first frame's size then serves.
  if (width <= 0 || height <= 0) {
    width = frame.ImageDesc.Width;
    height = frame.ImageDesc.Height;
  }
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    DGifCloseFile(gif, &code);
    return Fail(error, "bad GIF size");
  }
  // A frame's own colour table takes precedence over the one for the whole file.
  const ColorMapObject* map = frame.ImageDesc.ColorMap != nullptr ? frame.ImageDesc.ColorMap : gif->SColorMap;
  // Pixel indices are never negative, so -1 matches none and the frame has no transparent colour.
  int transparent = -1;
  GraphicsControlBlock gcb{};
  if (DGifSavedExtensionToGCB(gif, 0, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
  Picture p;
  p.width = width;
  p.height = height;
  // Starts fully transparent, so transparent pixels and the area outside the frame need no
  // writing.
  p.bgra.assign(static_cast<size_t>(width) * height * 4, 0);
  const GifImageDesc& desc = frame.ImageDesc;
  for (int y = 0; y < desc.Height; ++y) {
    for (int x = 0; x < desc.Width; ++x) {
      int tx = desc.Left + x;
      int ty = desc.Top + y;
      // The frame may lie partly outside the screen; those pixels are dropped.
      if (tx < 0 || ty < 0 || tx >= width || ty >= height) continue;
      int index = frame.RasterBits[static_cast<size_t>(y) * desc.Width + x];
      if (index == transparent || map == nullptr || index >= map->ColorCount) continue;
      BYTE* px = p.Pixel(tx, ty);
      px[0] = map->Colors[index].Blue;
      px[1] = map->Colors[index].Green;
      px[2] = map->Colors[index].Red;
      px[3] = 255;
    }
  }
  DGifCloseFile(gif, &code);
  out = std::move(p);
  return true;
}

bool ReadPng(const BYTE* d, size_t size, Picture& out, std::string* error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, d, size)) return Fail(error, "damaged PNG picture");
  if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
    png_image_free(&image);
    return Fail(error, "bad PNG size");
  }
  // Must be set between the two read calls: PNG_IMAGE_SIZE and the conversion both depend on it.
  // Every PNG then comes out as four bytes per pixel, whatever its stored depth or colour type.
  image.format = PNG_FORMAT_BGRA;
  Picture p;
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  p.bgra.resize(PNG_IMAGE_SIZE(image));
  // The stride of 0 means rows without padding, as Picture expects. The library releases its own
  // state when this call finishes, so success needs no png_image_free.
  if (p.Empty() || !png_image_finish_read(&image, nullptr, p.bgra.data(), 0, nullptr)) {
    png_image_free(&image);
    return Fail(error, "damaged PNG picture");
  }
  out = std::move(p);
  return true;
}

}  // namespace

// Chooses the reader by the leading bytes, not by a file name. `out` is emptied first, and the
// readers fill it only on success.
bool ReadPicture(const void* data, size_t size, Picture& out, std::string* error) {
  out = Picture{};
  const auto* d = static_cast<const BYTE*>(data);
  // Four bytes are the longest signature compared without a further size check; PNG tests for its
  // eight separately.
  if (d == nullptr || size < 4) return Fail(error, "empty picture");
  if (d[0] == 'B' && d[1] == 'M') return ReadBmp(d, size, out, error);
  if (d[0] == 0xFF && d[1] == 0xD8) return ReadJpeg(d, size, out, error);
  // The common start of GIF87a and GIF89a.
  if (std::memcmp(d, "GIF8", 4) == 0) return ReadGif(d, size, out, error);
  if (size >= 8 && std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0) return ReadPng(d, size, out, error);
  return Fail(error, "unknown picture format");
}

bool ReadPictureFile(const char* path, Picture& out, std::string* error) {
  out = Picture{};
  if (path == nullptr) return Fail(error, "no path");
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(error, "cannot open the picture file");
  // Stream buffer iterators take the bytes raw, without skipping white space. An empty file is
  // then refused by ReadPicture.
  std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ReadPicture(bytes.data(), bytes.size(), out, error);
}

// Drops the alpha channel. The height is written as positive, so the rows must go out last line
// first.
std::vector<BYTE> WriteBmp(const Picture& p) {
  // Rounds up to a multiple of four: width 5 gives (15 + 3) & ~3 = 16. The padding keeps the zeros
  // of the initial fill.
  size_t stride = (static_cast<size_t>(p.width) * 3 + 3) & ~static_cast<size_t>(3);
  size_t pixels = stride * static_cast<size_t>(p.height);
  std::vector<BYTE> out(54 + pixels, 0);
  auto put16 = [&](size_t at, uint32_t v) {
    out[at] = static_cast<BYTE>(v);
    out[at + 1] = static_cast<BYTE>(v >> 8);
  };
  auto put32 = [&](size_t at, uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, static_cast<uint32_t>(out.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(p.width));
  put32(22, static_cast<uint32_t>(p.height));
  put16(26, 1);
  put16(28, 24);
  put32(34, static_cast<uint32_t>(pixels));
  for (int y = 0; y < p.height; ++y) {
    BYTE* row = &out[54 + stride * static_cast<size_t>(p.height - 1 - y)];
    for (int x = 0; x < p.width; ++x) std::memcpy(row + x * 3, p.Pixel(x, y), 3);
  }
  return out;
}

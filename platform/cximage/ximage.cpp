/*
 * Keeps a picture in one of two forms, 24-bit blue-green-red or 8-bit palette indexes, with the
 * top row first and no padding between rows. CreateFromArray brings raw frames into one of these
 * forms, and IncreaseBpp and DecreaseBpp convert between them in place. Encode picks a format's
 * writer, lets it fill a vector and copies the result into a buffer that the caller returns to
 * FreeMemory. The GIF and JPEG writers convert a copy where their format needs it, so encoding
 * leaves the picture itself unchanged.
 */
#include "platform/cximage/ximage.h"

#include <gif_lib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>  // after <cstdio>: it uses FILE

#include "platform/cximage/octree.h"

bool CxImage::CreateFromArray(const BYTE* array, DWORD width, DWORD height, DWORD bitsPerPixel, DWORD bytesPerLine,
                              bool topDown) {
  // The old picture is dropped before the arguments are checked, so a refused call leaves an empty
  // picture and not the previous one.
  width_ = height_ = 0;
  bpp_ = 0;
  pixels_.clear();
  palette_.clear();
  if (!array || width == 0 || height == 0 || width > 65535 || height > 65535) return false;
  if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32)
    return false;
  // Compares in bits, so a partly used last byte counts: 10 pixels at one bit need 2 bytes. The
  // 64-bit products cannot wrap.
  if (static_cast<uint64_t>(bytesPerLine) * 8 < static_cast<uint64_t>(width) * bitsPerPixel) return false;

  const bool rgb = bitsPerPixel >= 24;
  // Depth and width must be set before the resize, since RowBytes() depends on them.
  bpp_ = rgb ? 24 : 8;
  width_ = width;
  height_ = height;
  pixels_.resize(RowBytes() * height);
  if (!rgb) {
    // Index arrays without a palette of their own are grey levels.
    const DWORD levels = 1u << bitsPerPixel;
    for (DWORD i = 0; i < levels; ++i) {
      // Spreads the levels over the full range: one bit gives 0 and 255, four bits give steps of
      // 17, and eight bits give the index itself.
      const BYTE v = static_cast<BYTE>(i * 255 / (levels - 1));
      palette_.push_back(RGBQUAD{v, v, v, 0});
    }
  }
  for (DWORD y = 0; y < height; ++y) {
    // Rows are stored top first, so a bottom-up source is read from its last row backwards.
    const BYTE* src = array + static_cast<size_t>(topDown ? y : height - 1 - y) * bytesPerLine;
    BYTE* dst = pixels_.data() + static_cast<size_t>(y) * RowBytes();
    switch (bitsPerPixel) {
      case 32:
        for (DWORD x = 0; x < width; ++x) std::memcpy(dst + 3 * x, src + 4 * x, 3);
        break;
      case 24:
        std::memcpy(dst, src, 3 * static_cast<size_t>(width));
        break;
      case 8:
        std::memcpy(dst, src, width);
        break;
      case 4:
        // The left pixel of a pair sits in the high half of the byte: x = 5 reads the low half of
        // byte 2.
        for (DWORD x = 0; x < width; ++x) dst[x] = (x & 1) ? (src[x / 2] & 0x0F) : (src[x / 2] >> 4);
        break;
      default:  // 1
        // The leftmost pixel is the top bit: x = 10 reads byte 1, shifted right by 5.
        for (DWORD x = 0; x < width; ++x) dst[x] = (src[x / 8] >> (7 - (x & 7))) & 1;
        break;
    }
  }
  return true;
}

// Looks only at the palette of an 8-bit picture. A 24-bit picture is never reported as grey, even
// if all its pixels are.
bool CxImage::IsGrayScale() const {
  if (bpp_ != 8) return false;
  for (const RGBQUAD& q : palette_)
    if (q.rgbRed != q.rgbGreen || q.rgbGreen != q.rgbBlue) return false;
  return true;
}

// A position outside the picture, or an index past the palette, gives black and no error.
RGBQUAD CxImage::GetPixelColor(DWORD x, DWORD y) const {
  if (x >= width_ || y >= height_) return RGBQUAD{0, 0, 0, 0};
  const BYTE* row = GetRow(y);
  if (bpp_ == 24) return RGBQUAD{row[3 * x], row[3 * x + 1], row[3 * x + 2], 0};
  return row[x] < palette_.size() ? palette_[row[x]] : RGBQUAD{0, 0, 0, 0};
}

bool CxImage::IncreaseBpp(DWORD bpp) {
  if (!IsValid() || bpp != 24) return false;
  if (bpp_ == 24) return true;
  std::vector<BYTE> rgb(static_cast<size_t>(width_) * height_ * 3);
  // Walks the indexes as one run, which works because 8-bit rows have no padding.
  for (size_t i = 0; i < pixels_.size(); ++i) {
    const RGBQUAD q = pixels_[i] < palette_.size() ? palette_[pixels_[i]] : RGBQUAD{0, 0, 0, 0};
    rgb[3 * i] = q.rgbBlue;
    rgb[3 * i + 1] = q.rgbGreen;
    rgb[3 * i + 2] = q.rgbRed;
  }
  pixels_.swap(rgb);
  // The palette can go only after the loop has used it. It must go, because EncodeBmp writes out
  // whatever palette is present.
  palette_.clear();
  bpp_ = 24;
  return true;
}

namespace {

// Finds the entry with the smallest squared distance. On a tie the lower index wins, and an exact
// match ends the search early. A negative best distance means nothing has been compared yet.
int Nearest(const RGBQUAD* palette, DWORD colors, int r, int g, int b) {
  int best = 0;
  long bestDistance = -1;
  for (DWORD i = 0; i < colors; ++i) {
    const long dr = r - palette[i].rgbRed, dg = g - palette[i].rgbGreen, db = b - palette[i].rgbBlue;
    const long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = static_cast<int>(i);
      if (d == 0) break;
    }
  }
  return best;
}

int Clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

}  // namespace

bool CxImage::DecreaseBpp(DWORD bpp, bool errorDiffusion, const RGBQUAD* palette, DWORD colors) {
  if (!IsValid() || bpp != 8 || bpp_ != 24 || !palette || colors == 0 || colors > 256) return false;
  std::vector<BYTE> indexes(static_cast<size_t>(width_) * height_);
  // Floyd-Steinberg: 7/16 right, 3/16 below left, 5/16 below, 1/16 below right;
  // the errors of this row and the next, three components per pixel, one
  // guard pixel on each side.
  std::vector<int> current((width_ + 2) * 3, 0), next((width_ + 2) * 3, 0);
  for (DWORD y = 0; y < height_; ++y) {
    const BYTE* row = GetRow(y);
    for (DWORD x = 0; x < width_; ++x) {
      // Index 0 is the left guard pixel, so pixel x has its errors at x + 1.
      int* e = &current[(x + 1) * 3];
      // Errors are stored in sixteenths and divided only here, which avoids rounding each share.
      // Against black and white, a value of 100 becomes black with error 100; its right neighbour
      // receives 700 and is raised by 700 / 16 = 43.
      const int b = Clamp255(row[3 * x] + (errorDiffusion ? e[0] / 16 : 0));
      const int g = Clamp255(row[3 * x + 1] + (errorDiffusion ? e[1] / 16 : 0));
      const int r = Clamp255(row[3 * x + 2] + (errorDiffusion ? e[2] / 16 : 0));
      const int i = Nearest(palette, colors, r, g, b);
      indexes[static_cast<size_t>(y) * width_ + x] = static_cast<BYTE>(i);
      if (!errorDiffusion) continue;
      // The error is taken from the clamped value, so it stays within -255 to 255 and cannot build
      // up without bound.
      const int err[3] = {b - palette[i].rgbBlue, g - palette[i].rgbGreen, r - palette[i].rgbRed};
      for (int c = 0; c < 3; ++c) {
        // The right neighbour's share goes into the row being read, so it takes effect on the very
        // next step.
        e[3 + c] += err[c] * 7;
        // With the guard offset, x means the pixel below left. At the row ends, the shares that
        // fall outside land in guard pixels that are never read.
        next[x * 3 + c] += err[c] * 3;
        next[(x + 1) * 3 + c] += err[c] * 5;
        next[(x + 2) * 3 + c] += err[c];
      }
    }
    current.swap(next);
    // After the swap this buffer holds the finished row's errors, which would otherwise leak into
    // the row after next.
    std::fill(next.begin(), next.end(), 0);
  }
  // The old pixels are replaced only when every row is done, because the loop reads from them.
  pixels_.swap(indexes);
  palette_.assign(palette, palette + colors);
  bpp_ = 8;
  return true;
}

bool CxImage::SetCodecOption(DWORD option, DWORD imageType) {
  if (imageType != CXIMAGE_FORMAT_GIF) return false;
  gifOption_ = option;
  return true;
}

DWORD CxImage::GetCodecOption(DWORD imageType) const { return imageType == CXIMAGE_FORMAT_GIF ? gifOption_ : 0; }

// Both outputs are cleared first, so every failure leaves a null buffer and size 0. On success the
// caller owns the buffer and must return it through FreeMemory.
bool CxImage::Encode(BYTE*& buffer, int32_t& size, DWORD imageType) const {
  buffer = nullptr;
  size = 0;
  if (!IsValid()) return false;
  std::vector<BYTE> out;
  bool ok = false;
  switch (imageType) {
    case CXIMAGE_FORMAT_BMP:
      ok = EncodeBmp(out);
      break;
    case CXIMAGE_FORMAT_GIF:
      ok = EncodeGif(out);
      break;
    case CXIMAGE_FORMAT_JPG:
      ok = EncodeJpeg(out);
      break;
    default:
      break;
  }
  // The size is returned as a signed 32-bit number, so larger results are refused. An unknown
  // format leaves ok false and ends here too.
  if (!ok || out.empty() || out.size() > 0x7FFFFFFF) return false;
  buffer = static_cast<BYTE*>(std::malloc(out.size()));
  if (!buffer) return false;
  std::memcpy(buffer, out.data(), out.size());
  size = static_cast<int32_t>(out.size());
  return true;
}

// Pairs with the malloc in Encode; delete would not match it.
void CxImage::FreeMemory(void* buffer) { std::free(buffer); }

namespace {

void Put16(std::vector<BYTE>& o, uint32_t v) {
  o.push_back(static_cast<BYTE>(v));
  o.push_back(static_cast<BYTE>(v >> 8));
}
// Low half first, so 54 is written as the bytes 54, 0, 0, 0.
void Put32(std::vector<BYTE>& o, uint32_t v) {
  Put16(o, v & 0xFFFF);
  Put16(o, v >> 16);
}

}  // namespace

bool CxImage::EncodeBmp(std::vector<BYTE>& out) const {
  // BMP rows are padded to four bytes: 90 becomes 92.
  const uint32_t stride = static_cast<uint32_t>((RowBytes() + 3) & ~size_t(3));
  const uint32_t paletteBytes = bpp_ == 8 ? static_cast<uint32_t>(palette_.size()) * 4 : 0;
  const uint32_t image = stride * height_;
  // 14 bytes of file header, 40 of info header, then four bytes for each palette entry.
  const uint32_t offset = 54 + paletteBytes;
  out.reserve(offset + image);
  out.push_back('B');
  out.push_back('M');
  Put32(out, offset + image);
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, width_);
  Put32(out, height_);  // bottom-up
  Put16(out, 1);
  Put16(out, bpp_);
  Put32(out, 0);
  Put32(out, image);
  Put32(out, 2835);  // 72 dpi
  Put32(out, 2835);
  Put32(out, bpp_ == 8 ? static_cast<uint32_t>(palette_.size()) : 0);
  Put32(out, 0);
  // Writes nothing for a 24-bit picture, whose palette is empty; this agrees with the zero palette
  // size counted in the offset.
  for (const RGBQUAD& q : palette_) {
    out.push_back(q.rgbBlue);
    out.push_back(q.rgbGreen);
    out.push_back(q.rgbRed);
    out.push_back(0);
  }
  // The decrement inside the test lets an unsigned counter reach row 0 and stop there.
  for (DWORD y = height_; y-- > 0;) {
    const BYTE* row = GetRow(y);
    out.insert(out.end(), row, row + RowBytes());
    out.resize(out.size() + (stride - RowBytes()), 0);
  }
  return true;
}

namespace {

// The write callback of giflib. It must return the full length, since giflib takes a shorter count
// as a failed write.
int WriteGif(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<BYTE>*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

}  // namespace

bool CxImage::EncodeGif(std::vector<BYTE>& out) const {
  CxImage reduced;
  const CxImage* picture = this;
  if (bpp_ == 24) {
    COctreeQuantizer quantizer(256);
    quantizer.ProcessImage(*this);
    const std::vector<RGBQUAD> palette = quantizer.GetPalette();
    // The method is const, so the reduction is made on a copy.
    reduced = *this;
    if (!reduced.DecreaseBpp(8, true, palette.data(), static_cast<DWORD>(palette.size()))) return false;
    picture = &reduced;
  }
  const auto& palette = picture->palette_;
  // A GIF colour map holds a power of two of colours: 193 entries need a map of 256, and the
  // unused ones are filled with black below.
  int mapSize = 2;
  while (mapSize < static_cast<int>(palette.size())) mapSize *= 2;
  if (mapSize > 256) return false;

  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteGif, &error);
  if (!gif) return false;
  ColorMapObject* map = GifMakeMapObject(mapSize, nullptr);
  if (!map) {
    EGifCloseFile(gif, &error);
    return false;
  }
  for (int i = 0; i < mapSize; ++i) {
    const RGBQUAD q = i < static_cast<int>(palette.size()) ? palette[static_cast<size_t>(i)] : RGBQUAD{0, 0, 0, 0};
    map->Colors[i] = GifColorType{q.rgbRed, q.rgbGreen, q.rgbBlue};
  }
  const int w = static_cast<int>(width_), h = static_cast<int>(height_);
  // The map goes in with the screen and the image gets none. Each step runs only if the one before
  // it succeeded.
  bool ok =
      EGifPutScreenDesc(gif, w, h, 8, 0, map) == GIF_OK && EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
  for (DWORD y = 0; ok && y < height_; ++y)
    ok = EGifPutLine(gif, const_cast<GifPixelType*>(picture->GetRow(y)), w) == GIF_OK;
  // giflib keeps its own copy of the map, so this one is freed whether or not the writing worked.
  GifFreeMapObject(map);
  // Closing writes the end of the file, so a failure here also spoils the result.
  if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
  return ok;
}

namespace {

struct JpegError {
  // Must stay the first member: JpegFailed casts the library's pointer to it back to the whole
  // struct.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// Replaces libjpeg's default handler, which ends the process. It must not return, so it jumps back
// into CompressJpeg.
[[noreturn]] void JpegFailed(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

void JpegSilent(j_common_ptr, int) {}

// Plain C state only between setjmp and longjmp: nothing here has a destructor.
bool CompressJpeg(const BYTE* pixels, DWORD width, DWORD height, bool grey, int quality, unsigned char** data,
                  unsigned long* size, BYTE* rgbRow) {
  jpeg_compress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JpegFailed;
  error.manager.emit_message = JpegSilent;
  // Returns 0 when set and 1 when JpegFailed jumps here. It has to come before the first library
  // call that can fail.
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, data, size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = grey ? 1 : 3;
  info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  // The defaults depend on the input colour space, so that is set first. The quality comes after
  // them, because they would overwrite it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  const size_t rowBytes = static_cast<size_t>(width) * (grey ? 1 : 3);
  // jpeg_write_scanlines advances next_scanline, so the loop needs no counter of its own.
  while (info.next_scanline < height) {
    const BYTE* row = pixels + info.next_scanline * rowBytes;
    JSAMPROW line = rgbRow;
    if (grey) {
      std::memcpy(rgbRow, row, rowBytes);
    } else {
      for (DWORD x = 0; x < width; ++x) {  // blue, green, red -> red, green, blue
        rgbRow[3 * x] = row[3 * x + 2];
        rgbRow[3 * x + 1] = row[3 * x + 1];
        rgbRow[3 * x + 2] = row[3 * x];
      }
    }
    jpeg_write_scanlines(&info, &line, 1);
  }
  // Writes out the rest and stores the final address and size through data and size.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

// Chooses among three inputs: grey 8-bit pictures go out with one component, coloured 8-bit ones
// are widened to 24 bits first, and 24-bit ones are passed as they are.
bool CxImage::EncodeJpeg(std::vector<BYTE>& out) const {
  CxImage wide;
  const CxImage* picture = this;
  const bool grey = IsGrayScale();
  std::vector<BYTE> greyPixels;
  if (bpp_ == 8 && grey) {
    greyPixels.resize(pixels_.size());
    // The indexes are not brightness values themselves: index 1 of a one-bit picture stands for
    // 255, so each is looked up.
    for (size_t i = 0; i < pixels_.size(); ++i) greyPixels[i] = palette_[pixels_[i]].rgbRed;
  } else if (bpp_ == 8) {
    wide = *this;
    wide.IncreaseBpp(24);
    picture = &wide;
  }
  // The row buffer belongs to this function because a jump out of the compressor would skip the
  // destructor of a vector made there.
  std::vector<BYTE> row(static_cast<size_t>(width_) * 3);
  unsigned char* data = nullptr;
  unsigned long size = 0;
  const bool ok = CompressJpeg(grey ? greyPixels.data() : picture->pixels_.data(), width_, height_, grey, jpegQuality_,
                               &data, &size, row.data());
  if (ok && data) out.assign(data, data + size);
  std::free(data);
  return ok && !out.empty();
}

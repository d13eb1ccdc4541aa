// Reading back the pictures the module writes: JPEG decoded with libjpeg to
// blue-green-red rows, the colour table of a GIF with giflib, the fields of a
// BMP header.
#pragma once

#include <gif_lib.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace mediafilters::tests {

struct DecodedPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // red, green, blue; rows top first
  const uint8_t* At(int x, int y) const { return rgb.data() + (static_cast<size_t>(y) * width + x) * 3; }
};

inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

namespace detail {
struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};
inline void OnJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
}  // namespace detail

// False for bytes libjpeg cannot decode.
inline bool DecodeJpeg(const std::vector<uint8_t>& bytes, DecodedPicture* out) {
  jpeg_decompress_struct info{};
  detail::JpegError error{};
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = detail::OnJpegError;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  out->width = static_cast<int>(info.output_width);
  out->height = static_cast<int>(info.output_height);
  out->rgb.assign(static_cast<size_t>(out->width) * out->height * 3, 0);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = out->rgb.data() + static_cast<size_t>(info.output_scanline) * out->width * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

// The number of entries of a GIF's colour table (its global one, or the
// first picture's); -1 when giflib cannot read it.
inline int GifColorCount(const std::vector<uint8_t>& bytes) {
  struct Read {
    const std::vector<uint8_t>* bytes;
    size_t pos = 0;
  } read{&bytes};
  auto reader = [](GifFileType* gif, GifByteType* to, int n) {
    auto* r = static_cast<Read*>(gif->UserData);
    const size_t k = std::min<size_t>(static_cast<size_t>(n), r->bytes->size() - r->pos);
    std::memcpy(to, r->bytes->data() + r->pos, k);
    r->pos += k;
    return static_cast<int>(k);
  };
  int error = 0;
  GifFileType* file = DGifOpen(&read, reader, &error);
  if (!file) return -1;
  int count = -1;
  if (DGifSlurp(file) == GIF_OK) {
    const ColorMapObject* map = file->SColorMap;
    if (!map && file->ImageCount > 0) map = file->SavedImages[0].ImageDesc.ColorMap;
    if (map) count = map->ColorCount;
  }
  DGifCloseFile(file, &error);
  return count;
}

// A little-endian field of a BMP header.
inline int32_t BmpField(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | bytes[at + i];
  return static_cast<int32_t>(v);
}

}  // namespace mediafilters::tests

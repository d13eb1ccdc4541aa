#include "platform/codecs/filters/FlcFormat.h"

#include <cstddef>

namespace codecs::flc {

namespace {

constexpr uint16_t kColour256 = 4;
constexpr uint16_t kByteRun = 15;

void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v));
  Put16(out, static_cast<uint16_t>(v >> 16));
}

void Patch32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// One row as byte runs: a run of two or more equal bytes is a repeat packet
// (positive count), anything else goes in literal packets (negative count);
// a packet holds at most 127 bytes. The row's leading packet-count byte is
// written as 0, as readers count pixels instead.
void EncodeRow(const uint8_t* row, int width, std::vector<uint8_t>& out) {
  out.push_back(0);
  int x = 0;
  while (x < width) {
    int run = 1;
    while (x + run < width && run < 127 && row[x + run] == row[x]) ++run;
    if (run >= 2) {
      out.push_back(static_cast<uint8_t>(run));
      out.push_back(row[x]);
      x += run;
      continue;
    }
    int literal = 1;
    while (x + literal < width && literal < 127 &&
           !(x + literal + 1 < width && row[x + literal] == row[x + literal + 1]))
      ++literal;
    out.push_back(static_cast<uint8_t>(-literal));
    out.insert(out.end(), row + x, row + x + literal);
    x += literal;
  }
}

}  // namespace

void PaletteColour(int index, uint8_t* red, uint8_t* green, uint8_t* blue) {
  *red = static_cast<uint8_t>(((index >> 5) & 7) * 255 / 7);
  *green = static_cast<uint8_t>(((index >> 2) & 7) * 255 / 7);
  *blue = static_cast<uint8_t>((index & 3) * 255 / 3);
}

std::vector<uint8_t> Header(uint32_t size, uint16_t frames, int width, int height, uint32_t speed,
                            uint32_t firstFrame, uint32_t secondFrame) {
  std::vector<uint8_t> out;
  out.reserve(kHeaderSize);
  Put32(out, size);
  Put16(out, kFlcMagic);
  Put16(out, frames);
  Put16(out, static_cast<uint16_t>(width));
  Put16(out, static_cast<uint16_t>(height));
  Put16(out, 8);  // bits per pixel
  Put16(out, 3);  // flags: written completely
  Put32(out, speed);
  out.resize(38, 0);  // reserved, creation and update stamps
  Put16(out, 1);      // pixel aspect 1:1
  Put16(out, 1);
  out.resize(80, 0);
  Put32(out, firstFrame);
  Put32(out, secondFrame);
  out.resize(kHeaderSize, 0);
  return out;
}

std::vector<uint8_t> Frame(const uint8_t* indices, int width, int height, int stride, bool withPalette) {
  std::vector<uint8_t> out;
  Put32(out, 0);  // the chunk's size, patched below
  Put16(out, kFrameMagic);
  Put16(out, withPalette ? 2 : 1);
  out.resize(16, 0);  // delay, reserved, no size override
  if (withPalette) {
    const size_t start = out.size();
    Put32(out, 0);
    Put16(out, kColour256);
    Put16(out, 1);  // one packet
    out.push_back(0);  // skip no entry
    out.push_back(0);  // 0: all 256 entries
    for (int i = 0; i < 256; ++i) {
      uint8_t r, g, b;
      PaletteColour(i, &r, &g, &b);
      out.push_back(r);
      out.push_back(g);
      out.push_back(b);
    }
    if ((out.size() - start) & 1) out.push_back(0);  // chunks keep an even size
    Patch32(out, start, static_cast<uint32_t>(out.size() - start));
  }
  const size_t start = out.size();
  Put32(out, 0);
  Put16(out, kByteRun);
  for (int y = 0; y < height; ++y)
    EncodeRow(indices + static_cast<size_t>(y) * static_cast<size_t>(stride), width, out);
  if ((out.size() - start) & 1) out.push_back(0);
  Patch32(out, start, static_cast<uint32_t>(out.size() - start));
  Patch32(out, 0, static_cast<uint32_t>(out.size()));
  return out;
}

}  // namespace codecs::flc

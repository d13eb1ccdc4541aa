/*
 * Replaces one field of an interlaced frame, writing into the caller's buffer. SetVideoFrame
 * describes the frame, and Process then picks the packed or the planar entry by colour format;
 * both end in ProcessLines, which walks the lines in pairs in picture order. For planar formats
 * only the Y lines are rewritten.
 */
#include "corekit/video/FieldRemover.h"

#include <cstdlib>
#include <cstring>

CFieldRemover::CFieldRemover(bool interpolate) : mInterpolate(interpolate) {}

CFieldRemover::~CFieldRemover() = default;

void CFieldRemover::SetVideoFrame(uint8_t* frame, EColorFormat color, int width, int height, bool keepSecondField) {
  const uint16_t w = static_cast<uint16_t>(width);
  const uint16_t h = static_cast<uint16_t>(std::abs(height));
  SetInputImageWidth(static_cast<int16_t>(w));
  SetOriginalWidth(w);
  SetInputWidth(w);
  SetInputX(0);
  SetInputImageHeight(static_cast<int16_t>(h));
  SetOriginalHeight(h);
  SetInputHeight(h);
  SetInputY(0);
  // Only the sign of the height says that the frame is flipped; the sizes above use its absolute
  // value.
  SetFlip(height < 0);
  SetInputColor(color);
  SetInputData(frame);
  mKeepSecondField = keepSecondField;
}

void CFieldRemover::Process() {
  switch (mInputColor) {
    case kColorRgb555:
    case kColorRgb565:
    case kColorRgb24:
    case kColorRgba:
    case kColorAbgr:
    case kColorArgb32:
    case kColorRgb32:
    case kColorAyuv:
    case kColorUyvy:
    case kColorYuy2:
    case kColorYvyu:
      ProcessSimple();
      break;
    case kColorIyuv:
    case kColorYv12:
    case kColorI420:
      ProcessPlanar();
      break;
    default:
      break;
  }
}

void CFieldRemover::ProcessSimple() { ProcessLines(GetInputRgbDataStart(), GetInputLineSize(), mInputHeight); }

void CFieldRemover::ProcessPlanar() { ProcessLines(GetInputYDataStart(), GetInputYLineSize(), mInputHeight); }

void CFieldRemover::FlipMap(CResizeMap& lineMap) const {
  // Negates the gap, so a second call would undo the first.
  if (mFlip) lineMap.SetGap(static_cast<int16_t>(-lineMap.GetGap()));
}

uint8_t* CFieldRemover::CalculateDataStart(uint8_t* data, const CResizeMap& lineMap) const {
  if (!mFlip || lineMap.GetInputLength() == 0) return data;
  // Moves to the last stored line. It uses the absolute gap, so it works before or after FlipMap.
  return data + static_cast<intptr_t>(lineMap.GetInputLength() - 1) * lineMap.GetAbsoluteGap();
}

void CFieldRemover::ProcessLines(uint8_t* start, int16_t lineSize, uint16_t lineCount) {
  if (!start || lineSize <= 0 || lineCount < 2) return;
  CResizeMap lines;
  lines.SetInputLength(lineCount);
  lines.SetOutputLength(lineCount);
  lines.SetGap(lineSize);
  uint8_t* const first = CalculateDataStart(start, lines);
  FlipMap(lines);
  const intptr_t step = lines.GetGap();
  const size_t length = static_cast<size_t>(lineSize);
  auto line = [&](uint32_t n) { return first + step * static_cast<intptr_t>(n); };

  // With an odd line count the last line has no partner and stays as it is.
  for (uint32_t i = 0; i + 1 < lineCount; i += 2) {
    uint8_t* a = line(i);
    uint8_t* b = line(i + 1);
    if (mInterpolate) {
      if (i + 2 < lineCount) {
        const uint8_t* c = line(i + 2);
        // Halving before adding keeps the sum within a byte, at most 127 + 127 = 254, but drops
        // the low bits: 3 and 5 give 1 + 2 = 3. Line c is still original, since this mode writes
        // odd lines only.
        for (size_t k = 0; k < length; ++k) b[k] = static_cast<uint8_t>((a[k] >> 1) + (c[k] >> 1));
      } else {
        // The last pair of an even count has no line below to average with.
        std::memcpy(b, a, length);
      }
    } else if (mKeepSecondField) {
      std::memcpy(a, b, length);
    } else {
      std::memcpy(b, a, length);
    }
  }
}

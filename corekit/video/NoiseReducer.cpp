#include "corekit/video/NoiseReducer.h"

#include "corekit/video/VideoEffect.h"

void CNoiceReducer::Process() {
  ProcessY();
  ProcessU();
  ProcessV();
}

void CNoiceReducer::ProcessData(uint8_t& value, uint8_t left, uint8_t right, uint8_t up, uint8_t down) {
  const int v = value;
  const bool above = v - left > kSpike && v - right > kSpike && v - up > kSpike && v - down > kSpike;
  const bool below = left - v > kSpike && right - v > kSpike && up - v > kSpike && down - v > kSpike;
  if (above || below) value = static_cast<uint8_t>((left + right + up + down) >> 2);
}

void CNoiceReducer::ProcessY() {
  // Only frames with luma bytes, and crops that lie inside the frame.
  if (mInputData == nullptr || !CGreyScaleVideoEffect::IsLumaLayout(mInputColor)) return;
  if (mInputWidth < 3 || mInputHeight < 3 || mInputX + mInputWidth > mOriginalWidth ||
      mInputY + mInputHeight > mOriginalHeight)
    return;
  const int64_t line = GetInputYLineSize();
  const int64_t step = GetInputYBytePerPixel();
  const int64_t offset = CGreyScaleVideoEffect::LumaOffsetOf(mInputColor);
  // The last luma byte of a line must lie inside it (a stride below the width).
  if (line <= 0 || (static_cast<int64_t>(mInputX) + mInputWidth - 1) * step + offset >= line) return;
  uint8_t* start = GetInputYDataStart() + offset;
  for (int64_t y = 1; y + 1 < mInputHeight; ++y) {
    uint8_t* p = start + y * line + step;
    for (int64_t x = 1; x + 1 < mInputWidth; ++x, p += step) ProcessData(p[0], p[-step], p[step], p[-line], p[line]);
  }
}

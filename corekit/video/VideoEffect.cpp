/*
 * Prepares a video effect once and then rewrites the luma bytes of a frame in place, or tunes a
 * scaler before conversion. Apply runs InitializeSelf on first use or after ResetFlags, then
 * ApplySelf. The sculpture effect builds its decision table in the first step and looks up each
 * pixel with its right neighbour in the second.
 */
#include "corekit/video/VideoEffect.h"

#include "corekit/video/VideoScaler.h"

void CVideoEffect::Apply() {
  Initialize();
  ApplySelf();
}

void CVideoEffect::Initialize() {
  if (mInitialized) return;
  InitializeSelf();
  mInitialized = true;
}

bool CGreyScaleVideoEffect::IsLumaLayout(EColorFormat color) {
  switch (color) {
    case kColorAyuv:
    case kColorUyvy:
    case kColorYuy2:
    case kColorYvyu:
    case kColorIyuv:
    case kColorYv12:
    case kColorYvu9:
    case kColorI420:
    case kColorLuma:
      return true;
    default:
      return false;
  }
}

void CGreyScaleVideoEffect::InitializeSelf() {
  if (HasLumaLayout()) mLumaOffset = LumaOffsetOf(mInputColor);  // other layouts keep the offset
  mLumaStep = GetInputYBytePerPixel();
  mLumaLineSize = GetInputYLineSize();
}
void CSculptureVideoEffect::InitializeSelf() {
  CGreyScaleVideoEffect::InitializeSelf();
  const int s = mSensitivity;
  for (int i = 0; i < 256; ++i) {
    for (int j = 0; j < 256; ++j) {
      uint8_t d = mHigh;
      // With value 100 and sensitivity 16, neighbours below 84 give mLow, 84 to 115 give mMiddle
      // and 116 upwards give mHigh.
      if (j < i - s)
        d = mLow;
      else if (j < i + s)
        d = mMiddle;
      mTable[i][j] = d;
    }
  }
}

void CSculptureVideoEffect::ApplySelf() {
  // Only layouts whose luma lines hold the whole width: an RGB frame has no
  // luma bytes, and the packed steps would run past its lines.
  if (mInputData == nullptr || !HasLumaLayout() || mOriginalWidth < 2) return;
  const size_t step = mLumaStep;
  const size_t width = mOriginalWidth;
  if (mLumaLineSize <= 0 || (width - 1) * step + mLumaOffset >= static_cast<size_t>(mLumaLineSize)) return;
  for (size_t n = 0; n < mOriginalHeight; ++n) {
    uint8_t* p = mInputData + mLumaOffset + n * static_cast<size_t>(mLumaLineSize);
    // Going left to right, p[step] is still the unmodified neighbour; the last pixel of a line has
    // none and keeps its value.
    for (size_t k = 0; k + 1 < width; ++k, p += step) p[0] = mTable[p[0]][p[step]];
  }
}

CSketchVideoEffect::CSketchVideoEffect() {
  mHigh = 16;
  mMiddle = 239;
  mSensitivity = 12;
}

void CSepiaVideoEffect::SetupVideoScaler(CVideoScaler* scaler) {
  if (scaler == nullptr) return;
  scaler->SetGreyU(kSepiaU);
  scaler->SetGreyV(kSepiaV);
}

/*
 * Computes where the pixels, planes and mask of a cropped source frame begin and how far apart its
 * samples and lines lie. The setters store the geometry and call ResetFlags on a change, so that
 * derived classes drop what they built from it. The getters derive strides and start addresses
 * from those fields at each call. Original width and height must be set before the crop and the
 * mask, because changing either of them resets the crop on that axis and discards the mask.
 */
#include "corekit/video/VideoProcessor.h"

#include <cstring>

#include "corekit/video/ColorSpace.h"

CVideoProcessor::CVideoProcessor(const CVideoProcessor& other)
    : mGreyU(other.mGreyU),
      mGreyV(other.mGreyV),
      mOriginalWidth(other.mOriginalWidth),
      mOriginalHeight(other.mOriginalHeight),
      mInputX(other.mInputX),
      mInputY(other.mInputY),
      mInputWidth(other.mInputWidth),
      mInputHeight(other.mInputHeight),
      mInputImageWidth(other.mInputImageWidth),
      mInputImageHeight(other.mInputImageHeight),
      mInputColor(other.mInputColor),
      mInputData(other.mInputData),
      mFlip(other.mFlip),
      mInputTopDown(other.mInputTopDown),
      mColor(other.mColor) {
  // SetMask sizes its copy from mOriginalWidth and mOriginalHeight, so it runs after the
  // initialisers have set both.
  SetMask(other.mMask.get());
}

CVideoProcessor& CVideoProcessor::operator=(const CVideoProcessor& other) {
  if (this != &other) {
    mMask.reset();
    mGreyU = other.mGreyU;
    mGreyV = other.mGreyV;
    mOriginalWidth = other.mOriginalWidth;
    mOriginalHeight = other.mOriginalHeight;
    mInputX = other.mInputX;
    mInputY = other.mInputY;
    mInputWidth = other.mInputWidth;
    mInputHeight = other.mInputHeight;
    mInputImageWidth = other.mInputImageWidth;
    mInputImageHeight = other.mInputImageHeight;
    mInputColor = other.mInputColor;
    mInputData = other.mInputData;
    mFlip = other.mFlip;
    mInputTopDown = other.mInputTopDown;
    mColor = other.mColor;
    // Comes after the size fields are assigned, since the copy is measured by the new dimensions
    // and not the old ones.
    SetMask(other.mMask.get());
  }
  return *this;
}

CVideoProcessor::~CVideoProcessor() = default;

void CVideoProcessor::SetOriginalWidth(uint16_t width) {
  if (width == mOriginalWidth) return;
  mOriginalWidth = width;
  // The crop falls back to the full width, as the old one may reach outside the new frame; the
  // mask goes because its line length was the old width.
  mInputX = 0;
  mInputWidth = width;
  ResetMask();
  ResetFlags();
}

void CVideoProcessor::SetOriginalHeight(uint16_t height) {
  if (height == mOriginalHeight) return;
  mOriginalHeight = height;
  mInputY = 0;
  mInputHeight = height;
  ResetMask();
  ResetFlags();
}

namespace {
// Returns true when the value changed, which is the setters' cue to call ResetFlags.
template <class T>
bool Store(T& field, T value) {
  if (field == value) return false;
  field = value;
  return true;
}
}  // namespace

void CVideoProcessor::SetInputX(uint16_t x) {
  if (Store(mInputX, x)) ResetFlags();
}

void CVideoProcessor::SetInputY(uint16_t y) {
  if (Store(mInputY, y)) ResetFlags();
}

void CVideoProcessor::SetInputWidth(uint16_t width) {
  if (Store(mInputWidth, width)) ResetFlags();
}

void CVideoProcessor::SetInputHeight(uint16_t height) {
  if (Store(mInputHeight, height)) ResetFlags();
}

void CVideoProcessor::SetInputImageWidth(int16_t width) {
  if (Store(mInputImageWidth, width)) ResetFlags();
}

void CVideoProcessor::SetInputImageHeight(int16_t height) {
  if (Store(mInputImageHeight, height)) ResetFlags();
}

void CVideoProcessor::SetInputColor(EColorFormat color) {
  if (Store(mInputColor, color)) ResetFlags();
}

void CVideoProcessor::SetFlip(bool flip) {
  if (Store(mFlip, flip)) ResetFlags();
}

void CVideoProcessor::SetInputTopDown(bool topDown) {
  if (Store(mInputTopDown, topDown)) ResetFlags();
}

void CVideoProcessor::SetMask(const uint8_t* mask) {
  // The old mask is released before the copy, so the argument must not point into it.
  mMask.reset();
  if (!mask) return;
  const size_t n = static_cast<size_t>(mOriginalWidth) * mOriginalHeight;
  // An empty frame still gets one byte, so HasMask reports true after a non-null mask was set.
  mMask.reset(new uint8_t[n ? n : 1]());
  std::memcpy(mMask.get(), mask, n);
}

uint16_t CVideoProcessor::GetInputStrideWidth() const {
  return mInputImageWidth ? static_cast<uint16_t>(mInputImageWidth) : mOriginalWidth;
}

uint8_t CVideoProcessor::GetInputBytePerPixel() const {
  switch (mInputColor) {
    case kColorRgb8:
      return 1;
    case kColorRgb555:
    case kColorRgb565:
      return 2;
    case kColorRgb24:
      return 3;
    default:
      return 4;
  }
}

int16_t CVideoProcessor::GetInputLineSize() const {
  return UColorSpace::GetLineSize(mInputColor, GetInputStrideWidth());
}

int16_t CVideoProcessor::GetInputProcessingAreaLineSize() const {
  return UColorSpace::GetLineSize(mInputColor, mInputWidth);
}

uint8_t* CVideoProcessor::GetInputRgbDataStart() const {
  if (!mInputData) return nullptr;
  const int32_t line = mInputTopDown ? mInputY : mOriginalHeight - mInputY - mInputHeight;
  return mInputData + static_cast<intptr_t>(GetInputLineSize()) * line +
         static_cast<intptr_t>(GetInputBytePerPixel()) * mInputX;
}

const uint8_t* CVideoProcessor::GetMaskDataStart() const {
  if (!mMask) return nullptr;
  return mMask.get() + static_cast<size_t>(mOriginalWidth) * mInputY + mInputX;
}

namespace {
bool IsPacked422(EColorFormat c) { return c == kColorUyvy || c == kColorYuy2 || c == kColorYvyu; }
bool IsPlanar420(EColorFormat c) { return c == kColorIyuv || c == kColorYv12 || c == kColorI420; }
// A range test, so the planar codes must stay contiguous in the enum, with no other format between
// them.
bool IsPlanar(EColorFormat c) { return c >= kColorIyuv && c <= kColorI420; }
}  // namespace

uint16_t CVideoProcessor::GetInputUWidth() const {
  // Halving rounds down: a crop 321 pixels wide has 160 chroma samples.
  if (IsPacked422(mInputColor) || IsPlanar420(mInputColor)) return static_cast<uint16_t>(mInputWidth >> 1);
  if (mInputColor == kColorYvu9) return static_cast<uint16_t>(mInputWidth >> 2);
  return mInputWidth;
}

uint16_t CVideoProcessor::GetInputUHeight() const {
  if (IsPlanar420(mInputColor)) return static_cast<uint16_t>(mInputHeight >> 1);
  if (mInputColor == kColorYvu9) return static_cast<uint16_t>(mInputHeight >> 2);
  return mInputHeight;
}

uint8_t CVideoProcessor::GetInputYBytePerPixel() const {
  if (IsPacked422(mInputColor)) return 2;
  if (IsPlanar(mInputColor) || mInputColor == kColorLuma) return 1;
  return 4;
}

uint8_t CVideoProcessor::GetInputUBytePerPixel() const {
  if (IsPlanar(mInputColor)) return 1;
  // A step of 0, with the line size of 0 below, makes a chroma reader stay on the one grey byte
  // that GetInputChromaDataStart returns for luma-only frames.
  if (mInputColor == kColorLuma) return 0;
  return 4;
}

int16_t CVideoProcessor::GetInputYLineSize() const {
  const int32_t s = GetInputStrideWidth();
  if (mInputColor == kColorAyuv) return static_cast<int16_t>(4 * s);
  if (IsPlanar(mInputColor) || mInputColor == kColorLuma) return static_cast<int16_t>(s);
  return static_cast<int16_t>(2 * s);
}

int16_t CVideoProcessor::GetInputULineSize() const {
  const int32_t s = GetInputStrideWidth();
  if (mInputColor == kColorAyuv) return static_cast<int16_t>(4 * s);
  if (IsPlanar420(mInputColor)) return static_cast<int16_t>(s >> 1);
  if (mInputColor == kColorYvu9) return static_cast<int16_t>(s >> 2);
  if (mInputColor == kColorLuma) return 0;
  return static_cast<int16_t>(2 * s);
}

uint8_t* CVideoProcessor::GetInputYDataStart() const {
  if (!mInputData) return nullptr;
  const intptr_t ly = GetInputYLineSize();
  if (IsPlanar(mInputColor) || mInputColor == kColorLuma) return mInputData + ly * mInputY + mInputX;
  return mInputData + ly * mInputY + static_cast<intptr_t>(GetInputYBytePerPixel()) * mInputX;
}

namespace {
// Byte offsets of the chroma planes of a planar frame: they follow a luma
// plane of original width x original height bytes, whatever the stride.
struct SPlaneOffsets {
  intptr_t u;
  intptr_t v;
};

// For 320 x 240 the luma plane takes 76800 bytes. YV12 then has V at 76800 and U at 96000, YVU9
// has V at 76800 and U at 81600, and the other planar codes have U first.
SPlaneOffsets PlanarOffsets(EColorFormat c, uint16_t w, uint16_t h) {
  const intptr_t wh = static_cast<intptr_t>(w) * h;
  switch (c) {
    case kColorYv12:
      return {(5 * wh) >> 2, wh};
    case kColorYvu9:
      return {(17 * wh) >> 4, wh};
    default:
      return {wh, (5 * wh) >> 2};
  }
}
}  // namespace

uint8_t* CVideoProcessor::GetInputChromaDataStart(bool v) const {
  // Luma-only frames have no chroma, so the address of the grey member is returned, even when no
  // input data is set. The pointer lives as long as this object and is meant for reading.
  if (mInputColor == kColorLuma) return const_cast<uint8_t*>(v ? &mGreyV : &mGreyU);
  if (!mInputData) return nullptr;
  // The U and V planes share their geometry.
  const intptr_t line = GetInputULineSize();
  if (IsPlanar(mInputColor)) {
    const int shift = mInputColor == kColorYvu9 ? 2 : 1;
    const SPlaneOffsets o = PlanarOffsets(mInputColor, mOriginalWidth, mOriginalHeight);
    return mInputData + (v ? o.v : o.u) + line * (mInputY >> shift) + (mInputX >> shift);
  }
  const intptr_t bytes = GetInputUBytePerPixel();
  // Gives the start of the four-byte pair that holds the column, the same for U and V: mInputX 5
  // leads to byte 8. The channel's offset inside the pair still has to be added.
  if (IsPacked422(mInputColor)) return mInputData + line * mInputY + bytes * (mInputX >> 1);
  return mInputData + line * mInputY + bytes * mInputX;
}

uint8_t* CVideoProcessor::GetInputUDataStart() const { return GetInputChromaDataStart(false); }

uint8_t* CVideoProcessor::GetInputVDataStart() const { return GetInputChromaDataStart(true); }

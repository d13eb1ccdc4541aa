/*
 * Converts a loaded bitmap into the frames' colour format and draws it through a mask onto each
 * frame. Overlay checks the frame, has CreateWaterMark build the image on first use, then sets the
 * output geometry afresh and converts the image into the frame. The built image is kept in mImage
 * and reused until ResetWaterMark drops it.
 */
#include "winkit/WaterMark.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "corekit/video/ColorSpace.h"

bool CWaterMark::LoadWaterMark(const char* path) {
  mLoaded = mLoader.Load(path);
  return mLoaded;
}

bool CWaterMark::LoadWaterMark(const char* module, uint16_t id) {
  mLoaded = mLoader.Load(module, id);
  return mLoaded;
}

void CWaterMark::SetOutputColor(EColorFormat colour) {
  // Setting the same colour again keeps the image; a real change drops it, because its pixels are
  // in the old format.
  if (colour == mOutputColor) return;
  mOutputColor = colour;
  ResetWaterMark();
}

void CWaterMark::ResetWaterMark() { mImage.reset(); }

uint16_t CWaterMark::Place(uint16_t outer, uint16_t inner, double position) {
  // Also keeps the subtraction below from going negative. The added 0.5 rounds to the nearest
  // pixel: 101 and 50 at position 0.5 give 25.5, hence 26.
  if (inner >= outer) return 0;
  return static_cast<uint16_t>(static_cast<double>(outer - inner) * position + 0.5);
}

bool CWaterMark::ValidateWaterMark() {
  return mWaterMarkWidth != 0 && mWaterMarkHeight != 0 && mWaterMarkWidth < mOutputWidth &&
         mWaterMarkHeight < mOutputHeight;
}

bool CWaterMark::CreateWaterMark() {
  if (mImage) return true;
  if (!mLoaded) return false;
  // The loader's height is negative for a picture stored top row first, so sizes use absolute
  // values and topDown keeps the sign.
  mWaterMarkWidth = static_cast<uint16_t>(std::abs(mLoader.GetWidth()));
  mWaterMarkHeight = static_cast<uint16_t>(std::abs(mLoader.GetHeight()));
  if (!ValidateWaterMark()) return false;
  // Without the picture's pixels there is nothing to draw: no image, rather
  // than one of whatever the memory held.
  const std::unique_ptr<unsigned char[]> pixels = mLoader.GetData();
  if (!pixels) return false;
  const uint32_t size = UColorSpace::GetImageSize(mOutputColor, mWaterMarkWidth, mWaterMarkHeight);
  if (size == 0) return false;
  std::unique_ptr<unsigned char[]> image(new (std::nothrow) unsigned char[size]());
  if (!image) return false;
  const bool topDown = mLoader.GetHeight() < 0;
  const EColorFormat colour = mLoader.GetColor();
  mMask.ProcessMask(pixels.get(), colour, mWaterMarkWidth, mWaterMarkHeight, topDown);
  mImageConverter.SetInputFormat(colour, mWaterMarkWidth, mWaterMarkHeight);
  mImageConverter.SetOutputFormat(mOutputColor, mWaterMarkWidth, mWaterMarkHeight);
  mImageConverter.SetInputTopDown(topDown);
  mImageConverter.SetOutputTopDown(true);
  if (!mImageConverter.Convert(pixels.get(), image.get(), 0)) return false;
  mOverlayConverter.SetInputFormat(mOutputColor, mWaterMarkWidth, mWaterMarkHeight);
  mOverlayConverter.SetInputTopDown(true);
  mOverlayConverter.SetMask(mMask.GetMask());
  if (!mMask.IsValid()) std::memset(image.get(), 0, size);
  // Set only once every step has succeeded; after a failure mImage stays empty and the next
  // Overlay tries again.
  mImage = std::move(image);
  return true;
}

void CWaterMark::Overlay(unsigned char* frame, int32_t length) {
  if (frame == nullptr || mOutputWidth < 40 || mOutputHeight < 32) return;
  // Worked out in 64 bits, since line size times height can exceed 32 bits for large frames.
  const int64_t needed =
      static_cast<int64_t>(UColorSpace::GetLineSize(mOutputColor, mOutputWidth)) * static_cast<int64_t>(mOutputHeight);
  if (length < needed || !CreateWaterMark()) return;
  mOverlayConverter.SetOutputFormat(mOutputColor, mOutputWidth, mOutputHeight);
  mOverlayConverter.SetOutputImageWidth(mOutputImageWidth != 0 ? mOutputImageWidth : mOutputWidth);
  mOverlayConverter.SetOutputImageHeight(mOutputImageHeight != 0 ? mOutputImageHeight : mOutputHeight);
  // The position depends on the watermark's size, which CreateWaterMark sets, so it is computed
  // after that call.
  mOverlayConverter.SetOutputX(CalculateX());
  mOverlayConverter.SetOutputWidth(mWaterMarkWidth);
  mOverlayConverter.SetOutputY(CalculateY());
  mOverlayConverter.SetOutputHeight(mWaterMarkHeight);
  mOverlayConverter.SetOutputTopDown(mOutputTopDown);
  mOverlayConverter.Convert(mImage.get(), frame, 0);
}

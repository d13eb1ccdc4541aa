/*
 * Works out which part of the source picture goes to which part of the target, then leaves the
 * conversion to the base class. The scaling mode and the two aspect ratios choose between three
 * rules, each of which fills in the base class's input and output rectangles. Changing one of
 * those settings calls Reset, and Initialize computes the rectangles again.
 */
#include "corekit/video/AutoVideoConverter.h"

#include "corekit/video/AspectRatioConverter.h"

CAutoVideoConverter& CAutoVideoConverter::operator=(const CAutoVideoConverter& other) {
  if (this != &other) {
    CVideoConverter::operator=(other);
    mVideoScaling = other.mVideoScaling;
    mInputAspectRatio = other.mInputAspectRatio;
    mOutputAspectRatio = other.mOutputAspectRatio;
  }
  return *this;
}

// Setting the present value again does nothing, so callers may repeat it without causing a Reset.
void CAutoVideoConverter::SetVideoScaling(TVideoScaling scaling) {
  if (mVideoScaling != scaling) {
    mVideoScaling = scaling;
    Reset();
  }
}

void CAutoVideoConverter::SetInputAspectRatio(double ratio) {
  if (mInputAspectRatio != ratio) {
    mInputAspectRatio = ratio;
    Reset();
  }
}

void CAutoVideoConverter::SetOutputAspectRatio(double ratio) {
  if (mOutputAspectRatio != ratio) {
    mOutputAspectRatio = ratio;
    Reset();
  }
}

// The rectangles must be in place before the base class initializes. ScaleToOutput is virtual, so
// a derived class can substitute its own rule here.
void CAutoVideoConverter::Initialize() {
  ScaleToOutput();
  CVideoConverter::Initialize();
}

void CAutoVideoConverter::ScaleToOutput() {
  // Equal ratios need neither crop nor border, whatever the mode. The comparison is exact, so
  // ratios that differ only by rounding still take the mode's own path.
  if (mVideoScaling == kVideoScalingStretch || mInputAspectRatio == mOutputAspectRatio)
    ScaleToOutputScaleToFit();
  else if (mVideoScaling == kVideoScalingPanScan)
    ScaleToOutputPanScan();
  else
    ScaleToOutputLetterBox();
}

// Writes all eight values, as the other two rules do, so no crop or placement survives from an
// earlier mode.
void CAutoVideoConverter::ScaleToOutputScaleToFit() {
  mInputX = 0;
  mInputY = 0;
  mInputWidth = mOriginalWidth;
  mInputHeight = mOriginalHeight;
  mOutputX = 0;
  mOutputY = 0;
  mOutputWidth = mTargetWidth;
  mOutputHeight = mTargetHeight;
}

namespace {

CAspectRatioConverter MakeFit(double inRatio, uint16_t w, uint16_t h, double outRatio, uint16_t tw, uint16_t th,
                              EImageRotation rotation) {
  CAspectRatioConverter c;
  c.SetOriginalRect(inRatio, w, h);
  c.SetTargetRect(outRatio, tw, th);
  // Only the two quarter turns set the flag; other rotations leave it off.
  c.SetRotate(rotation == kImageRotationLeft || rotation == kImageRotationRight);
  return c;
}

}  // namespace

void CAutoVideoConverter::ScaleToOutputPanScan() {
  mOutputX = 0;
  mOutputY = 0;
  mOutputWidth = mTargetWidth;
  mOutputHeight = mTargetHeight;
  const CAspectRatioConverter c = MakeFit(mInputAspectRatio, mOriginalWidth, mOriginalHeight, mOutputAspectRatio,
                                          mTargetWidth, mTargetHeight, mImageRotation);
  // The target stays full and only the source rectangle shrinks to the crop.
  CArea crop;
  c.GetPanScanInputRect(crop);
  mInputX = crop.GetLeft();
  mInputY = crop.GetTop();
  mInputWidth = crop.GetWidth();
  mInputHeight = crop.GetHeight();
}

void CAutoVideoConverter::ScaleToOutputLetterBox() {
  mInputX = 0;
  mInputY = 0;
  mInputWidth = mOriginalWidth;
  mInputHeight = mOriginalHeight;
  const CAspectRatioConverter c = MakeFit(mInputAspectRatio, mOriginalWidth, mOriginalHeight, mOutputAspectRatio,
                                          mTargetWidth, mTargetHeight, mImageRotation);
  // The reverse of pan and scan: the source stays whole and the target rectangle is narrowed.
  CArea place;
  c.GetLetterBoxOutputRect(place);
  mOutputX = place.GetLeft();
  mOutputY = place.GetTop();
  mOutputWidth = place.GetWidth();
  mOutputHeight = place.GetHeight();
}

/*
 * Works out crop and placement rectangles from display aspect ratios, with the pixel sizes used
 * only to scale the result, so pixels need not be square. Both rectangles are set first; a query
 * then checks them through IsUsable and returns false, leaving its output areas untouched, if they
 * give no geometry. Shares of a frame become pixels through RoundClamped, which keeps them inside
 * that frame.
 */
#include "corekit/video/AspectRatioConverter.h"

#include <cmath>

namespace {

// The integer part of x + 0.5, kept inside 0 ... limit.
uint16_t RoundClamped(double x, uint16_t limit) {
  const double r = std::trunc(x + 0.5);
  if (!(r > 0.0)) return 0;  // also NaN
  // The limit is applied before the cast, because converting a double beyond the range of uint16_t
  // is undefined.
  if (r >= limit) return limit;
  return static_cast<uint16_t>(r);
}

bool IsRatio(double r) { return std::isfinite(r) && r > 0.0; }

}  // namespace

void CAspectRatioConverter::SetOriginalRect(double aspectRatio, uint16_t width, uint16_t height) {
  mOriginalAspectRatio = aspectRatio;
  mOriginalWidth = width;
  mOriginalHeight = height;
}

void CAspectRatioConverter::SetTargetRect(double aspectRatio, uint16_t width, uint16_t height) {
  mTargetAspectRatio = aspectRatio;
  mTargetWidth = width;
  mTargetHeight = height;
}

bool CAspectRatioConverter::IsUsable() const {
  // Empty frames and ratios that are not positive numbers give no geometry.
  return mOriginalWidth != 0 && mTargetWidth != 0 && mOriginalHeight != 0 && mTargetHeight != 0 &&
         IsRatio(mOriginalAspectRatio) && IsRatio(mTargetAspectRatio);
}

// A quarter turn swaps the sides of the target, so 16:9 (1.78) is compared with the source as 9:16
// (0.5625).
double CAspectRatioConverter::TargetRatio() const { return mRotate ? 1.0 / mTargetAspectRatio : mTargetAspectRatio; }

bool CAspectRatioConverter::GetPanScanInputRect(CArea& area) const {
  if (!IsUsable()) return false;
  const double a = mOriginalAspectRatio;
  const double t = TargetRatio();
  area.SetLeft(0);
  area.SetTop(0);
  area.SetWidth(mOriginalWidth);
  area.SetHeight(mOriginalHeight);
  // A wider source loses columns. For 1920 x 1080 at 16:9 into 4:3, t / a is 0.75 and half is 960,
  // so left is 240 and the width 1440. Rounding one margin and subtracting it twice keeps the crop
  // centred.
  if (a > t) {
    const uint16_t half = static_cast<uint16_t>(mOriginalWidth >> 1);
    const uint16_t left = RoundClamped((1.0 - t / a) * half, half);
    area.SetLeft(left);
    area.SetWidth(static_cast<uint16_t>(mOriginalWidth - 2 * left));
  } else if (a < t) {
    const uint16_t half = static_cast<uint16_t>(mOriginalHeight >> 1);
    const uint16_t top = RoundClamped((1.0 - a / t) * half, half);
    area.SetTop(top);
    area.SetHeight(static_cast<uint16_t>(mOriginalHeight - 2 * top));
  }
  return true;
}

bool CAspectRatioConverter::GetLetterBoxOutputRect(CArea& area) const {
  if (!IsUsable()) return false;
  const double a = mOriginalAspectRatio;
  const double t = TargetRatio();
  const uint16_t tw = mTargetWidth;
  const uint16_t th = mTargetHeight;
  area.SetLeft(0);
  area.SetTop(0);
  area.SetWidth(tw);
  area.SetHeight(th);
  // Without rotation a wider source shortens the picture; turned, it narrows it.
  const bool shortens = (a > t) != mRotate;
  if (a == t) return true;
  // The larger ratio is divided by the smaller, so shrink is at least 1. A 16:9 source in a 640 x
  // 480 target of 4:3 gives 1.333, hence height 360 and top 60; with rotation it gives 2.37, hence
  // width 270 and left 185.
  const double shrink = a > t ? a / t : t / a;
  if (shortens) {
    const uint16_t h = RoundClamped(th / shrink, th);
    area.SetHeight(h);
    area.SetTop(static_cast<uint16_t>((th - h) >> 1));
  } else {
    const uint16_t w = RoundClamped(tw / shrink, tw);
    area.SetWidth(w);
    area.SetLeft(static_cast<uint16_t>((tw - w) >> 1));
  }
  return true;
}

namespace {

// One axis of the inclusive rectangle: f is the share of the source that the
// area needs, c the area's centre on this axis.
void FitAxis(double f, uint16_t source, uint16_t target, uint16_t c, uint16_t& inStart, uint16_t& inLength,
             uint16_t& outStart, uint16_t& outLength) {
  // The area needs more than the source has on this axis, so the whole source is used and the
  // output shrinks: f = 1.25 with a target of 480 gives length 384 from 48.
  if (f > 1.0) {
    inStart = 0;
    inLength = source;
    outLength = RoundClamped(target / f, target);
    outStart = static_cast<uint16_t>((target - outLength) >> 1);
    return;
  }
  outStart = 0;
  outLength = target;
  inLength = RoundClamped(source * f, source);
  const uint16_t half = static_cast<uint16_t>(inLength >> 1);
  // The window is centred on c and pushed back inside the source. With source 1920 and length 960,
  // c = 1700 starts at 960, c = 100 at 0 and c = 900 at 420. The sum is computed as int and cannot
  // wrap.
  if (c + half >= source)
    inStart = static_cast<uint16_t>(source - inLength);
  else if (c < half)
    inStart = 0;
  else
    inStart = static_cast<uint16_t>(c - half);
}

}  // namespace

bool CAspectRatioConverter::GetInclusiveIoRect(const CArea& area, CArea& inputRect, CArea& outputRect) const {
  if (!IsUsable() || area.GetWidth() == 0 || area.GetHeight() == 0) return false;
  double fx = static_cast<double>(area.GetWidth()) / mOriginalWidth;
  double fy = static_cast<double>(area.GetHeight()) / mOriginalHeight;
  // Only the share that is too small grows, so the area stays covered. An area of 960 x 270 in
  // 1920 x 1080 at 16:9 has shares 0.5 and 0.25; for a 4:3 target fy rises to 0.667, giving 960 x
  // 720.
  if ((fx / fy) * mOriginalAspectRatio > mTargetAspectRatio)
    fy = (mOriginalAspectRatio / mTargetAspectRatio) * fx;
  else
    fx = (mTargetAspectRatio / mOriginalAspectRatio) * fy;

  uint16_t inLeft = 0, inWidth = 0, outLeft = 0, outWidth = 0;
  FitAxis(fx, mOriginalWidth, mTargetWidth, area.GetXCenter(), inLeft, inWidth, outLeft, outWidth);
  uint16_t inTop = 0, inHeight = 0, outTop = 0, outHeight = 0;
  FitAxis(fy, mOriginalHeight, mTargetHeight, area.GetYCenter(), inTop, inHeight, outTop, outHeight);

  // Results are stored only after the last read of area, so inputRect or outputRect may be the
  // same object as area.
  inputRect.SetLeft(inLeft);
  inputRect.SetWidth(inWidth);
  inputRect.SetTop(inTop);
  inputRect.SetHeight(inHeight);
  outputRect.SetLeft(outLeft);
  outputRect.SetWidth(outWidth);
  outputRect.SetTop(outTop);
  outputRect.SetHeight(outHeight);
  return true;
}

/*
 * Turns frame settings into channel offsets, line sizes and resize maps, paints the black borders,
 * and leaves the pixel loops to derived classes. Scale is the entry for each frame: it rebuilds
 * the tables if a setting changed, blackens the borders if needed, then calls ScaleSelf when the
 * geometry is valid. Setters clear both mInitialized and mBlacked, while a new data pointer clears
 * just mBlacked, because the tables do not depend on the buffers. Flips, turns and line order are
 * handled by changing the signed gaps of the maps together with the start address.
 */
#include "corekit/video/VideoScaler.h"

#include <algorithm>
#include <cstring>

#include "corekit/video/ColorSpace.h"

namespace {

bool IsPacked422(int32_t c) { return c == kColorUyvy || c == kColorYuy2 || c == kColorYvyu; }

bool IsPlanar420(int32_t c) { return c == kColorIyuv || c == kColorYv12 || c == kColorI420; }

// The grey anaglyph codes written as 32-bit pixels (layouts 0 to 2).
bool IsGreyAnaglyph32(int32_t c) { return IsGreyAnaglyphColor(c) && GetAnaglyphLayout(c) < kAnaglyphLayoutRgb24; }

bool IsGreyAnaglyph24(int32_t c) { return IsGreyAnaglyphColor(c) && GetAnaglyphLayout(c) == kAnaglyphLayoutRgb24; }

// The anaglyph codes that write into a 24-bit image (as 103): 3 bytes a
// pixel, lines padded to 4 bytes like the image they write into.
bool IsAnaglyph24(int32_t c) {
  return (IsGreyAnaglyphColor(c) || IsColorAnaglyphColor(c)) && GetAnaglyphLayout(c) == kAnaglyphLayoutRgb24;
}

uint16_t Rgb24LineSize(uint32_t width) {
  return static_cast<uint16_t>(UColorSpace::GetLineSize(kColorRgb24, static_cast<uint16_t>(width)));
}

// Formats whose picture is addressed through GetOutputDataStart, where a
// bottom-up destination moves the picture's memory lines.
bool IsRgbAddressed(int32_t c) { return (c >= kColorRgb8 && c <= kColorRgb32) || IsColorAnaglyphColor(c); }

// The flags tell which triple was filled in. A code known to neither family leaves both false and
// all offsets at 0.
struct SOffsets {
  bool rgb = false;
  bool yuv = false;
  uint8_t r = 0, g = 0, b = 0;
  uint8_t y = 0, u = 0, v = 0;
};

// Gives each channel's byte position inside a pixel or pixel pair. RGB24 stores blue first, so red
// is at byte 2; planar formats get zeros because each channel has its own plane.
SOffsets ChannelOffsets(int32_t c, bool output) {
  SOffsets o;
  auto rgb = [&](uint8_t r, uint8_t g, uint8_t b) {
    o.rgb = true;
    o.r = r;
    o.g = g;
    o.b = b;
  };
  auto yuv = [&](uint8_t y, uint8_t u, uint8_t v) {
    o.yuv = true;
    o.y = y;
    o.u = u;
    o.v = v;
  };
  switch (c) {
    case kColorRgb24:
    case kColorArgb32:
    case kColorRgb32:
      rgb(2, 1, 0);
      return o;
    case kColorRgba:
      rgb(0, 1, 2);
      return o;
    case kColorAbgr:
      rgb(3, 2, 1);
      return o;
    case kColorAyuv:
      yuv(1, 2, 3);
      return o;
    case kColorUyvy:
      yuv(1, 0, 2);
      return o;
    case kColorYuy2:
      yuv(0, 1, 3);
      return o;
    case kColorYvyu:
      yuv(0, 3, 1);
      return o;
    case kColorIyuv:
    case kColorYv12:
    case kColorYvu9:
    case kColorI420:
    case kColorLuma:
      yuv(0, 0, 0);
      return o;
    default:
      break;
  }
  // The anaglyph codes below are resolved for destinations alone; as an input they keep zero
  // offsets.
  if (!output) return o;
  if (IsColorAnaglyphColor(c)) {
    if (GetAnaglyphLayout(c) == kAnaglyphLayoutAbgr)
      rgb(3, 2, 1);
    else
      rgb(2, 1, 0);
    return o;
  }
  if (IsGreyAnaglyphColor(c)) {
    static const uint8_t kLuma[4][4] = {
        {2, 1, 0, 0},  // layout 0 (as 107): red, green, blue, blue and green
        {2, 1, 0, 0},  // layout 1 (as 106)
        {3, 2, 1, 1},  // layout 2 (as 105)
        {2, 1, 0, 0},  // layout 3 (as 103)
    };
    // A grey anaglyph writes its luma into one colour byte of the pixel, chosen by layout and
    // unit: layout 2 with unit 0 gives byte 3.
    yuv(kLuma[GetAnaglyphLayout(c)][GetAnaglyphUnit(c)], 0, 0);
  }
  return o;
}

}  // namespace

CVideoScaler::CVideoScaler(const CVideoScaler& other) : CVideoProcessor(other) { CopyScalerSettings(other); }

CVideoScaler& CVideoScaler::operator=(const CVideoScaler& other) {
  if (this != &other) {
    CVideoProcessor::operator=(other);
    CopyScalerSettings(other);
  }
  return *this;
}

void CVideoScaler::CopyScalerSettings(const CVideoScaler& o) {
  mTargetWidth = o.mTargetWidth;
  mTargetHeight = o.mTargetHeight;
  mOutputX = o.mOutputX;
  mOutputY = o.mOutputY;
  mOutputWidth = o.mOutputWidth;
  mOutputHeight = o.mOutputHeight;
  mOutputImageWidth = o.mOutputImageWidth;
  mOutputImageHeight = o.mOutputImageHeight;
  mOutputTopDown = o.mOutputTopDown;
  mImageFlip = o.mImageFlip;
  mImageRotation = o.mImageRotation;
  mOutputColor = o.mOutputColor;
  mOutputData = o.mOutputData;
  mBlackBorder = o.mBlackBorder;
  mFieldVideo = o.mFieldVideo;
  // The copy takes over settings but no prepared state, so its first Scale rebuilds the maps and
  // paints the borders again.
  mInitialized = false;
  mBlacked = false;
  mGeometryValid = false;
  mMaskXMap.Reset();
  mMaskYMap.Reset();
}

CVideoScaler::~CVideoScaler() = default;

void CVideoScaler::SetInputData(uint8_t* data) {
  if (data != mInputData) {
    mInputData = data;
    mBlacked = false;
  }
}

void CVideoScaler::ResetFlags() {
  mInitialized = false;
  mBlacked = false;
}

void CVideoScaler::SetOutputData(uint8_t* data) {
  if (data != mOutputData) {
    mOutputData = data;
    mBlacked = false;
  }
}

void CVideoScaler::SetTargetWidth(uint16_t width) {
  if (width == mTargetWidth) return;
  mTargetWidth = width;
  // A new target width stretches the picture over the full line: going from 320 to 640 sets
  // mOutputX to 0 and mOutputWidth to 640. Callers that want a smaller picture must therefore set
  // its position and size after the target.
  mOutputX = 0;
  mOutputWidth = width;
  ResetFlags();
}

void CVideoScaler::SetTargetHeight(uint16_t height) {
  if (height == mTargetHeight) return;
  mTargetHeight = height;
  mOutputY = 0;
  mOutputHeight = height;
  ResetFlags();
}

void CVideoScaler::SetOutputX(uint16_t x) {
  // Adjusting before the comparison means that a different request ending at the same column does
  // not discard the prepared maps.
  x = AdjustOutputX(x);
  if (x != mOutputX) {
    mOutputX = x;
    ResetFlags();
  }
}

// Generates setters that call ResetFlags just on a real change, so repeating a setting for every
// frame does not force a rebuild.
#define LYRA_SCALER_SETTER(Name, Type, field) \
  void CVideoScaler::Name(Type value) {       \
    if (value != field) {                     \
      field = value;                          \
      ResetFlags();                           \
    }                                         \
  }

LYRA_SCALER_SETTER(SetOutputY, uint16_t, mOutputY)
LYRA_SCALER_SETTER(SetOutputWidth, uint16_t, mOutputWidth)
LYRA_SCALER_SETTER(SetOutputHeight, uint16_t, mOutputHeight)
LYRA_SCALER_SETTER(SetOutputImageWidth, int16_t, mOutputImageWidth)
LYRA_SCALER_SETTER(SetOutputImageHeight, uint16_t, mOutputImageHeight)
LYRA_SCALER_SETTER(SetImageFlip, EImageFlip, mImageFlip)
LYRA_SCALER_SETTER(SetImageRotation, EImageRotation, mImageRotation)

#undef LYRA_SCALER_SETTER

void CVideoScaler::SetOutputColor(EColorFormat color) {
  if (color == mOutputColor) return;
  mOutputColor = color;
  ResetFlags();
  // Runs after the new colour is stored, so an adjustment that depends on the colour sees the new
  // one.
  SetOutputX(AdjustOutputX(mOutputX));
}

void CVideoScaler::SetPalette(uint8_t, uint8_t, uint8_t, uint8_t) {}

// ---------------------------------------------------------------------------
// Per-frame protocol

void CVideoScaler::Scale() {
  if (!mInitialized) {
    Initialize();
    // Set even when CheckGeometry fails: the refusal then stands, without a rebuild for each
    // frame, until a setting changes.
    mInitialized = true;
  }
  if (!mBlacked) {
    // Borders are painted before the picture, so border chroma that shares a sample with the
    // picture's edge can still be overwritten by the picture. They are painted once per pair of
    // buffers, so a caller that erases them while reusing the same pointers does not get them
    // back.
    Black();
    mBlacked = true;
  }
  // Borders are drawn even if the geometry was refused; this test keeps the pixel loops from
  // running on missing buffers or on a rectangle that does not fit.
  if (mGeometryValid && mInputData && mOutputData) ScaleSelf();
}

// The order matters: the sizes are cached before the maps are set up, TransformMaps changes gaps
// that must already be in place, and CheckGeometry comes last because it reads the cached line
// sizes.
void CVideoScaler::Initialize() {
  InitializeInputOffset();
  InitializeOutputOffset();
  InitializeTempData();
  InitializeMask();
  InitializeXMaps();
  InitializeYMaps();
  TransformMaps();
  mGeometryValid = CheckGeometry();
}

void CVideoScaler::InitializeInputOffset() {
  const SOffsets o = ChannelOffsets(mInputColor, false);
  mInputRedOffset = o.r;
  mInputGreenOffset = o.g;
  mInputBlueOffset = o.b;
  mInputYOffset = o.y;
  mInputUOffset = o.u;
  mInputVOffset = o.v;
}

void CVideoScaler::InitializeOutputOffset() {
  const SOffsets o = ChannelOffsets(mOutputColor, true);
  // Only the family that the output colour belongs to is updated; the offsets of the other one
  // keep their earlier values.
  if (o.rgb) {
    mOutputRedOffset = o.r;
    mOutputGreenOffset = o.g;
    mOutputBlueOffset = o.b;
  }
  if (o.yuv) {
    mOutputYOffset = o.y;
    mOutputUOffset = o.u;
    mOutputVOffset = o.v;
  }
}

// Caches steps and line sizes for the pixel loops. CopyLines and CheckGeometry read these copies
// as well, so they are valid only after this has run for the current settings.
void CVideoScaler::InitializeTempData() {
  mInputBytePerPixel = GetInputBytePerPixel();
  mInputLineSize = GetInputLineSize();
  mInputYBytePerPixel = GetInputYBytePerPixel();
  mInputUBytePerPixel = GetInputUBytePerPixel();
  mInputVBytePerPixel = GetInputVBytePerPixel();
  mInputYLineSize = GetInputYLineSize();
  mInputULineSize = GetInputULineSize();
  mInputVLineSize = GetInputVLineSize();
  mOutputBytePerPixel = GetOutputBytePerPixel();
  mOutputLineSize = GetOutputLineSize();
  mOutputYBytePerPixel = GetOutputYBytePerPixel();
  mOutputUBytePerPixel = GetOutputUBytePerPixel();
  mOutputVBytePerPixel = GetOutputVBytePerPixel();
  mOutputYLineSize = GetOutputYLineSize();
  mOutputULineSize = GetOutputULineSize();
  mOutputVLineSize = GetOutputVLineSize();
}

void CVideoScaler::InitializeMask() {
  // The mask has one byte per source pixel and lines of mOriginalWidth bytes, so its gaps are 1
  // and mOriginalWidth, whatever the frame's format or stride.
  SetupMap(mMaskXMap, 1, mInputWidth, mOutputWidth);
  SetupMap(mMaskYMap, static_cast<int16_t>(mOriginalWidth), mInputHeight, mOutputHeight);
  mMaskXMap.Initialize();
  mMaskYMap.Initialize();
}

void CVideoScaler::ScaleSelf() {
  if (mColor)
    ColorScaleSelf();
  else
    GreyScaleScaleSelf();
}

// Decides whether ScaleSelf may run. An empty picture passes, while an empty crop for a non-empty
// picture fails, as there would be no source pixel to read.
bool CVideoScaler::CheckGeometry() const {
  if (mOutputWidth == 0 || mOutputHeight == 0) return true;  // nothing to write
  // Source: a non-empty crop inside the frame, lines long enough for it.
  if (mInputWidth == 0 || mInputHeight == 0) return false;
  const uint32_t stride = GetInputStrideWidth();
  if (stride < mOriginalWidth) return false;
  // The sums are formed in 32 bits, so a start of 60000 and a width of 10000 count as 70000 and
  // not as a small wrapped value.
  if (static_cast<uint32_t>(mInputX) + mInputWidth > mOriginalWidth ||
      static_cast<uint32_t>(mInputY) + mInputHeight > mOriginalHeight)
    return false;
  // Line sizes are 16-bit signed: four bytes for each of 9000 pixels is 36000, which is stored as
  // -29536 and refused here.
  if (mInputLineSize < 0 || mInputYLineSize < 0) return false;
  // Destination: the picture inside the image.
  if (static_cast<uint32_t>(mOutputX) + mOutputWidth > GetOutputStrideWidth() ||
      static_cast<uint32_t>(mOutputY) + mOutputHeight > GetOutputStrideHeight())
    return false;
  return true;
}

// ---------------------------------------------------------------------------
// Destination addressing

uint16_t CVideoScaler::GetOutputStrideWidth() const {
  // A zero image width means the destination has no size of its own and its lines are as long as
  // the target's.
  return mOutputImageWidth ? static_cast<uint16_t>(mOutputImageWidth) : mTargetWidth;
}

uint16_t CVideoScaler::GetOutputStrideHeight() const { return mOutputImageHeight ? mOutputImageHeight : mTargetHeight; }

uint8_t CVideoScaler::GetOutputBytePerPixel() const {
  switch (mOutputColor) {
    case kColorRgb8:
      return 1;
    case kColorRgb555:
    case kColorRgb565:
      return 2;
    case kColorRgb24:
      return 3;
    default:
      return IsAnaglyph24(mOutputColor) ? 3 : 4;
  }
}

uint16_t CVideoScaler::GetOutputLineSize() const {
  if (IsAnaglyph24(mOutputColor)) return Rgb24LineSize(GetOutputStrideWidth());
  return static_cast<uint16_t>(UColorSpace::GetLineSize(mOutputColor, GetOutputStrideWidth()));
}

uint8_t* CVideoScaler::GetOutputDataStart() const {
  if (!mOutputData) return nullptr;
  const intptr_t line = GetOutputLineSize();
  const intptr_t y =
      mOutputTopDown ? mOutputY : static_cast<intptr_t>(GetOutputStrideHeight()) - mOutputY - mOutputHeight;
  return mOutputData + line * y + static_cast<intptr_t>(GetOutputBytePerPixel()) * mOutputX;
}

// Counts lines in memory order from the start of the buffer, without regard to the picture's
// position or mOutputTopDown. The caller must have checked mOutputData.
uint8_t* CVideoScaler::GetOutputLine(uint16_t y) const {
  return mOutputData + static_cast<intptr_t>(y) * GetOutputLineSize();
}

uint16_t CVideoScaler::GetOutputYWidth() const { return mOutputWidth; }

uint16_t CVideoScaler::GetOutputYHeight() const { return mOutputHeight; }

uint16_t CVideoScaler::GetOutputUWidth() const {
  const int32_t c = mOutputColor;
  if (c == kColorAyuv || IsGreyAnaglyph32(c) || IsGreyAnaglyph24(c)) return mOutputWidth;
  // Integer division drops an incomplete chroma group: 322 pixels give 80 samples.
  if (c == kColorYvu9) return static_cast<uint16_t>(mOutputWidth / 4);
  if (c == kColorLuma) return 0;
  return static_cast<uint16_t>(mOutputWidth / 2);
}

uint16_t CVideoScaler::GetOutputUHeight() const {
  const int32_t c = mOutputColor;
  if (IsPlanar420(c)) return static_cast<uint16_t>(mOutputHeight / 2);
  if (c == kColorYvu9) return static_cast<uint16_t>(mOutputHeight / 4);
  if (c == kColorLuma) return 0;
  return mOutputHeight;
}

uint8_t CVideoScaler::GetOutputYBytePerPixel() const {
  const int32_t c = mOutputColor;
  // Packed formats carry one luma byte in every two bytes, but each chroma byte just once per
  // four, hence 2 here and 4 in GetOutputUBytePerPixel.
  if (IsPacked422(c)) return 2;
  if (IsPlanar420(c) || c == kColorYvu9 || c == kColorLuma) return 1;
  if (IsGreyAnaglyph24(c)) return 3;
  return 4;
}

uint8_t CVideoScaler::GetOutputUBytePerPixel() const {
  const int32_t c = mOutputColor;
  if (IsPlanar420(c) || c == kColorYvu9) return 1;
  if (c == kColorLuma) return 0;
  if (IsGreyAnaglyph24(c)) return 3;
  return 4;
}

uint16_t CVideoScaler::GetOutputYLineSize() const {
  const uint32_t w = GetOutputStrideWidth();
  const int32_t c = mOutputColor;
  if (c == kColorAyuv || IsGreyAnaglyph32(c)) return static_cast<uint16_t>(4 * w);
  if (IsGreyAnaglyph24(c)) return Rgb24LineSize(w);
  if (IsPlanar420(c) || c == kColorYvu9 || c == kColorLuma) return static_cast<uint16_t>(w);
  return static_cast<uint16_t>(2 * w);
}

uint16_t CVideoScaler::GetOutputULineSize() const {
  const uint32_t w = GetOutputStrideWidth();
  const int32_t c = mOutputColor;
  if (c == kColorAyuv || IsGreyAnaglyph32(c)) return static_cast<uint16_t>(4 * w);
  if (IsGreyAnaglyph24(c)) return Rgb24LineSize(w);
  if (IsPlanar420(c)) return static_cast<uint16_t>(w / 2);
  if (c == kColorYvu9) return static_cast<uint16_t>(w / 4);
  if (c == kColorLuma) return 0;
  return static_cast<uint16_t>(2 * w);
}

namespace {
// Offsets of the chroma planes of a planar destination from the buffer start.
void PlanarDestination(int32_t c, intptr_t yPlane, intptr_t& u, intptr_t& v) {
  // With a luma plane of 76800 bytes, YV12 puts V at 76800 and U at 96000; YVU9 has quarter-size
  // chroma in both directions, so U follows V at 81600.
  if (c == kColorYv12) {
    u = (yPlane * 5) / 4;
    v = yPlane;
  } else if (c == kColorYvu9) {
    u = (yPlane * 17) / 16;
    v = yPlane;
  } else {
    u = yPlane;
    v = (yPlane * 5) / 4;
  }
}
}  // namespace

uint8_t* CVideoScaler::GetOutputYDataStart() const {
  if (!mOutputData) return nullptr;
  const intptr_t yl = GetOutputYLineSize();
  const int32_t c = mOutputColor;
  // Unlike GetOutputDataStart, this takes mOutputY as the memory line whatever mOutputTopDown
  // says; GetOutputPictureTopLine relies on that difference.
  if (IsPacked422(c)) return mOutputData + yl * mOutputY + 2 * mOutputX;
  if (IsPlanar420(c) || c == kColorYvu9 || c == kColorLuma) return mOutputData + yl * mOutputY + mOutputX;
  return mOutputData + yl * mOutputY + static_cast<intptr_t>(GetOutputYBytePerPixel()) * mOutputX;
}

intptr_t CVideoScaler::GetOutputChromaPlaneOffset(bool v) const {
  const int32_t c = mOutputColor;
  if (!IsPlanar420(c) && c != kColorYvu9) return 0;
  // The luma plane holds every line of the image, which may be taller than
  // the target.
  intptr_t u, vv;
  PlanarDestination(c, static_cast<intptr_t>(GetOutputYLineSize()) * GetOutputStrideHeight(), u, vv);
  return v ? vv : u;
}

uint8_t* CVideoScaler::GetOutputChromaDataStart(bool v) const {
  const int32_t c = mOutputColor;
  if (!mOutputData || c == kColorLuma) return nullptr;
  // The U and V planes share their geometry.
  const intptr_t line = GetOutputULineSize();
  // Rounds down to the start of a pixel pair, so mOutputX 5 leads to byte 8. U and V get the same
  // address here and are told apart by mOutputUOffset and mOutputVOffset.
  if (IsPacked422(c)) return mOutputData + line * mOutputY + 4 * (mOutputX / 2);
  if (IsPlanar420(c) || c == kColorYvu9) {
    const int d = c == kColorYvu9 ? 4 : 2;
    return mOutputData + GetOutputChromaPlaneOffset(v) + line * (mOutputY / d) + mOutputX / d;
  }
  return mOutputData + line * mOutputY + static_cast<intptr_t>(GetOutputUBytePerPixel()) * mOutputX;
}

uint8_t* CVideoScaler::GetOutputChromaLine(bool v, uint16_t i) const {
  // Luma-only images have no chroma lines; the buffer start is returned for every index.
  if (mOutputColor == kColorLuma) return mOutputData;
  return mOutputData + GetOutputChromaPlaneOffset(v) + static_cast<intptr_t>(GetOutputULineSize()) * i;
}

uint8_t* CVideoScaler::GetOutputUDataStart() const { return GetOutputChromaDataStart(false); }

uint8_t* CVideoScaler::GetOutputVDataStart() const { return GetOutputChromaDataStart(true); }

uint8_t* CVideoScaler::GetOutputYLine(uint16_t i) const {
  return mOutputData + static_cast<intptr_t>(GetOutputYLineSize()) * i;
}

uint8_t* CVideoScaler::GetOutputULine(uint16_t i) const { return GetOutputChromaLine(false, i); }

uint8_t* CVideoScaler::GetOutputVLine(uint16_t i) const { return GetOutputChromaLine(true, i); }

// Copies whole lines without horizontal scaling. The y map supplies each line's byte distance from
// src, which can be negative for reversed lines, while the destination always advances through
// memory. Source and destination must not overlap, because memcpy is used.
void CVideoScaler::CopyLines(const uint8_t* src, const CResizeMap& yMap, size_t bytes) const {
  const int32_t* yt = yMap.GetTable();
  uint8_t* dst = GetOutputDataStart();
  if (!src || !yt || !dst) return;
  for (uint16_t i = 0; i < mOutputHeight; ++i, dst += mOutputLineSize) std::memcpy(dst, src + yt[i], bytes);
}

// ---------------------------------------------------------------------------
// Maps

void CVideoScaler::SetupMap(CResizeMap& map, int16_t gap, uint16_t inputLength, uint16_t outputLength,
                            bool fieldAlign) {
  if (map.GetFieldAlign() != fieldAlign) {
    map.Reset();
    map.SetFieldAlign(fieldAlign);
  }
  // Gaps are written anew here, which gives TransformMap a known sign to start from.
  map.SetGap(gap);
  map.SetInputLength(inputLength);
  map.SetOutputLength(outputLength);
}

// Works the settings into the maps in a fixed order: source line order, flip, turn, destination
// line order. The first negation concerns source lines and the last one output lines, so a quarter
// turn between them puts them on different source axes; without a turn, bottom-up on both sides
// cancels out. Negating is not repeatable: a second call on the same maps would undo a flip.
void CVideoScaler::TransformMap(CResizeMap& xMap, CResizeMap& yMap) const {
  if (!mInputTopDown) yMap.SetGap(static_cast<int16_t>(-yMap.GetGap()));
  FlipMap(xMap, yMap);
  RotateMap(xMap, yMap);
  if (!mOutputTopDown) yMap.SetGap(static_cast<int16_t>(-yMap.GetGap()));
  // The tables are built last, once gaps and input lengths have their final values.
  xMap.Initialize();
  yMap.Initialize();
}

void CVideoScaler::FlipMap(CResizeMap& xMap, CResizeMap& yMap) const {
  // A negative gap walks the source backwards, so reading must begin at the opposite edge;
  // CalculateDataStart supplies that start.
  if (mImageFlip == kImageFlipHorizontal)
    xMap.SetGap(static_cast<int16_t>(-xMap.GetGap()));
  else if (mImageFlip == kImageFlipVertical)
    yMap.SetGap(static_cast<int16_t>(-yMap.GetGap()));
}

// A quarter turn makes one output line follow a source column. With gaps of 4 and 2560 bytes, a
// left turn gives x a gap of 2560 and y a gap of -4: moving right in the output goes down the
// source, and moving down goes left.
void CVideoScaler::RotateMap(CResizeMap& xMap, CResizeMap& yMap) const {
  const int16_t xg = xMap.GetGap();
  const int16_t yg = yMap.GetGap();
  switch (mImageRotation) {
    case kImageRotationLeft:
    case kImageRotationRight: {
      if (mImageRotation == kImageRotationLeft) {
        xMap.SetGap(yg);
        yMap.SetGap(static_cast<int16_t>(-xg));
      } else {
        xMap.SetGap(static_cast<int16_t>(-yg));
        yMap.SetGap(xg);
      }
      // The input lengths change places with the gaps: a 640 x 480 source feeds 480 samples to
      // each output line and 640 to each column. Output lengths stay as they are.
      const uint16_t xl = xMap.GetInputLength();
      xMap.SetInputLength(yMap.GetInputLength());
      yMap.SetInputLength(xl);
      break;
    }
    case kImageRotation180:
      xMap.SetGap(static_cast<int16_t>(-xg));
      yMap.SetGap(static_cast<int16_t>(-yg));
      break;
    default:
      break;
  }
}

// Exchanges two rows of the corner grid in CalculateDataStart, which mirrors the picture
// vertically.
void CVideoScaler::FlipLine(uint8_t* a, uint8_t* b) {
  std::swap(a[0], b[0]);
  std::swap(a[1], b[1]);
}

// Finds the source pixel that lands in the first output pixel, to match the signed gaps of the
// maps. It follows the four source corners through the same steps, in the same order, as
// TransformMap; a step changed in one must be changed in the other. data must point to the crop's
// lowest address, and the maps must already be transformed.
uint8_t* CVideoScaler::CalculateDataStart(uint8_t* data, const CResizeMap& xMap, const CResizeMap& yMap) const {
  const bool turned = mImageRotation == kImageRotationLeft || mImageRotation == kImageRotationRight;
  // After a quarter turn the x map holds the vertical gap and length of the source, so the roles
  // are exchanged back to measure the crop.
  const CResizeMap& v = turned ? xMap : yMap;
  const CResizeMap& h = turned ? yMap : xMap;
  // Distance from the first to the last column: 640 pixels of 4 bytes give 639 * 4 = 2556, the
  // start offset for a plain horizontal flip. Absolute gaps are used because the direction is
  // already expressed by the grid.
  const intptr_t across = h.GetInputLength() ? static_cast<intptr_t>(h.GetInputLength() - 1) * h.GetAbsoluteGap() : 0;
  const intptr_t down = v.GetInputLength() ? static_cast<intptr_t>(v.GetInputLength() - 1) * v.GetAbsoluteGap() : 0;
  enum { TL, TR, BL, BR };
  const intptr_t corner[4] = {0, across, down, down + across};
  uint8_t grid[2][2] = {{TL, TR}, {BL, BR}};
  auto swapColumns = [&] {
    std::swap(grid[0][0], grid[0][1]);
    std::swap(grid[1][0], grid[1][1]);
  };
  if (!mInputTopDown) FlipLine(grid[0], grid[1]);
  if (mImageFlip == kImageFlipHorizontal)
    swapColumns();
  else if (mImageFlip == kImageFlipVertical)
    FlipLine(grid[0], grid[1]);
  // The corners are saved first, since the assignments below overwrite grid entries that later
  // ones still need.
  const uint8_t tl = grid[0][0], tr = grid[0][1], bl = grid[1][0], br = grid[1][1];
  switch (mImageRotation) {
    case kImageRotationLeft:
      grid[0][0] = tr;
      grid[0][1] = br;
      grid[1][1] = bl;
      grid[1][0] = tl;
      break;
    case kImageRotationRight:
      grid[0][0] = bl;
      grid[1][0] = br;
      grid[1][1] = tr;
      grid[0][1] = tl;
      break;
    case kImageRotation180:
      grid[0][0] = br;
      grid[1][1] = tl;
      grid[0][1] = bl;
      grid[1][0] = tr;
      break;
    default:
      break;
  }
  if (!mOutputTopDown) FlipLine(grid[0], grid[1]);
  return data + corner[grid[0][0]];
}

// ---------------------------------------------------------------------------
// Mask

const uint8_t* CVideoScaler::GetMaskLine(uint16_t y) const {
  const uint8_t* start = GetMaskDataStart();
  const int32_t* yt = mMaskYMap.GetTable();
  // The range check precedes the flip, so the mirrored index also stays inside the table: with 240
  // lines, y 0 becomes 239.
  if (!start || !yt || y >= mOutputHeight) return nullptr;
  if (mFlip) y = static_cast<uint16_t>(mOutputHeight - y - 1);
  return start + yt[y];
}

bool CVideoScaler::GetMask(uint16_t x, uint16_t y) const {
  const uint8_t* line = GetMaskLine(y);
  const int32_t* xt = mMaskXMap.GetTable();
  // Without a mask, or outside the picture, the answer is true, meaning that the pixel is written.
  if (!line || !xt || x >= mOutputWidth) return true;
  return line[xt[x]] != 0;
}

// ---------------------------------------------------------------------------
// Borders

uint16_t CVideoScaler::GetOutputPictureTopLine() const {
  // A bottom-up setting moves just the formats addressed through GetOutputDataStart; for the
  // others the picture stays at mOutputY.
  if (mOutputTopDown || !IsRgbAddressed(mOutputColor)) return mOutputY;
  const int32_t top = static_cast<int32_t>(GetOutputStrideHeight()) - mOutputY - mOutputHeight;
  // Clamped because Black also runs for a picture that does not fit, where the difference can be
  // negative.
  return static_cast<uint16_t>(std::max(top, 0));
}

void CVideoScaler::Black() {
  // A mask leaves chosen output pixels as they were, so the surroundings of the picture are left
  // alone too.
  if (HasMask() || !mOutputData) return;
  auto band = [this](int32_t x, int32_t y, int32_t w, int32_t h) {
    // Negative sizes are dropped before the casts, which would turn them into large 16-bit values.
    if (w > 0 && h > 0)
      BlackRect(static_cast<uint16_t>(x), static_cast<uint16_t>(y), static_cast<uint16_t>(w), static_cast<uint16_t>(h));
  };
  const int32_t tw = mTargetWidth, th = mTargetHeight;
  const int32_t ox = mOutputX, ow = mOutputWidth, oh = mOutputHeight;
  const int32_t top = GetOutputPictureTopLine();
  band(0, 0, tw, top);
  band(0, top + oh, tw, th - top - oh);
  band(0, top, ox, oh);
  band(ox + ow, top, tw - ox - ow, oh);
}

// Paints the whole target even when a mask is set, but still does nothing if mBlackBorder is off.
void CVideoScaler::BlackAll() { BlackRect(0, 0, mTargetWidth, mTargetHeight); }

void CVideoScaler::BlackRect(uint16_t x, uint16_t y, uint16_t width, uint16_t height) {
  if (!mBlackBorder || !mOutputData) return;
  // Stay inside the target and the destination image.
  const int32_t maxX = std::min<int32_t>(mTargetWidth, GetOutputStrideWidth());
  const int32_t maxY = std::min<int32_t>(mTargetHeight, GetOutputStrideHeight());
  const int32_t x0 = x, y0 = y;
  const int32_t x1 = std::min<int32_t>(x0 + width, maxX);
  const int32_t y1 = std::min<int32_t>(y0 + height, maxY);
  if (x0 >= x1 || y0 >= y1) return;
  const size_t n = static_cast<size_t>(x1 - x0);
  const int32_t c = mOutputColor;

  // The line getter is a parameter because the grey anaglyphs take their line size from
  // GetOutputYLine, while the RGB formats use GetOutputLine. Zero bytes are black here; any fourth
  // byte becomes 0 as well.
  auto fillRgb = [&](uint8_t* (CVideoScaler::*line)(uint16_t) const, size_t bytes) {
    for (int32_t i = y0; i < y1; ++i) std::memset((this->*line)(static_cast<uint16_t>(i)) + bytes * x0, 0, bytes * n);
  };
  switch (c) {
    case kColorRgb555:
    case kColorRgb565:
      fillRgb(&CVideoScaler::GetOutputLine, 2);
      return;
    case kColorRgb24:
      fillRgb(&CVideoScaler::GetOutputLine, 3);
      return;
    case kColorRgba:
    case kColorAbgr:
    case kColorArgb32:
    case kColorRgb32:
      fillRgb(&CVideoScaler::GetOutputLine, 4);
      return;
    default:
      break;
  }
  if (IsGreyAnaglyph24(c)) {
    fillRgb(&CVideoScaler::GetOutputYLine, 3);
    return;
  }
  if (IsGreyAnaglyph32(c)) {
    fillRgb(&CVideoScaler::GetOutputYLine, 4);
    return;
  }
  if (c == kColorAyuv) {
    // Bytes in AYUV order: alpha 0, luma 16 and neutral chroma of 128. Zeros in the chroma bytes
    // would show as a colour cast.
    static const uint8_t kBlack[4] = {0, 16, 128, 128};
    for (int32_t i = y0; i < y1; ++i) {
      uint8_t* p = GetOutputYLine(static_cast<uint16_t>(i)) + 4 * x0;
      for (size_t k = 0; k < n; ++k, p += 4) std::memcpy(p, kBlack, 4);
    }
    return;
  }
  if (IsPacked422(c)) {
    // Pixel pairs share their chroma; a column of a pair that lies outside
    // the rectangle keeps its luma, and the bytes of a half pair at the end
    // of an odd-width line stay inside the line.
    const SOffsets o = ChannelOffsets(c, true);
    const size_t lineBytes = GetOutputYLineSize();
    for (int32_t i = y0; i < y1; ++i) {
      uint8_t* line = GetOutputYLine(static_cast<uint16_t>(i));
      for (int32_t col = x0; col < x1; ++col) {
        const size_t base = 4 * static_cast<size_t>(col >> 1);
        const size_t yb = base + o.y + ((col & 1) << 1);
        if (yb < lineBytes) line[yb] = 16;
        if (base + o.u < lineBytes) line[base + o.u] = 128;
        if (base + o.v < lineBytes) line[base + o.v] = 128;
      }
    }
    return;
  }
  if (c == kColorLuma) {
    for (int32_t i = y0; i < y1; ++i) std::memset(GetOutputYLine(static_cast<uint16_t>(i)) + x0, 16, n);
    return;
  }
  if (IsPlanar420(c) || c == kColorYvu9) {
    for (int32_t i = y0; i < y1; ++i) std::memset(GetOutputYLine(static_cast<uint16_t>(i)) + x0, 22, n);
    // Chroma samples touched by the rectangle, inside the chroma planes.
    const int shift = c == kColorYvu9 ? 2 : 1;
    const int32_t lines = mTargetHeight >> shift;
    const int32_t cols = GetOutputULineSize();
    const int32_t cy0 = y0 >> shift;
    // Rounds the end up so that a partly covered chroma sample is included: with y1 30 and a shift
    // of 2, (29 >> 2) + 1 = 8 lines. The cap keeps the loop within the target's chroma lines.
    const int32_t cy1 = std::min<int32_t>(((y1 - 1) >> shift) + 1, lines);
    const int32_t cx0 = x0 >> shift;
    const int32_t cx1 = std::min<int32_t>(((x1 - 1) >> shift) + 1, cols);
    // An empty column range must stop here, as its negative length would become a huge size_t; an
    // empty line range simply skips the loop.
    if (cx0 >= cx1) return;
    for (int32_t i = cy0; i < cy1; ++i) {
      std::memset(GetOutputULine(static_cast<uint16_t>(i)) + cx0, 128, static_cast<size_t>(cx1 - cx0));
      std::memset(GetOutputVLine(static_cast<uint16_t>(i)) + cx0, 128, static_cast<size_t>(cx1 - cx0));
    }
    return;
  }
  // Palette, the codes known by number only and the colour anaglyphs: nothing.
}

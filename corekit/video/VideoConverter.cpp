/*
 * Converts a picture from one colour layout, size and orientation to another by planning one or
 * two scalers and running them over the caller's buffers. Setters only record values and drop the
 * built scalers; the next Convert, Black or BlackAll compares the line orders, checks the geometry
 * and builds again what is missing. One scaler goes straight from source to output. When an
 * enlargement also changes the colour family, a first scaler converts into an intermediate image,
 * the bridge, and a second enlarges from there into the output. A field remover may run on the
 * source before either path.
 */
#include "corekit/video/VideoConverter.h"

#include <cstring>

#include "corekit/video/FieldRemover.h"
#include "corekit/video/RgbScalers.h"
#include "corekit/video/YuvScalers.h"

namespace {

int Code(EColorFormat f) { return static_cast<int>(f); }

bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// 101-107 and the RGB units of the colour anaglyph codes.
bool IsRgbTarget(int c) {
  // Palette code 100 lies outside this range, so NeedBridge does not count it as RGB.
  if (InRange(c, 101, 107)) return true;
  return InRange(c, 3000, 3035) && (c % 10) <= 5;
}

}  // namespace

CVideoConverter::CVideoConverter() {
  // The flag is shared by all converters, so the set-up runs once; if it reports failure, the next
  // default construction tries again. The copy constructor can leave it out because its source was
  // constructed earlier.
  if (!UColorSpace::sInitialized) UColorSpace::sInitialized = UColorSpace::Initialize();
}

CVideoConverter::CVideoConverter(const CVideoConverter& other) { CopySettings(other); }

// Built scalers are dropped before the settings change, since they hold the old sizes and colours.
// The self check keeps an assignment to itself from discarding them for nothing.
CVideoConverter& CVideoConverter::operator=(const CVideoConverter& other) {
  if (this != &other) {
    Reset();
    CopySettings(other);
  }
  return *this;
}

CVideoConverter::~CVideoConverter() = default;

// Takes over settings only: scalers, bridge and field remover stay with their owner, and the copy
// builds its own on first use. A new setting must be added here too, or copies lose it.
void CVideoConverter::CopySettings(const CVideoConverter& o) {
  std::memcpy(mPaletteRed, o.mPaletteRed, sizeof mPaletteRed);
  std::memcpy(mPaletteGreen, o.mPaletteGreen, sizeof mPaletteGreen);
  std::memcpy(mPaletteBlue, o.mPaletteBlue, sizeof mPaletteBlue);
  mOriginalWidth = o.mOriginalWidth;
  mOriginalHeight = o.mOriginalHeight;
  mInputX = o.mInputX;
  mInputY = o.mInputY;
  mInputWidth = o.mInputWidth;
  mInputHeight = o.mInputHeight;
  mInputImageWidth = o.mInputImageWidth;
  mInputImageHeight = o.mInputImageHeight;
  mInputFieldVideo = o.mInputFieldVideo;
  mTargetWidth = o.mTargetWidth;
  mTargetHeight = o.mTargetHeight;
  mOutputX = o.mOutputX;
  mOutputY = o.mOutputY;
  mOutputWidth = o.mOutputWidth;
  mOutputHeight = o.mOutputHeight;
  mOutputImageWidth = o.mOutputImageWidth;
  mOutputImageHeight = o.mOutputImageHeight;
  mOutputFieldVideo = o.mOutputFieldVideo;
  mInputColor = o.mInputColor;
  mOutputColor = o.mOutputColor;
  mGreyScale = o.mGreyScale;
  mInputTopDown = o.mInputTopDown;
  mOutputTopDown = o.mOutputTopDown;
  mFlip = o.mFlip;
  mImageFlip = o.mImageFlip;
  mImageRotation = o.mImageRotation;
  // Only the pointer is copied, so both converters read the same mask bytes, which must outlive
  // their use in both.
  mMask = o.mMask;
  mBlackBorder = o.mBlackBorder;
}

// ---- settings ---------------------------------------------------------------

#define LYRA_RESETTING_SETTER(Name, Type, field) \
  void CVideoConverter::Name(Type v) {           \
    if (field != v) {                            \
      field = v;                                 \
      Reset();                                   \
    }                                            \
  }

// Setting a value already held leaves the built scalers alone, so repeating the same settings
// before each frame costs no rebuild.
LYRA_RESETTING_SETTER(SetInputX, uint16_t, mInputX)
LYRA_RESETTING_SETTER(SetInputY, uint16_t, mInputY)
LYRA_RESETTING_SETTER(SetInputWidth, uint16_t, mInputWidth)
LYRA_RESETTING_SETTER(SetInputHeight, uint16_t, mInputHeight)
LYRA_RESETTING_SETTER(SetInputImageWidth, uint16_t, mInputImageWidth)
LYRA_RESETTING_SETTER(SetInputImageHeight, uint16_t, mInputImageHeight)
LYRA_RESETTING_SETTER(SetInputFieldVideo, bool, mInputFieldVideo)
LYRA_RESETTING_SETTER(SetOutputFieldVideo, bool, mOutputFieldVideo)
LYRA_RESETTING_SETTER(SetGreyScale, bool, mGreyScale)
LYRA_RESETTING_SETTER(SetOutputX, uint16_t, mOutputX)
LYRA_RESETTING_SETTER(SetOutputY, uint16_t, mOutputY)
LYRA_RESETTING_SETTER(SetOutputWidth, uint16_t, mOutputWidth)
LYRA_RESETTING_SETTER(SetOutputHeight, uint16_t, mOutputHeight)
LYRA_RESETTING_SETTER(SetOutputImageWidth, uint16_t, mOutputImageWidth)
LYRA_RESETTING_SETTER(SetOutputImageHeight, uint16_t, mOutputImageHeight)
LYRA_RESETTING_SETTER(SetInputColor, EColorFormat, mInputColor)
LYRA_RESETTING_SETTER(SetOutputColor, EColorFormat, mOutputColor)

#undef LYRA_RESETTING_SETTER

void CVideoConverter::SetOriginalWidth(uint16_t v) {
  if (mOriginalWidth == v) return;
  mOriginalWidth = v;
  // An untouched crop becomes the full width. Once set, it is kept: going from 320 to 640 leaves
  // mInputWidth at 320 until SetInputWidth is called, and going down to 160 makes GeometryFits
  // refuse, as 0 + 320 exceeds 160.
  if (mInputX == 0 && mInputWidth == 0) mInputWidth = v;
  Reset();
}

void CVideoConverter::SetOriginalHeight(uint16_t v) {
  if (mOriginalHeight == v) return;
  mOriginalHeight = v;
  if (mInputY == 0 && mInputHeight == 0) mInputHeight = v;
  Reset();
}

void CVideoConverter::SetTargetWidth(uint16_t v) {
  if (mTargetWidth == v) return;
  mTargetWidth = v;
  // A new target width discards the placement and fills the target, so SetOutputX and
  // SetOutputWidth must come after this call. An unchanged width returns above and keeps the
  // placement.
  mOutputX = 0;
  mOutputWidth = v;
  Reset();
}

void CVideoConverter::SetTargetHeight(uint16_t v) {
  if (mTargetHeight == v) return;
  mTargetHeight = v;
  mOutputY = 0;
  mOutputHeight = v;
  Reset();
}

void CVideoConverter::SetInputFormat(EColorFormat format, uint16_t width, uint16_t height) {
  SetInputColor(format);
  SetOriginalWidth(width);
  SetOriginalHeight(height);
}

void CVideoConverter::SetOutputFormat(EColorFormat format, uint16_t width, uint16_t height) {
  SetOutputColor(format);
  SetTargetWidth(width);
  SetTargetHeight(height);
}

void CVideoConverter::SetPalette(unsigned char red, unsigned char green, unsigned char blue, unsigned char index) {
  mPaletteRed[index] = red;
  mPaletteGreen[index] = green;
  mPaletteBlue[index] = blue;
}

// Convert, Black and BlackAll call this first, because the flip is handed to a scaler only while
// it is being set up; a changed flip therefore needs new scalers. Unlike Reset, it keeps the
// bridge's memory for the rebuild.
void CVideoConverter::SetFlip(bool flip) {
  if (mFlip == flip) return;
  mFlip = flip;
  mFirstScaler.reset();
  mSecondScaler.reset();
  mBridge.clear();
  mFieldRemover.reset();
}

// The scalers go before the bridge because they hold pointers into it. With mFirstScaler empty,
// the next Initialize plans from scratch.
void CVideoConverter::Reset() {
  mFirstScaler.reset();
  mSecondScaler.reset();
  mBridge.clear();
  mBridge.shrink_to_fit();
  mFieldRemover.reset();
}

// ---- sizes ------------------------------------------------------------------

uint32_t CVideoConverter::GetBufferSize(EColorFormat format, uint16_t width, uint16_t height) {
  const uint32_t w = width;
  const uint32_t h = height;
  switch (Code(format)) {
    case 101:
    case 102:
    case 201:
    case 204:
    case 205:
      return w * h * 2;
    case 103:
      // Lines of 24-bit pixels are padded to a multiple of 4 bytes.
      return ((w * 3 + 3) & ~3u) * h;
    case 207:
    case 208:
    case 210:
      // 12 bits a pixel: 320 x 240 gives 115200 bytes.
      return (w * h * 3) >> 1;
    case 209:
      // 9 bits a pixel: 320 x 240 gives 86400 bytes.
      return (w * h * 9) >> 3;
    default:
      return w * h * 4;
  }
}

uint32_t CVideoConverter::GetOutputBufferSize() const {
  // The output image may be larger than the target inside it, and the buffer has to hold all of
  // it. Zero sides mean no separate image size was set.
  if (mOutputImageWidth != 0 && mOutputImageHeight != 0)
    return GetBufferSize(mOutputColor, mOutputImageWidth, mOutputImageHeight);
  return GetBufferSize(mOutputColor, mTargetWidth, mTargetHeight);
}

bool CVideoConverter::CanRead(EColorFormat format) {
  const int c = Code(format);
  return InRange(c, 100, 107) || c == 200 || c == 201 || InRange(c, 204, 205) || InRange(c, 207, 210) || c == 1000;
}

// Differs from CanRead in refusing palette output (100) and accepting the anaglyph codes. In
// those, the units digit is limited as well as the range: 3015 passes, 3016 does not.
bool CVideoConverter::CanWrite(EColorFormat format) {
  const int c = Code(format);
  if (InRange(c, 101, 107) || c == 200 || c == 201 || InRange(c, 204, 205) || InRange(c, 207, 210) || c == 1000)
    return true;
  if (InRange(c, 2000, 2033)) return (c % 10) <= 3;
  if (InRange(c, 3000, 3035)) return (c % 10) <= 5;
  return false;
}

// Guards the scalers against rectangles that reach outside the buffers. The 16-bit values are
// added as int, so a sum cannot wrap: offset 100 plus width 640 is 740 and is refused for a target
// of 720. An image side of 0 means not set and skips its check.
bool CVideoConverter::GeometryFits() const {
  if (!CanRead(mInputColor) || !CanWrite(mOutputColor)) return false;
  // The placed picture inside the target, the target inside the output image.
  if (mOutputX + mOutputWidth > mTargetWidth || mOutputY + mOutputHeight > mTargetHeight) return false;
  if (mOutputImageWidth != 0 && mOutputImageWidth < mTargetWidth) return false;
  if (mOutputImageHeight != 0 && mOutputImageHeight < mTargetHeight) return false;
  if (mOutputWidth == 0 || mOutputHeight == 0) return true;  // borders only: nothing of the source is read
  // A non-empty crop inside the source frame, the frame inside its image.
  if (mInputWidth == 0 || mInputHeight == 0) return false;
  if (mInputX + mInputWidth > mOriginalWidth || mInputY + mInputHeight > mOriginalHeight) return false;
  if (mInputImageWidth != 0 && mInputImageWidth < mOriginalWidth) return false;
  if (mInputImageHeight != 0 && mInputImageHeight < mOriginalHeight) return false;
  return true;
}

// ---- planning ---------------------------------------------------------------

bool CVideoConverter::NeedFieldRemover() {
  // Fields can stay interleaved only if the output is field video too and the picture is neither
  // mirrored nor turned, since those steps would move lines or columns out of their field order.
  return mInputFieldVideo &&
         (!mOutputFieldVideo || mImageFlip != kImageFlipNone || mImageRotation != kImageRotationNone);
}

// Decides whether to go through a bridge and, if so, its layout and size. Width and height are
// left as passed in when the answer is false.
bool CVideoConverter::NeedBridge(EColorFormat& format, uint16_t& width, uint16_t& height) {
  if (Code(mOutputColor) == 100) {
    format = static_cast<EColorFormat>(200);
    width = mTargetWidth;
    height = mTargetHeight;
    return true;
  }
  format = mOutputColor;
  const int in = Code(mInputColor);
  const int out = Code(mOutputColor);
  const bool inRgb = InRange(in, 101, 107);
  // True when exactly one side is RGB. Palette to RGB counts as a change as well, because 100 is
  // not in the input range above.
  const bool familyChange = inRgb != IsRgbTarget(out);
  if (!familyChange) return false;
  // The source in the target's orientation: a quarter turn trades its sides.
  const bool turned = mImageRotation == kImageRotationLeft || mImageRotation == kImageRotationRight;
  // A 720 x 576 source turned by a quarter is compared with the target as 576 x 720.
  const uint16_t srcW = turned ? mOriginalHeight : mOriginalWidth;
  const uint16_t srcH = turned ? mOriginalWidth : mOriginalHeight;
  // Without enlargement in either direction, one pass already converts no more pixels than the
  // target holds.
  if (mTargetWidth <= srcW && mTargetHeight <= srcH) return false;
  // Convert at the smaller size in each direction, enlarge afterwards.
  width = mTargetWidth > srcW ? srcW : mTargetWidth;
  height = mTargetHeight > srcH ? srcH : mTargetHeight;
  // The channel-masked layouts are written only by the last scaler, into the
  // output image (some add to what is there); the bridge holds the plain
  // image they are taken from.
  if (IsColorAnaglyphColor(mOutputColor)) {
    static const EColorFormat kPlain[4] = {kColorRgb32, kColorArgb32, kColorAbgr, kColorRgb24};
    // The table is indexed by layout number, so its order must match GetAnaglyphLayout, which has
    // to stay within 0 to 3 here.
    format = kPlain[GetAnaglyphLayout(mOutputColor)];
  } else if (IsGreyAnaglyphColor(mOutputColor)) {
    format = kColorLuma;
  }
  return true;
}

// Picks the class by output kind first, then by input kind. The closing else branches take
// whatever code is left, so the codes must have passed CanRead and CanWrite before; 103 to 102,
// for example, gives CRgbtoRgb16VideoScaler.
std::unique_ptr<CVideoScaler> CVideoConverter::BuildScaler(EColorFormat input, EColorFormat output) {
  const int in = Code(input);
  const int out = Code(output);
  std::unique_ptr<CVideoScaler> s;
  const bool in8 = in == 100;
  const bool in16 = in == 101 || in == 102;
  const bool in32 = InRange(in, 103, 107);
  if (out == 101 || out == 102) {
    if (in8)
      s = std::make_unique<CRgb8toRgb16VideoScaler>();
    else if (in16)
      s = std::make_unique<CRgb16VideoScaler>();
    else if (in32)
      s = std::make_unique<CRgbtoRgb16VideoScaler>();
    else
      s = std::make_unique<CYuvtoRgb16VideoScaler>();
  } else if (InRange(out, 103, 107) || IsColorAnaglyphColor(output)) {
    if (in8)
      s = std::make_unique<CRgb8toRgbVideoScaler>();
    else if (in16)
      s = std::make_unique<CRgb16toRgbVideoScaler>();
    else if (in32)
      s = std::make_unique<CRgbVideoScaler>();
    else
      s = std::make_unique<CYuvtoRgbVideoScaler>();
  } else {
    if (in8)
      s = std::make_unique<CRgb8toYuvVideoScaler>();
    else if (in16)
      s = std::make_unique<CRgb16toYuvVideoScaler>();
    else if (in32)
      s = std::make_unique<CRgbtoYuvVideoScaler>();
    else
      s = std::make_unique<CYuvVideoScaler>();
  }
  if (s) s->SetBlackBorder(mBlackBorder);
  return s;
}

void CVideoConverter::BuildScalers(bool fieldRemover, bool bridge, EColorFormat format) {
  Reset();
  if (fieldRemover) mFieldRemover = std::make_unique<CFieldRemover>(true);
  if (bridge) {
    mFirstScaler = BuildScaler(mInputColor, format);
    mSecondScaler = BuildScaler(format, mOutputColor);
  } else {
    mFirstScaler = BuildScaler(mInputColor, mOutputColor);
  }
  // Only the first scaler reads the source, so it alone needs the palette. The entries are copied
  // in as they stand at build time.
  if (mFirstScaler && Code(mInputColor) == 100) {
    for (int i = 0; i < 256; ++i)
      mFirstScaler->SetPalette(mPaletteRed[i], mPaletteGreen[i], mPaletteBlue[i], static_cast<uint8_t>(i));
  }
}

// Does nothing while a first scaler exists, which makes it cheap to call for each frame. If the
// geometry is refused, mFirstScaler stays empty and Convert reports false. Building comes before
// the set-up steps, which fill in the new objects.
void CVideoConverter::Initialize() {
  if (mFirstScaler) return;
  if (!GeometryFits()) return;
  const bool r = NeedFieldRemover();
  EColorFormat format = kColorNone;
  uint16_t width = 0;
  uint16_t height = 0;
  const bool b = NeedBridge(format, width, height);
  BuildScalers(r, b, format);
  InitializeScalers();
  if (b)
    InitializeWithBridge(format, width, height);
  else
    InitializeWithoutBridge();
}

// Flip, grey, mirroring and turning go to the first scaler alone. With a bridge, the second then
// receives a picture that is already upright and must not turn it again.
void CVideoConverter::InitializeScalers() {
  CVideoScaler* s = mFirstScaler.get();
  if (!s) return;
  s->SetFlip(mFlip);
  s->SetInputTopDown(mInputTopDown);
  s->SetOutputTopDown(mOutputTopDown);
  s->SetColor(!mGreyScale);
  s->SetImageFlip(mImageFlip);
  s->SetImageRotation(mImageRotation);
}

void CVideoConverter::CopyInputInfo(CVideoScaler* s) {
  if (!s) return;
  s->SetOriginalWidth(mOriginalWidth);
  s->SetOriginalHeight(mOriginalHeight);
  s->SetInputX(mInputX);
  s->SetInputY(mInputY);
  s->SetInputWidth(mInputWidth);
  s->SetInputHeight(mInputHeight);
  s->SetInputColor(mInputColor);
  s->SetInputImageWidth(static_cast<int16_t>(mInputImageWidth));
  s->SetInputImageHeight(static_cast<int16_t>(mInputImageHeight));
}

void CVideoConverter::CopyOutputInfo(CVideoScaler* s) {
  if (!s) return;
  s->SetTargetWidth(mTargetWidth);
  s->SetTargetHeight(mTargetHeight);
  s->SetOutputX(mOutputX);
  s->SetOutputY(mOutputY);
  s->SetOutputWidth(mOutputWidth);
  s->SetOutputHeight(mOutputHeight);
  s->SetOutputColor(mOutputColor);
  s->SetOutputImageWidth(static_cast<int16_t>(mOutputImageWidth));
  s->SetOutputImageHeight(mOutputImageHeight);
}

void CVideoConverter::InitializeWithoutBridge() {
  CopyInputInfo(mFirstScaler.get());
  CopyOutputInfo(mFirstScaler.get());
  // Field-wise scaling needs fields on both sides.
  if (mFirstScaler) mFirstScaler->SetFieldVideo(mInputFieldVideo && mOutputFieldVideo);
}

// The outer ends come from the converter's settings, the inner ends from the bridge. The first
// scaler fills the whole bridge from the crop; the second reads all of it and places it in the
// output rectangle.
void CVideoConverter::InitializeWithBridge(EColorFormat format, uint16_t width, uint16_t height) {
  CVideoScaler* first = mFirstScaler.get();
  CVideoScaler* second = mSecondScaler.get();
  if (!first || !second) return;
  const bool field = mInputFieldVideo && mOutputFieldVideo;
  CopyInputInfo(first);
  CopyOutputInfo(second);
  first->SetTargetWidth(width);
  first->SetTargetHeight(height);
  first->SetOutputX(0);
  first->SetOutputY(0);
  first->SetOutputWidth(width);
  first->SetOutputHeight(height);
  first->SetFieldVideo(field);
  second->SetOriginalWidth(width);
  second->SetOriginalHeight(height);
  second->SetInputX(0);
  second->SetInputY(0);
  second->SetInputWidth(width);
  second->SetInputHeight(height);
  // The first scaler has already written the bridge in output line order, so both sides of the
  // second get the same order and no second flip happens.
  second->SetInputTopDown(mOutputTopDown);
  second->SetOutputTopDown(mOutputTopDown);
  second->SetFieldVideo(field);
  first->SetOutputColor(format);
  second->SetInputColor(format);
  // Both scalers keep this address from frame to frame, so the bridge must not be resized while
  // they exist.
  mBridge.assign(GetBufferSize(format, width, height), 0);
  first->SetOutputData(mBridge.data());
  second->SetInputData(mBridge.data());
  mBridgeWidth = width;
  mBridgeHeight = height;
}

// Buffers and mask are passed on for each frame, so they may change between calls without a
// rebuild.
void CVideoConverter::ScaleWithoutBridge(unsigned char* source, unsigned char* output) {
  CVideoScaler* s = mFirstScaler.get();
  s->SetInputData(source);
  s->SetOutputData(output);
  s->SetMask(mMask);
  s->Scale();
}

void CVideoConverter::BuildBridgeMask() {
  // The source mask picked as the first scaler picks it for the bridge
  // picture, so that the second scaler tests what the direct path would.
  const size_t bw = mBridgeWidth;
  const size_t bh = mBridgeHeight;
  mBridgeMask.resize(bw * bh);
  for (size_t by = 0; by < bh; ++by) {
    // Under a flip the bridge's first line comes from the crop's last, so the mask is read in that
    // order too.
    const size_t y = mFlip ? bh - 1 - by : by;
    const size_t sy = mInputY + y * mInputHeight / bh;
    const unsigned char* line = mMask + sy * mOriginalWidth + mInputX;
    unsigned char* d = mBridgeMask.data() + by * bw;
    for (size_t bx = 0; bx < bw; ++bx) d[bx] = line[bx * mInputWidth / bw];
  }
}

void CVideoConverter::ScaleWithBridge(unsigned char* source, unsigned char* output) {
  CVideoScaler* first = mFirstScaler.get();
  CVideoScaler* second = mSecondScaler.get();
  first->SetInputData(source);
  // The first scaler runs unmasked so that the bridge holds the complete current picture; the mask
  // is tested once, by the second scaler.
  first->SetMask(nullptr);
  second->SetOutputData(output);
  if (mMask) {
    BuildBridgeMask();
    // Set for each frame, after the resize in BuildBridgeMask, which may move the data.
    second->SetMask(mBridgeMask.data());
  } else {
    second->SetMask(nullptr);
  }
  first->Scale();
  second->Scale();
}

// Returns false, with the output untouched, if the settings cannot be converted or a buffer is
// null. The flip is settled before Initialize so that scalers built for another line order are not
// reused.
bool CVideoConverter::Convert(unsigned char* source, unsigned char* output, double /*time*/) {
  SetFlip(mInputTopDown != mOutputTopDown);
  Initialize();
  if (!mFirstScaler || !source || !output) return false;
  if (mFieldRemover) {
    // The scalers below read source itself and take no buffer from the remover, so this has to
    // finish before they start. It is given the whole source frame, not the crop.
    mFieldRemover->SetVideoFrame(source, mInputColor, mOriginalWidth, mOriginalHeight, true);
    // Lines lie a stride apart, which may be wider than the picture.
    if (mInputImageWidth != 0) mFieldRemover->SetInputImageWidth(static_cast<int16_t>(mInputImageWidth));
    mFieldRemover->Process();
  }
  if (mSecondScaler)
    ScaleWithBridge(source, output);
  else
    ScaleWithoutBridge(source, output);
  return true;
}

// Works on the buffer that an earlier Convert or BlackAll left in the last scaler, so that buffer
// must still exist. With a bridge the first scaler writes only to the bridge, hence the choice of
// the second.
void CVideoConverter::Black() {
  SetFlip(mInputTopDown != mOutputTopDown);
  Initialize();
  CVideoScaler* last = mSecondScaler ? mSecondScaler.get() : mFirstScaler.get();
  if (last && last->GetOutputData()) last->Black();
}

void CVideoConverter::BlackAll(unsigned char* output) {
  SetFlip(mInputTopDown != mOutputTopDown);
  Initialize();
  CVideoScaler* last = mSecondScaler ? mSecondScaler.get() : mFirstScaler.get();
  if (!last || !output) return;
  // The caller's buffer is set here, so no Convert is needed beforehand; the scaler keeps it for a
  // later Black.
  last->SetOutputData(output);
  last->BlackAll();
}

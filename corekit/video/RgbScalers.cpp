/*
 * Converts packed RGB, 16-bit and palette pictures to RGB, anaglyph or 16-bit output while
 * resizing them through lookup maps. A scaler first sets up its maps, which turn destination
 * positions into source byte offsets; ColorScaleSelf or GreyScaleScaleSelf then chooses a pass by
 * output colour. A pass joins a reader, which yields the channels or luma of one source pixel,
 * with a writer for the destination pixel, and hands the pair to ForEachPixel. Line copies and
 * picked rows replace that loop where the layouts allow it. Palette scalers look colours up in
 * tables that SetPalette has to fill before the first pass.
 */
#include "corekit/video/RgbScalers.h"

#include <algorithm>
#include <cstring>

#include "corekit/video/ColorRows.h"
#include "corekit/video/ColorSpace.h"

namespace {

// Which channels a pass writes into each destination pixel.
enum class EUnit { kRgb, kR, kGB, kRg, kBg, kRb, kGb };

// Byte positions of the channels inside one destination pixel; {2, 1, 0} means blue comes first in
// memory.
struct SRgbOffsets {
  uint8_t r, g, b;
};

// Stores just the bytes that belong to the unit and leaves the rest of the pixel alone, so two
// passes over the same destination can lay two views into one picture. The unit is a template
// argument, so the choice costs nothing inside the pixel loop.
template <EUnit U>
inline void Put(uint8_t* d, SRgbOffsets o, uint8_t r, uint8_t g, uint8_t b) {
  if constexpr (U == EUnit::kRgb) {
    d[o.r] = r;
    d[o.g] = g;
    d[o.b] = b;
  } else if constexpr (U == EUnit::kR) {
    d[o.r] = r;
  } else if constexpr (U == EUnit::kGB) {
    d[o.g] = g;
    d[o.b] = b;
  } else if constexpr (U == EUnit::kRg) {
    d[o.r] = r;
    // Half of the green goes in here and overwrites the old byte; the kBg pass adds the other
    // half. This pass therefore has to run before kBg on the same picture.
    d[o.g] = static_cast<uint8_t>(g >> 1);
  } else if constexpr (U == EUnit::kBg) {
    // Adds to the half that kRg left: green 200 from the first view and 101 from the second give
    // 100 + 50 = 150. Two halves reach at most 127 + 127 = 254, so the byte can't wrap after a kRg
    // pass, but it can on top of an arbitrary old value.
    d[o.g] = static_cast<uint8_t>(d[o.g] + (g >> 1));
    d[o.b] = b;
  } else if constexpr (U == EUnit::kRb) {
    d[o.r] = r;
    // Same scheme as the shared green, with blue as the shared channel: this store replaces the
    // byte and has to precede the kGb pass.
    d[o.b] = static_cast<uint8_t>(b >> 1);
  } else {
    d[o.g] = g;
    // Relies on the half blue already stored by kRb; without that pass the sum contains whatever
    // the destination held before.
    d[o.b] = static_cast<uint8_t>(d[o.b] + (b >> 1));
  }
}

// Reads the low byte first, whatever the byte order of the machine: bytes 0x34, 0x12 give 0x1234.
// Going byte by byte also allows odd addresses.
inline uint16_t ReadWord(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Counterpart of ReadWord with the same byte order, so a word read and written unchanged keeps its
// two bytes.
inline void WriteWord(uint8_t* p, uint16_t w) {
  p[0] = static_cast<uint8_t>(w);
  p[1] = static_cast<uint8_t>(w >> 8);
}

// Source pixel readers: channels of one source pixel, or its luma.
struct SRgbReader {
  // Byte offsets of the channels in the source pixel, known at run time only.
  uint8_t r, g, b;
  void Rgb(const uint8_t* p, uint8_t& R, uint8_t& G, uint8_t& B) const {
    R = p[r];
    G = p[g];
    B = p[b];
  }
  // A reader's Grey gives the luma that the grey passes write into all channels of their unit.
  uint8_t Grey(const uint8_t* p) const { return UColorSpace::RGBtoY(p[r], p[g], p[b]); }
};

// Gives the same results as SRgbReader with offsets 2, 1, 0, but with the offsets as constants the
// compiler can fold into the loop.
struct SBgrReader {
  void Rgb(const uint8_t* p, uint8_t& R, uint8_t& G, uint8_t& B) const {
    R = p[2];
    G = p[1];
    B = p[0];
  }
  uint8_t Grey(const uint8_t* p) const { return UColorSpace::RGBtoY(p[2], p[1], p[0]); }
};

// Splits a 16-bit word with masks and shifts that are settled once in the constructor, so the
// pixel loop has no format test.
struct SRgb16Reader {
  uint16_t rm, gm, bm;
  uint8_t rs, gs, bs;
  // Any input other than kColorRgb565 is read as 555, so callers have to make sure that the source
  // really has 16-bit pixels.
  explicit SRgb16Reader(EColorFormat input) {
    if (input == kColorRgb565) {
      rm = UColorSpace::sRGB565RMask;
      gm = UColorSpace::sRGB565GMask;
      bm = UColorSpace::sRGB565BMask;
      rs = UColorSpace::sRGB565RShift;
      gs = UColorSpace::sRGB565GShift;
      bs = UColorSpace::sRGB565BShift;
    } else {
      rm = UColorSpace::sRGB555RMask;
      gm = UColorSpace::sRGB555GMask;
      bm = UColorSpace::sRGB555BMask;
      rs = UColorSpace::sRGB555RShift;
      gs = UColorSpace::sRGB555GShift;
      bs = UColorSpace::sRGB555BShift;
    }
  }
  void Rgb(const uint8_t* p, uint8_t& R, uint8_t& G, uint8_t& B) const {
    const uint16_t w = ReadWord(p);
    R = UColorSpace::RGB16toR(w, rm, rs);
    G = UColorSpace::RGB16toG(w, gm, gs);
    B = UColorSpace::RGB16toB(w, bm, bs);
  }
  uint8_t Grey(const uint8_t* p) const { return UColorSpace::RGB16toY(ReadWord(p), rm, rs, gm, gs, bm, bs); }
};

// Borrows its tables from the scaler, which must outlive the pass. The source byte is used as the
// index without a range check, so the tables need an entry for all values from 0 to 255.
struct SPaletteReader {
  const uint8_t* red;
  const uint8_t* green;
  const uint8_t* blue;
  const uint8_t* grey;
  void Rgb(const uint8_t* p, uint8_t& R, uint8_t& G, uint8_t& B) const {
    R = red[*p];
    G = green[*p];
    B = blue[*p];
  }
  uint8_t Grey(const uint8_t* p) const { return grey[*p]; }
};

// Calls f with a reader of constant offsets when the source is blue, green,
// red at bytes 0, 1, 2, else with the given one.
template <class F>
void WithRgbReader(const SRgbReader& reader, F&& f) {
  // The callback is called exactly once and before this returns, so it may capture locals by
  // reference. It has to be generic, because the two branches pass different reader types.
  if (reader.r == 2 && reader.g == 1 && reader.b == 0)
    f(SBgrReader{});
  else
    f(reader);
}

// Dispatch of the RGB-target scalers by output colour.
template <class Scaler>
void DispatchRgbTarget(Scaler& s, EColorFormat out, bool grey) {
  // A range test on the enum: it depends on the 24-bit and 32-bit RGB formats standing together
  // between these two values.
  if (out >= kColorRgb24 && out <= kColorRgb32) {
    grey ? s.GreyScaleSelfRgb() : s.ColorScaleSelfRgb();
    return;
  }
  // For other output colours nothing is written and the destination keeps its content.
  if (!IsColorAnaglyphColor(out)) return;
  // The units form pairs: 0 and 1 share green, 2 and 3 share blue, 4 and 5 share no channel. In
  // the first two pairs the even unit stores its half and the odd one adds to it, so the even unit
  // goes first; for 4 and 5 the order doesn't matter.
  switch (GetAnaglyphUnit(out)) {
    case 0:
      grey ? s.GreyScaleSelfRg() : s.ColorScaleSelfRg();
      break;
    case 1:
      grey ? s.GreyScaleSelfBg() : s.ColorScaleSelfBg();
      break;
    case 2:
      grey ? s.GreyScaleSelfRb() : s.ColorScaleSelfRb();
      break;
    case 3:
      grey ? s.GreyScaleSelfGb() : s.ColorScaleSelfGb();
      break;
    case 4:
      grey ? s.GreyScaleSelfR() : s.ColorScaleSelfR();
      break;
    case 5:
      grey ? s.GreyScaleSelfGB() : s.ColorScaleSelfGB();
      break;
    default:
      break;
  }
}

// Despite its name it is asked about source formats too, by the 16-bit to 16-bit scaler.
bool Is16BitTarget(EColorFormat c) { return c == kColorRgb555 || c == kColorRgb565; }

// One channel pass of an RGB-target scaler: the scaler hands over everything
// the loop reads.
struct SRgbTargetPass {
  // The pass holds references and plain pointers and owns nothing; it is built on the stack for
  // one run and must not outlive the scaler or its maps.
  const CVideoScaler& scaler;
  const uint8_t* source;
  const CResizeMap& xMap;
  const CResizeMap& yMap;
  uint8_t* dest;
  // Bytes from one destination pixel to the next; line is the signed byte distance between
  // destination lines.
  uint8_t step;
  intptr_t line;
  SRgbOffsets offsets;

  // With Step 3 or 4 the destination is blue, green, red at bytes 0, 1, 2
  // and the loop works with constant offsets and step.
  template <EUnit U, bool Grey, int Step, class Reader>
  void RunWith(const Reader& reader, bool masked) const {
    // Step 0 stands for the general case, which takes offsets and step from the members at run
    // time.
    const SRgbOffsets o = Step ? SRgbOffsets{2, 1, 0} : offsets;
    auto op = [&reader, o](const uint8_t* p, uint8_t* d) {
      if constexpr (Grey) {
        // Luma is computed once per pixel and passed as all three channels; Put still stores just
        // those of its unit.
        const uint8_t y = reader.Grey(p);
        Put<U>(d, o, y, y, y);
      } else {
        uint8_t r, g, b;
        reader.Rgb(p, r, g, b);
        Put<U>(d, o, r, g, b);
      }
    };
    const uint8_t s = Step ? static_cast<uint8_t>(Step) : step;
    // The mask decision is made once per pass and becomes a template argument instead of a test
    // that is repeated for each pixel.
    if (masked)
      scaler.ForEachPixel<true>(source, xMap, yMap, dest, s, line, op);
    else
      scaler.ForEachPixel<false>(source, xMap, yMap, dest, s, line, op);
  }

  // Chooses the constant-layout loop by destination. Both the order and the pixel size have to
  // match: offsets 2, 1, 0 with step 4 run the Step 4 loop, while offsets 0, 1, 2 with step 3 fall
  // back to the general one.
  template <EUnit U, bool Grey, class Reader>
  void Run(const Reader& reader, bool masked) const {
    const bool bgr = offsets.r == 2 && offsets.g == 1 && offsets.b == 0;
    if (bgr && step == 3)
      RunWith<U, Grey, 3>(reader, masked);
    else if (bgr && step == 4)
      RunWith<U, Grey, 4>(reader, masked);
    else
      RunWith<U, Grey, 0>(reader, masked);
  }

  // Settles the source layout first and lets Run settle the destination layout, so a blue-first
  // source and destination meet in a loop with constants on both sides.
  template <EUnit U, bool Grey>
  void RunRgbSource(const SRgbReader& reader, bool masked) const {
    WithRgbReader(reader, [&](const auto& r) { Run<U, Grey>(r, masked); });
  }
};

}  // namespace

// ---------------------------------------------------------------------------
// CRgbVideoScaler

// The six maps of a 24/32-bit source: one pair per channel, same geometry.
#define LYRA_CHANNEL_MAPS(Class)                                              \
  void Class::InitializeXMaps() {                                             \
    for (CMemoryMap * m : {&mRedXMap, &mGreenXMap, &mBlueXMap})               \
      SetupMap(*m, mInputBytePerPixel, mInputWidth, mOutputWidth);            \
  }                                                                           \
  void Class::InitializeYMaps() {                                             \
    for (CMemoryMap * m : {&mRedYMap, &mGreenYMap, &mBlueYMap})               \
      SetupMap(*m, mInputLineSize, mInputHeight, mOutputHeight, mFieldVideo); \
  }                                                                           \
  void Class::TransformMaps() {                                               \
    TransformMap(mRedXMap, mRedYMap);                                         \
    TransformMap(mGreenXMap, mGreenYMap);                                     \
    TransformMap(mBlueXMap, mBlueYMap);                                       \
  }

// With a pixel size of zero CanPickRows says no, so the row path stays closed until the formats
// have been set.
CRgbVideoScaler::CRgbVideoScaler() {
  mOutputBytePerPixel = 0;
  mInputBytePerPixel = 0;
  mOutputLineSize = 0;
  mInputLineSize = 0;
  mInputRedOffset = mInputGreenOffset = mInputBlueOffset = 0;
  mOutputRedOffset = mOutputGreenOffset = mOutputBlueOffset = 0;
}

CRgbVideoScaler::~CRgbVideoScaler() = default;

LYRA_CHANNEL_MAPS(CRgbVideoScaler)

void CRgbVideoScaler::ColorScaleSelf() { DispatchRgbTarget(*this, mOutputColor, false); }

void CRgbVideoScaler::GreyScaleScaleSelf() { DispatchRgbTarget(*this, mOutputColor, true); }

// Copying needs the pixels of a line unchanged in format, number and order, hence the tests for
// colour, width, rotation and horizontal flip. The height isn't tested, because the vertical map
// chooses the line to copy and can repeat or skip lines. A mask rules copying out, as whole lines
// would cover the masked pixels.
bool CRgbVideoScaler::CanCopyLines() const {
  return mOutputColor == mInputColor && mOutputWidth == mInputWidth && mImageRotation == kImageRotationNone &&
         mImageFlip != kImageFlipHorizontal && !HasMask();
}

// The three channel maps of a 24/32-bit source share one geometry, so the
// passes address whole source pixels through the red maps and pick the
// channels by their offsets.
#define LYRA_RGB_PASS(Class, Name, Unit, Grey, Masked)                                              \
  void Class::Name() {                                                                              \
    SRgbTargetPass pass{*this,                                                                      \
                        CalculateDataStart(GetInputRgbDataStart(), mRedXMap, mRedYMap),             \
                        mRedXMap,                                                                   \
                        mRedYMap,                                                                   \
                        GetOutputDataStart(),                                                       \
                        mOutputBytePerPixel,                                                        \
                        mOutputLineSize,                                                            \
                        {mOutputRedOffset, mOutputGreenOffset, mOutputBlueOffset}};                 \
    pass.RunRgbSource<Unit, Grey>(SRgbReader{mInputRedOffset, mInputGreenOffset, mInputBlueOffset}, \
                                  (Masked) && HasMask());                                           \
  }

// The row picker knows only blue-first pixels of 3 or 4 bytes, and the two sides may differ, such
// as a 24-bit source with a 32-bit destination. It has no notion of a mask, so masked pictures
// take the pixel loop.
bool CRgbVideoScaler::CanPickRows() const {
  const auto bgr = [](uint8_t r, uint8_t g, uint8_t b) { return r == 2 && g == 1 && b == 0; };
  const auto whole = [](uint8_t step) { return step == 3 || step == 4; };
  return !HasMask() && whole(mInputBytePerPixel) && whole(mOutputBytePerPixel) &&
         bgr(mInputRedOffset, mInputGreenOffset, mInputBlueOffset) &&
         bgr(mOutputRedOffset, mOutputGreenOffset, mOutputBlueOffset) && color_rows::CanPickBgr();
}

// One picked row per destination line. A 24-bit source pixel is read with
// the byte after it, which lies inside the buffer except after the last
// pixel of the highest line the picture reads: that line's picks stay inside
// its pixels.
void CRgbVideoScaler::PickRows() {
  const uint8_t* src = CalculateDataStart(GetInputRgbDataStart(), mRedXMap, mRedYMap);
  const int32_t* xt = mRedXMap.GetTable();
  const int32_t* yt = mRedYMap.GetTable();
  uint8_t* dst = GetOutputDataStart();
  // The height test also protects the maximum below: for an empty range max_element returns the
  // end pointer, which must not be read.
  if (!xt || !yt || !src || !dst || mOutputHeight == 0) return;
  // Looks for the largest offset instead of taking the last entry, since a flipped picture can
  // read its highest line first. An enlarged picture may use that line several times: with offsets
  // 0, 0, 1920, 1920 the last two rows both get false and stay inside their pixels.
  const int32_t highest = *std::max_element(yt, yt + mOutputHeight);
  for (uint16_t i = 0; i < mOutputHeight; ++i, dst += mOutputLineSize)
    color_rows::PickBgr(src + yt[i], xt, mInputBytePerPixel, dst, mOutputBytePerPixel, mOutputWidth, yt[i] != highest);
}

void CRgbVideoScaler::ColorScaleSelfRgb() {
  // Tries the cheapest way first: whole lines, then picked rows, then the pixel loop. The pixel
  // loop is the only one of the three that honours a mask, and both shortcuts are refused when
  // there is one.
  if (!CanCopyLines()) {
    if (CanPickRows()) {
      PickRows();
      return;
    }
    SRgbTargetPass pass{*this,
                        CalculateDataStart(GetInputRgbDataStart(), mRedXMap, mRedYMap),
                        mRedXMap,
                        mRedYMap,
                        GetOutputDataStart(),
                        mOutputBytePerPixel,
                        mOutputLineSize,
                        {mOutputRedOffset, mOutputGreenOffset, mOutputBlueOffset}};
    pass.RunRgbSource<EUnit::kRgb, false>(SRgbReader{mInputRedOffset, mInputGreenOffset, mInputBlueOffset}, HasMask());
    return;
  }
  // Whole lines, picked by the vertical map: the pixels of the processing
  // area and nothing beyond them.
  CopyLines(CalculateDataStart(GetInputRgbDataStart(), mRedXMap, mRedYMap), mRedYMap,
            static_cast<size_t>(mInputWidth) * mInputBytePerPixel);
}

// Of these passes only GreyScaleSelfRgb tests the mask; the anaglyph passes write masked pixels as
// well. The colour and grey versions of a unit differ in the reader call alone and touch the same
// destination bytes.
LYRA_RGB_PASS(CRgbVideoScaler, ColorScaleSelfR, EUnit::kR, false, false)
LYRA_RGB_PASS(CRgbVideoScaler, ColorScaleSelfGB, EUnit::kGB, false, false)
LYRA_RGB_PASS(CRgbVideoScaler, ColorScaleSelfRg, EUnit::kRg, false, false)
LYRA_RGB_PASS(CRgbVideoScaler, ColorScaleSelfBg, EUnit::kBg, false, false)
LYRA_RGB_PASS(CRgbVideoScaler, ColorScaleSelfRb, EUnit::kRb, false, false)
LYRA_RGB_PASS(CRgbVideoScaler, ColorScaleSelfGb, EUnit::kGb, false, false)
LYRA_RGB_PASS(CRgbVideoScaler, GreyScaleSelfRgb, EUnit::kRgb, true, true)
LYRA_RGB_PASS(CRgbVideoScaler, GreyScaleSelfR, EUnit::kR, true, false)
LYRA_RGB_PASS(CRgbVideoScaler, GreyScaleSelfGB, EUnit::kGB, true, false)
LYRA_RGB_PASS(CRgbVideoScaler, GreyScaleSelfRg, EUnit::kRg, true, false)
LYRA_RGB_PASS(CRgbVideoScaler, GreyScaleSelfBg, EUnit::kBg, true, false)
LYRA_RGB_PASS(CRgbVideoScaler, GreyScaleSelfRb, EUnit::kRb, true, false)
LYRA_RGB_PASS(CRgbVideoScaler, GreyScaleSelfGb, EUnit::kGb, true, false)

#undef LYRA_RGB_PASS

// ---------------------------------------------------------------------------
// One map pair over a whole source pixel (16-bit and palette sources).

#define LYRA_PIXEL_MAPS(Class, WidthGetter)                                                                    \
  void Class::InitializeXMaps() { SetupMap(mXMap, mInputBytePerPixel, WidthGetter, mOutputWidth); }            \
  void Class::InitializeYMaps() { SetupMap(mYMap, mInputLineSize, mInputHeight, mOutputHeight, mFieldVideo); } \
  void Class::TransformMaps() { TransformMap(mXMap, mYMap); }

#define LYRA_PIXEL_PASS(Class, Name, Unit, Grey, Masked, ReaderExpr)                \
  void Class::Name() {                                                              \
    SRgbTargetPass pass{*this,                                                      \
                        CalculateDataStart(GetInputRgbDataStart(), mXMap, mYMap),   \
                        mXMap,                                                      \
                        mYMap,                                                      \
                        GetOutputDataStart(),                                       \
                        mOutputBytePerPixel,                                        \
                        mOutputLineSize,                                            \
                        {mOutputRedOffset, mOutputGreenOffset, mOutputBlueOffset}}; \
    pass.Run<Unit, Grey>(ReaderExpr, (Masked) && HasMask());                        \
  }

#define LYRA_PIXEL_PASSES(Class, MaskRgb, ReaderExpr)                                \
  LYRA_PIXEL_PASS(Class, ColorScaleSelfRgb, EUnit::kRgb, false, MaskRgb, ReaderExpr) \
  LYRA_PIXEL_PASS(Class, ColorScaleSelfR, EUnit::kR, false, false, ReaderExpr)       \
  LYRA_PIXEL_PASS(Class, ColorScaleSelfGB, EUnit::kGB, false, false, ReaderExpr)     \
  LYRA_PIXEL_PASS(Class, ColorScaleSelfRg, EUnit::kRg, false, false, ReaderExpr)     \
  LYRA_PIXEL_PASS(Class, ColorScaleSelfBg, EUnit::kBg, false, false, ReaderExpr)     \
  LYRA_PIXEL_PASS(Class, ColorScaleSelfRb, EUnit::kRb, false, false, ReaderExpr)     \
  LYRA_PIXEL_PASS(Class, ColorScaleSelfGb, EUnit::kGb, false, false, ReaderExpr)     \
  LYRA_PIXEL_PASS(Class, GreyScaleSelfRgb, EUnit::kRgb, true, MaskRgb, ReaderExpr)   \
  LYRA_PIXEL_PASS(Class, GreyScaleSelfR, EUnit::kR, true, false, ReaderExpr)         \
  LYRA_PIXEL_PASS(Class, GreyScaleSelfGB, EUnit::kGB, true, false, ReaderExpr)       \
  LYRA_PIXEL_PASS(Class, GreyScaleSelfRg, EUnit::kRg, true, false, ReaderExpr)       \
  LYRA_PIXEL_PASS(Class, GreyScaleSelfBg, EUnit::kBg, true, false, ReaderExpr)       \
  LYRA_PIXEL_PASS(Class, GreyScaleSelfRb, EUnit::kRb, true, false, ReaderExpr)       \
  LYRA_PIXEL_PASS(Class, GreyScaleSelfGb, EUnit::kGb, true, false, ReaderExpr)

// ---------------------------------------------------------------------------
// CRgb16toRgbVideoScaler: only the full-colour passes test the mask.

CRgb16toRgbVideoScaler::~CRgb16toRgbVideoScaler() = default;

// One map pair is enough, since a single address reaches the whole word with its three channels.
// The horizontal map spans GetInputYWidth() pixels, where CRgb16VideoScaler uses mInputWidth.
LYRA_PIXEL_MAPS(CRgb16toRgbVideoScaler, GetInputYWidth())

void CRgb16toRgbVideoScaler::ColorScaleSelf() { DispatchRgbTarget(*this, mOutputColor, false); }

void CRgb16toRgbVideoScaler::GreyScaleScaleSelf() { DispatchRgbTarget(*this, mOutputColor, true); }

// The reader expression is evaluated anew in each generated method, so a changed mInputColor takes
// effect at the next pass.
LYRA_PIXEL_PASSES(CRgb16toRgbVideoScaler, true, SRgb16Reader(mInputColor))

// ---------------------------------------------------------------------------
// CRgb8toRgbVideoScaler: palette tables, no mask test.

CRgb8VideoScaler::~CRgb8VideoScaler() = default;

// Until SetPalette has set an index, pixels with that index come out black in colour and in grey.
CRgb8toRgbVideoScaler::CRgb8toRgbVideoScaler() {
  std::memset(mRed, 0, sizeof mRed);
  std::memset(mGreen, 0, sizeof mGreen);
  std::memset(mBlue, 0, sizeof mBlue);
  std::memset(mGrey, 0, sizeof mGrey);
}

CRgb8toRgbVideoScaler::~CRgb8toRgbVideoScaler() = default;

LYRA_PIXEL_MAPS(CRgb8toRgbVideoScaler, GetInputYWidth())

void CRgb8toRgbVideoScaler::SetPalette(uint8_t red, uint8_t green, uint8_t blue, uint8_t index) {
  // Sets one entry; the luma is worked out here so that a grey pass needs one lookup per pixel and
  // no arithmetic. All four tables have to change together, or the grey picture would no longer
  // match the colours.
  mRed[index] = red;
  mGreen[index] = green;
  mBlue[index] = blue;
  mGrey[index] = UColorSpace::RGBtoY(red, green, blue);
}

void CRgb8toRgbVideoScaler::ColorScaleSelf() { DispatchRgbTarget(*this, mOutputColor, false); }

void CRgb8toRgbVideoScaler::GreyScaleScaleSelf() { DispatchRgbTarget(*this, mOutputColor, true); }

// The extra parentheses around the reader are needed: braces don't protect commas in a macro call,
// and the initializer would be split into several arguments. The false turns the mask test off for
// the full-colour passes too.
LYRA_PIXEL_PASSES(CRgb8toRgbVideoScaler, false, (SPaletteReader{mRed, mGreen, mBlue, mGrey}))

#undef LYRA_PIXEL_PASSES
#undef LYRA_PIXEL_PASS

// ---------------------------------------------------------------------------
// 16-bit destinations: one word per pixel.

namespace {
// The op gets a source pixel address and returns the finished destination word; storing it is left
// to this function. Callers thereby share one loop for moved, converted, packed and looked-up
// words.
template <class Scaler, class Op>
void RunWordPass(const Scaler& s, const uint8_t* src, const CResizeMap& xMap, const CResizeMap& yMap, uint8_t* dst,
                 uint8_t step, intptr_t line, bool masked, Op op) {
  auto write = [&op](const uint8_t* p, uint8_t* d) { WriteWord(d, op(p)); };
  if (masked)
    s.template ForEachPixel<true>(src, xMap, yMap, dst, step, line, write);
  else
    s.template ForEachPixel<false>(src, xMap, yMap, dst, step, line, write);
}

// Packs with the layout chosen once per frame.
template <class Scaler, class Reader>
void RunPackPass(const Scaler& s, const uint8_t* src, const CResizeMap& xMap, const CResizeMap& yMap, uint8_t* dst,
                 uint8_t step, intptr_t line, bool masked, bool to555, bool grey, const Reader& reader) {
  // Each packing lambda has its own type, so the loop is compiled separately for 555 and 565 and
  // the layout isn't tested per pixel. Both inner lambdas hold the reader by reference, which is
  // fine because the pass ends before this call does.
  auto run = [&](auto pack) {
    if (grey)
      RunWordPass(s, src, xMap, yMap, dst, step, line, masked, [&reader, pack](const uint8_t* p) {
        const uint8_t y = reader.Grey(p);
        return pack(y, y, y);
      });
    else
      RunWordPass(s, src, xMap, yMap, dst, step, line, masked, [&reader, pack](const uint8_t* p) {
        uint8_t r, g, b;
        reader.Rgb(p, r, g, b);
        return pack(r, g, b);
      });
  };
  if (to555)
    run([](uint8_t r, uint8_t g, uint8_t b) { return UColorSpace::MakeRgb555(r, g, b); });
  else
    run([](uint8_t r, uint8_t g, uint8_t b) { return UColorSpace::MakeRgb565(r, g, b); });
}
}  // namespace

CRgb16VideoScaler::~CRgb16VideoScaler() = default;

// The horizontal map covers mInputWidth pixels, the same width the line copy below uses for its
// byte count.
LYRA_PIXEL_MAPS(CRgb16VideoScaler, mInputWidth)

void CRgb16VideoScaler::ColorScaleSelf() {
  // Both sides must be 555 or 565; otherwise the destination is left as it was.
  if (!Is16BitTarget(mOutputColor) || !Is16BitTarget(mInputColor)) return;
  const uint8_t* src = CalculateDataStart(GetInputRgbDataStart(), mXMap, mYMap);
  uint8_t* dst = GetOutputDataStart();
  const bool masked = HasMask();
  if (mOutputColor == mInputColor) {
    // Same conditions as CanCopyLines, with the colour already compared. Two bytes per pixel give
    // the length, so 640 pixels copy 1280 bytes of each line.
    if (mOutputWidth == mInputWidth && mImageRotation == kImageRotationNone && mImageFlip != kImageFlipHorizontal &&
        !masked) {
      CopyLines(src, mYMap, static_cast<size_t>(mInputWidth) * 2);
      return;
    }
    // The layouts agree, so words move unchanged; resizing, rotation, flip and mask are handled by
    // the maps and the loop.
    RunWordPass(*this, src, mXMap, mYMap, dst, mOutputBytePerPixel, mOutputLineSize, masked,
                [](const uint8_t* p) { return ReadWord(p); });
  } else if (mInputColor == kColorRgb555) {
    RunWordPass(*this, src, mXMap, mYMap, dst, mOutputBytePerPixel, mOutputLineSize, masked, [](const uint8_t* p) {
      const uint16_t w = ReadWord(p);
      // Red and green move up one bit and blue stays. The mask clears the new lowest green bit,
      // into which the top blue bit would otherwise slide. White 0x7FFF becomes 0xFFC0 | 0x1F =
      // 0xFFDF, so full green arrives as 62 of 63.
      return static_cast<uint16_t>(((w << 1) & 0xFFC0) | (w & 0x001F));
    });
  } else {
    RunWordPass(*this, src, mXMap, mYMap, dst, mOutputBytePerPixel, mOutputLineSize, masked, [](const uint8_t* p) {
      const uint16_t w = ReadWord(p);
      // Red and green move down one bit and green loses its lowest bit. Without the mask that bit
      // would land in the top bit of blue: 0x0020 would turn into 0x0010. Pure green 0x07E0
      // becomes 0x03F0, masked to 0x03E0, which is full green in 555.
      return static_cast<uint16_t>(((w >> 1) & 0x7FE0) | (w & 0x001F));
    });
  }
}

void CRgb16VideoScaler::GreyScaleScaleSelf() {
  if (!Is16BitTarget(mOutputColor) || !Is16BitTarget(mInputColor)) return;
  // Even with equal formats there is no line copy here, since the words have to be unpacked to
  // luma and packed again in the output layout.
  RunPackPass(*this, CalculateDataStart(GetInputRgbDataStart(), mXMap, mYMap), mXMap, mYMap, GetOutputDataStart(),
              mOutputBytePerPixel, mOutputLineSize, HasMask(), mOutputColor == kColorRgb555, true,
              SRgb16Reader(mInputColor));
}

// ---------------------------------------------------------------------------
// CRgbtoRgb16VideoScaler

CRgbtoRgb16VideoScaler::~CRgbtoRgb16VideoScaler() = default;

// Same geometry as in CRgbVideoScaler: the source is again whole 24-bit or 32-bit pixels,
// addressed through the red pair.
LYRA_CHANNEL_MAPS(CRgbtoRgb16VideoScaler)

#undef LYRA_CHANNEL_MAPS

void CRgbtoRgb16VideoScaler::ColorScaleSelf() {
  if (!Is16BitTarget(mOutputColor)) return;
  // The source order is settled here and the 555 or 565 layout inside RunPackPass, both before the
  // pixel loop starts. This scaler honours the mask in colour and in grey.
  WithRgbReader(SRgbReader{mInputRedOffset, mInputGreenOffset, mInputBlueOffset}, [&](const auto& reader) {
    RunPackPass(*this, CalculateDataStart(GetInputRgbDataStart(), mRedXMap, mRedYMap), mRedXMap, mRedYMap,
                GetOutputDataStart(), mOutputBytePerPixel, mOutputLineSize, HasMask(), mOutputColor == kColorRgb555,
                false, reader);
  });
}

void CRgbtoRgb16VideoScaler::GreyScaleScaleSelf() {
  if (!Is16BitTarget(mOutputColor)) return;
  // Differs from the colour version in the grey flag only, which makes RunPackPass pack the luma
  // as all three channels.
  WithRgbReader(SRgbReader{mInputRedOffset, mInputGreenOffset, mInputBlueOffset}, [&](const auto& reader) {
    RunPackPass(*this, CalculateDataStart(GetInputRgbDataStart(), mRedXMap, mRedYMap), mRedXMap, mRedYMap,
                GetOutputDataStart(), mOutputBytePerPixel, mOutputLineSize, HasMask(), mOutputColor == kColorRgb555,
                true, reader);
  });
}

// ---------------------------------------------------------------------------
// CRgb8toRgb16VideoScaler: palette tables, no mask test.

CRgb8toRgb16VideoScaler::CRgb8toRgb16VideoScaler() {
  // Zero is black in both layouts, so indices without a palette entry draw black.
  std::memset(mRgb565, 0, sizeof mRgb565);
  std::memset(mRgb555, 0, sizeof mRgb555);
  std::memset(mGreyRgb565, 0, sizeof mGreyRgb565);
  std::memset(mGreyRgb555, 0, sizeof mGreyRgb555);
}

CRgb8toRgb16VideoScaler::~CRgb8toRgb16VideoScaler() = default;

LYRA_PIXEL_MAPS(CRgb8toRgb16VideoScaler, GetInputYWidth())

#undef LYRA_PIXEL_MAPS

void CRgb8toRgb16VideoScaler::SetPalette(uint8_t red, uint8_t green, uint8_t blue, uint8_t index) {
  // Packs the entry for both layouts, in colour and in grey, so the output format or the grey mode
  // can change without loading the palette again. A pass then costs one lookup per pixel.
  const uint8_t y = UColorSpace::RGBtoY(red, green, blue);
  mRgb565[index] = UColorSpace::MakeRgb565(red, green, blue);
  mRgb555[index] = UColorSpace::MakeRgb555(red, green, blue);
  mGreyRgb565[index] = UColorSpace::MakeRgb565(y, y, y);
  mGreyRgb555[index] = UColorSpace::MakeRgb555(y, y, y);
}

void CRgb8toRgb16VideoScaler::ColorScaleSelf() {
  if (!Is16BitTarget(mOutputColor)) return;
  // The table is chosen once per pass and the lambda keeps a pointer into this object. Any value
  // other than kColorRgb555 means 565 here, because the line above has let only these two through.
  const uint16_t* table = mOutputColor == kColorRgb555 ? mRgb555 : mRgb565;
  RunWordPass(*this, CalculateDataStart(GetInputRgbDataStart(), mXMap, mYMap), mXMap, mYMap, GetOutputDataStart(),
              mOutputBytePerPixel, mOutputLineSize, false, [table](const uint8_t* p) { return table[*p]; });
}

void CRgb8toRgb16VideoScaler::GreyScaleScaleSelf() {
  if (!Is16BitTarget(mOutputColor)) return;
  // Same loop as in colour, with the tables whose words were packed from luma; masked pixels are
  // written here too.
  const uint16_t* table = mOutputColor == kColorRgb555 ? mGreyRgb555 : mGreyRgb565;
  RunWordPass(*this, CalculateDataStart(GetInputRgbDataStart(), mXMap, mYMap), mXMap, mYMap, GetOutputDataStart(),
              mOutputBytePerPixel, mOutputLineSize, false, [table](const uint8_t* p) { return table[*p]; });
}

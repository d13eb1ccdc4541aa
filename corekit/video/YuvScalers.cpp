/*
 * Scales pictures and changes their colour format in one pass: into YUV or luma layouts from YUV,
 * RGB and palette sources, and from YUV into RGB. The maps of a scaler are tables of source byte
 * offsets, one per destination column and one per destination line, so the loops find a sample by
 * adding two offsets to a start corner. The maps have to be set up and then transformed before a
 * ColorScaleSelf or GreyScaleScaleSelf call, which picks a layout; Run then describes the planes
 * as jobs and hands them to the row loops. Unmasked frames take quicker row kernels where the maps
 * allow it, while masked planes are tested sample by sample. A source too small to hold chroma
 * reads one grey byte through maps whose steps are zero.
 */
#include "corekit/video/YuvScalers.h"

#include <cstddef>
#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>
#include <vector>

#include "corekit/video/ColorRows.h"
#include "corekit/video/ColorSpace.h"

namespace {

// ---- sources ------------------------------------------------------------------
// A source gives the value of one destination sample: Row() picks the source
// line by its byte offset from the start corner, operator() the sample by its
// byte offset inside that line.

struct PlaneSource {
  // The start corner from CalculateDataStart, not necessarily the lowest address of the plane: the
  // map offsets are relative to it. Row() has to run before the first sample is read, since row
  // starts out null.
  const uint8_t* base;
  const uint8_t* row = nullptr;
  void Row(int32_t y) { row = base + y; }
  uint8_t operator()(int32_t x) const { return row[x]; }
};

// Ignores both offsets, so WritePlane can fill a plane with one value while still following the
// destination's steps, odd last samples and line size. The grey modes use it for U and V.
struct ConstSource {
  uint8_t value;
  void Row(int32_t) {}
  uint8_t operator()(int32_t) const { return value; }
};

// The values are template arguments and also indexes: the palette scaler looks up its tables {mY,
// mCb, mCr} by them, so the order here and there must stay the same.
enum EComponent { kCompY, kCompCb, kCompCr };

// The branch is settled at compile time, so a plane's loop holds the conversion of its own
// component alone. A value of C other than the first two yields Cr.
template <int C>
uint8_t Component(uint8_t r, uint8_t g, uint8_t b) {
  if constexpr (C == kCompY)
    return UColorSpace::RGBtoY(r, g, b);
  else if constexpr (C == kCompCb)
    return UColorSpace::RGBtoCb(r, g, b);
  else
    return UColorSpace::RGBtoCr(r, g, b);
}

// The channel offsets are already inside the three bases, so one map offset x reaches the red,
// green and blue bytes of the same pixel. Each sample is converted from a single source pixel,
// without averaging neighbours.
template <int C>
struct RgbSource {
  const uint8_t* baseR;
  const uint8_t* baseG;
  const uint8_t* baseB;
  const uint8_t* r = nullptr;
  const uint8_t* g = nullptr;
  const uint8_t* b = nullptr;
  void Row(int32_t y) {
    r = baseR + y;
    g = baseG + y;
    b = baseB + y;
  }
  uint8_t operator()(int32_t x) const { return Component<C>(r[x], g[x], b[x]); }
};

struct Rgb16Layout {
  uint16_t rm, gm, bm;
  uint8_t rs, gs, bs;
  // Picks the masks and shifts of the 16-bit word. Whatever is not RGB565 is read as RGB555, so
  // the caller has to make sure that the input is one of the two.
  static Rgb16Layout For(EColorFormat input) {
    if (input == kColorRgb565)
      return {UColorSpace::sRGB565RMask,  UColorSpace::sRGB565GMask,  UColorSpace::sRGB565BMask,
              UColorSpace::sRGB565RShift, UColorSpace::sRGB565GShift, UColorSpace::sRGB565BShift};
    return {UColorSpace::sRGB555RMask,  UColorSpace::sRGB555GMask,  UColorSpace::sRGB555BMask,
            UColorSpace::sRGB555RShift, UColorSpace::sRGB555GShift, UColorSpace::sRGB555BShift};
  }
};

template <int C>
struct Rgb16Source {
  const uint8_t* base;
  Rgb16Layout l;
  const uint8_t* row = nullptr;
  void Row(int32_t y) { row = base + y; }
  uint8_t operator()(int32_t x) const {
    // Joins the bytes low byte first, independent of the machine's byte order and of the address
    // being even. The bytes 0x1F, 0x00 give 0x001F, which sets only the five lowest bits.
    const uint16_t p = static_cast<uint16_t>(row[x] | (row[x + 1] << 8));
    return Component<C>(UColorSpace::RGB16toR(p, l.rm, l.rs), UColorSpace::RGB16toG(p, l.gm, l.gs),
                        UColorSpace::RGB16toB(p, l.bm, l.bs));
  }
};

// The colour conversion was done once per palette entry, so a sample costs two reads: the index,
// then the table of the wanted component.
struct PaletteSource {
  const uint8_t* base;
  const uint8_t* table;
  const uint8_t* row = nullptr;
  void Row(int32_t y) { row = base + y; }
  uint8_t operator()(int32_t x) const { return table[row[x]]; }
};

// ---- destination planes -------------------------------------------------------

// Offset of the last source sample along a built map: the sample for a
// destination sample past the map's end (odd last column or line).
int32_t LastSample(const CResizeMap& m) {
  // A byte offset, not an index: 5 input samples that lie 2 bytes apart give (5 - 1) * 2 = 8. An
  // empty input gives 0 instead of a negative offset.
  return m.GetInputLength() == 0 ? 0 : (m.GetInputLength() - 1) * static_cast<int32_t>(m.GetGap());
}

// The first chroma byte of a YUV source, or the grey chroma when the frame is
// too small to hold a chroma sample (a width of 1 in 4:2:2, below 4 in YVU9...).
bool HasSourceChroma(const CVideoProcessor& p) { return p.GetInputUWidth() != 0 && p.GetInputUHeight() != 0; }

// The offset is left out for the grey byte, because that pointer addresses a single value. This
// pairs with ChromaGap and ChromaLineGap: without their zero steps the maps would lead past that
// byte.
uint8_t* SourceChroma(const CVideoProcessor& p, uint8_t* start, uint8_t offset, uint8_t* grey) {
  return HasSourceChroma(p) ? start + offset : grey;
}

// Steps of the chroma maps: none when the grey byte stands in for the planes,
// so that every sample reads that byte.
uint8_t ChromaGap(const CVideoProcessor& p, uint8_t bytes) { return HasSourceChroma(p) ? bytes : 0; }

// Signed, unlike ChromaGap, because line sizes may be negative.
int16_t ChromaLineGap(const CVideoProcessor& p, int16_t line) { return HasSourceChroma(p) ? line : 0; }

// The work of one destination plane: which source offsets to read and where the results go. The
// table pointers are borrowed from the scaler's maps, so a job is valid only until those maps are
// set up again; the Run methods build new jobs for each call.
struct PlaneJob {
  const int32_t* xt = nullptr;
  const int32_t* yt = nullptr;
  int cols = 0;
  int rows = 0;
  // The byte offsets used for the extra column and the extra row, for which the tables have no
  // entry.
  int32_t xLast = 0;
  int32_t yLast = 0;
  bool extraCol = false;  // one more sample past the map, for an odd last column
  bool extraRow = false;
  uint8_t* dst = nullptr;
  int step = 0;
  int line = 0;
  bool twoBytes = false;  // the value goes into the byte after too
  // Mask pixel of sample (j, i): (j * maskX + maskXAdd, i * maskY), kept inside the picture.
  bool masked = false;
  int maskX = 1;
  int maskXAdd = 0;
  int maskY = 1;
};

// Couples a horizontal and a vertical map with a destination. A map without a table counts as 0
// samples, so the loops don't index a null pointer and IsEmpty can drop the job.
PlaneJob MakeJob(const CResizeMap& xm, const CResizeMap& ym, uint8_t* dst, int step, int line) {
  PlaneJob j;
  j.xt = xm.GetTable();
  j.yt = ym.GetTable();
  j.cols = xm.GetTable() ? xm.GetOutputLength() : 0;
  j.rows = ym.GetTable() ? ym.GetOutputLength() : 0;
  j.xLast = LastSample(xm);
  j.yLast = LastSample(ym);
  j.dst = dst;
  j.step = step;
  j.line = line;
  return j;
}

// Nothing to write: no sample in a row or no row, counting the samples that an
// odd last column or line adds (a picture of one column has no whole pair).
bool IsEmpty(const PlaneJob& j, bool extraCol) {
  // extraCol is passed in and not read from the job, because RgbChromaRows decides for U and V
  // together and one of the two planes may have the extra sample while the other has not.
  return (j.cols == 0 && !extraCol) || (j.rows == 0 && !j.extraRow) || j.dst == nullptr;
}

// True when n samples can be read straight from the source line, as with the offsets 0, 1, 2, 3. A
// count of 0 is an identity too.
bool IsIdentity(const int32_t* t, int n) {
  for (int j = 0; j < n; ++j)
    if (t[j] != j) return false;
  return true;
}

// Writes one plane, taking the samples from src. For each line it sets the source row and then
// takes one of four ways: tested against the mask, copied or picked as bytes, doubled into two
// bytes, or converted sample by sample. Each of them also has to handle the extra last column,
// which lies at index cols and reads xLast.
template <class Src>
void WritePlane(const CVideoScaler& s, const PlaneJob& job, Src src) {
  if (IsEmpty(job, job.extraCol)) return;
  const int rows = job.rows + (job.extraRow ? 1 : 0);
  const int cols = job.cols;
  const int32_t* xt = job.xt;
  const int step = job.step;
  // The job's flag says whether the plane obeys a mask, HasMask() whether there is one; the tests
  // need both.
  const bool masked = job.masked && s.HasMask();
  const bool two = job.twoBytes;
  bool copy = false;
  // A copy is possible only when source bytes are stored unchanged side by side: sources that
  // convert, doubled samples, gaps in the destination and skipped pixels all rule it out. An
  // unscaled planar picture gets here.
  if constexpr (std::is_same_v<Src, PlaneSource>) copy = !masked && !two && step == 1 && IsIdentity(xt, cols);
  // Bytes of a plane picked into a plane: through the byte picker.
  const bool pick = std::is_same_v<Src, PlaneSource> && !masked && !two && step == 1 && !copy;
  // Built once per plane and used for all its lines; when another way is taken it is given a count
  // of 0.
  const color_rows::CBytePicker picker(xt, pick ? cols : 0);
  std::vector<int32_t> maskCols;
  const int32_t* mxt = nullptr;
  if (masked) {
    const int w = s.GetOutputWidth();
    mxt = s.GetMaskXTable();
    // One entry more than cols, for the extra column. With an output 5 pixels wide, 2 whole chroma
    // samples, maskX 2 and maskXAdd 1, the mask pixels are 1, 3 and, for the extra sample, min(5,
    // 4) = 4. Without the limit the last one would read past the mask's horizontal table.
    maskCols.resize(static_cast<size_t>(cols) + 1);
    for (int j = 0; j <= cols; ++j) maskCols[j] = mxt[std::min(j * job.maskX + job.maskXAdd, w - 1)];
  }
  for (int i = 0; i < rows; ++i) {
    // Only the extra row has no entry in yt; it repeats the last source line.
    src.Row(i < job.rows ? job.yt[i] : job.yLast);
    uint8_t* d = job.dst + static_cast<std::ptrdiff_t>(i) * job.line;
    if (masked) {
      const int h = s.GetOutputHeight();
      const uint8_t* ml = s.GetMaskLine(static_cast<uint16_t>(std::min(i * job.maskY, h - 1)));
      for (int j = 0; j < cols; ++j) {
        if (ml[maskCols[j]]) {
          const uint8_t v = src(xt[j]);
          d[j * step] = v;
          if (two) d[j * step + 1] = v;
        }
      }
      // Tested on its own, because the loop above ends at cols, the number of map entries.
      if (job.extraCol && ml[maskCols[cols]]) {
        const uint8_t v = src(job.xLast);
        d[cols * step] = v;
        if (two) d[cols * step + 1] = v;
      }
      continue;
    }
    if constexpr (std::is_same_v<Src, PlaneSource>) {
      if (copy || pick) {
        if (copy)
          std::memcpy(d, src.row, static_cast<size_t>(cols));
        else
          picker.Pick(src.row, d);
        // The copy and the picker cover just the cols samples of the map, so the extra one is
        // added here.
        if (job.extraCol) d[cols] = src(job.xLast);
        continue;
      }
    }
    if (two) {
      for (int j = 0; j < cols; ++j) {
        const uint8_t v = src(xt[j]);
        d[j * step] = v;
        d[j * step + 1] = v;
      }
    } else if (step == 1) {
      // Eight samples to one word: a store for every eight loads.
      int j = 0;
      for (; j + 8 <= cols; j += 8) {
        uint64_t w = 0;
        // Sample k goes to bits 8k and up, so that on a little-endian machine the store puts it at
        // d[j + k]. The static_assert on the byte order further down guards this packing too.
        for (int k = 0; k < 8; ++k) w |= static_cast<uint64_t>(src(xt[j + k])) << (8 * k);
        std::memcpy(d + j, &w, 8);
      }
      // The up to 7 samples left over: with cols 21, the words cover 0 to 15 and this loop writes
      // 16 to 20.
      for (; j < cols; ++j) d[j] = src(xt[j]);
    } else {
      for (int j = 0; j < cols; ++j) d[j * step] = src(xt[j]);
    }
    if (job.extraCol) {
      const uint8_t v = src(job.xLast);
      d[cols * step] = v;
      if (two) d[cols * step + 1] = v;
    }
  }
}

// Sampling of a YUV-target layout by output colour.
EYuvTargetLayout LayoutOf(EColorFormat c) {
  // Formats that are not listed fall through to the anaglyph test below. If that fails as well the
  // result is kNone, for which the dispatchers write nothing.
  switch (static_cast<int>(c)) {
    case kColorAyuv:
      return EYuvTargetLayout::k444;
    case kColorUyvy:
    case kColorYuy2:
    case kColorYvyu:
      return EYuvTargetLayout::k422;
    case kColorIyuv:
    case kColorYv12:
    case kColorI420:
      return EYuvTargetLayout::k420;
    case kColorYvu9:
      return EYuvTargetLayout::kYvu9;
    case kColorLuma:
      return EYuvTargetLayout::kLuma;
    default:
      break;
  }
  // Grey anaglyph unit 3 stores each luma value in two neighbouring bytes, while the other units
  // store it in one.
  if (IsGreyAnaglyphColor(c)) return GetAnaglyphUnit(c) == 3 ? EYuvTargetLayout::kLuma2 : EYuvTargetLayout::kLuma;
  return EYuvTargetLayout::kNone;
}

// The per-frame plan shared by the YUV-target scalers: where each destination
// plane lies and which of its samples are written.
struct SYuvTarget {
  // For the luma layouts u and v stay at their defaults; hasChroma tells the Run methods to stop
  // after the luma plane.
  PlaneJob y, u, v;
  bool hasChroma = false;
};

// Chroma subsampling of a layout.
int ChromaStep(EYuvTargetLayout l) {
  // Pixels per chroma sample across a line. PlanTarget uses the same number down the lines too,
  // except for 4:2:2, which has a chroma line for each picture line.
  switch (l) {
    case EYuvTargetLayout::k422:
    case EYuvTargetLayout::k420:
      return 2;
    case EYuvTargetLayout::kYvu9:
      return 4;
    default:
      return 1;
  }
}

// Fills in the destination side of the three plane jobs. chromaMaskX/Add give
// the mask pixel of a chroma sample (the 4:2:0 rule differs by source).
SYuvTarget PlanTarget(const CVideoScaler& s, EYuvTargetLayout layout, const CResizeMap* xm[3], const CResizeMap* ym[3],
                      uint8_t yOff, uint8_t uOff, uint8_t vOff, bool maskTests, int chroma420MaskAdd) {
  SYuvTarget t;
  const int W = s.GetOutputWidth();
  const int H = s.GetOutputHeight();
  // The byte offset selects the component inside a packed pixel group. Step and line size are
  // those of the destination, while the tables of the maps hold source offsets.
  t.y = MakeJob(*xm[0], *ym[0], s.GetOutputYDataStart() + yOff, s.GetOutputYBytePerPixel(), s.GetOutputYLineSize());
  t.y.masked = maskTests;
  t.y.twoBytes = layout == EYuvTargetLayout::kLuma2;
  // The destination's chroma starts and line sizes are not asked for here, as a luma layout has no
  // such planes.
  if (layout == EYuvTargetLayout::kLuma || layout == EYuvTargetLayout::kLuma2) return t;
  t.hasChroma = true;
  t.u = MakeJob(*xm[1], *ym[1], s.GetOutputUDataStart() + uOff, s.GetOutputUBytePerPixel(), s.GetOutputULineSize());
  t.v = MakeJob(*xm[2], *ym[2], s.GetOutputVDataStart() + vOff, s.GetOutputVBytePerPixel(), s.GetOutputVLineSize());
  const int cs = ChromaStep(layout);
  for (PlaneJob* c : {&t.u, &t.v}) {
    c->masked = maskTests;
    c->maskX = cs;
    c->maskY = layout == EYuvTargetLayout::k422 ? 1 : cs;
    // Which pixel of a pair decides about its 4:2:0 chroma sample. Sample 3 looks at mask pixel 3
    // * 2 + 1 = 7 with an addition of 1, as the YUV, 16-bit and palette scalers pass it, and at
    // pixel 6 with 0, as the 24/32-bit RGB scaler does.
    c->maskXAdd = layout == EYuvTargetLayout::k420 ? chroma420MaskAdd : 0;
  }
  // Without subsampling no pixels are left over, whatever the width and height.
  if (cs == 1) return t;
  // Pixels left over by an odd width or height still get chroma when the
  // destination line or plane has room for one more sample.
  const int X = s.GetOutputX();
  const int Y = s.GetOutputY();
  const bool packed = layout == EYuvTargetLayout::k422;
  // The byte at which the output area starts inside its chroma line. A packed pair takes 4 bytes,
  // so X = 6 gives 4 * 3 = 12; in a 4:2:0 plane the same X gives 3.
  const int lineStart = packed ? 4 * (X / 2) : X / cs;
  if (W % cs != 0) {
    // The extra sample must lie inside the line. With X = 0, W = 5, two whole samples 4 bytes
    // apart and offset 1, it would land on byte 9, so a line of 12 bytes takes it and a line of 9
    // does not. U and V are tested apart because their offsets differ.
    t.u.extraCol = lineStart + t.u.cols * t.u.step + uOff < t.u.line;
    t.v.extraCol = lineStart + t.v.cols * t.v.step + vOff < t.v.line;
  }
  if (!packed && H % cs != 0) {
    // The plane must have a line below the whole ones. With H = 5 at Y = 0 and 2 chroma rows, a
    // target 6 lines high has 3 chroma lines, so there is room; a target of 5 lines has 2 and the
    // extra row is dropped.
    const bool room = Y / cs + t.u.rows < s.GetTargetHeight() / cs;
    t.u.extraRow = room;
    t.v.extraRow = room;
  }
  return t;
}

}  // namespace

namespace {

// The loops of the YUV-target scalers, chosen by the output layout. The
// luma layouts are grey already and take the same loop in both modes.
template <class S>
void DispatchYuvTarget(S& s, EYuvTargetLayout layout, bool grey) {
  switch (layout) {
    case EYuvTargetLayout::k444:
      grey ? s.GreyScaleScaleSelfYuv444() : s.ColorScaleSelfYuv444();
      break;
    case EYuvTargetLayout::k422:
      grey ? s.GreyScaleScaleSelfYuv422() : s.ColorScaleSelfYuv422();
      break;
    case EYuvTargetLayout::k420:
      grey ? s.GreyScaleScaleSelfYuv420Planar() : s.ColorScaleSelfYuv420Planar();
      break;
    case EYuvTargetLayout::kYvu9:
      grey ? s.GreyScaleScaleSelfYuv9Planar() : s.ColorScaleSelfYuv9Planar();
      break;
    case EYuvTargetLayout::kLuma:
      s.ScaleSelfY();
      break;
    case EYuvTargetLayout::kLuma2:
      s.ScaleSelfY2();
      break;
    // An output colour without a YUV layout leaves the destination untouched.
    case EYuvTargetLayout::kNone:
      break;
  }
}

// The same for the one-sample sources (16-bit words, palette indexes).
template <class S>
void DispatchPixelToYuv(S& s, EYuvTargetLayout layout, bool grey) {
  switch (layout) {
    case EYuvTargetLayout::k444:
      grey ? s.GreyScaleScaleSelfRgb16toYuv444() : s.ColorScaleSelfRgb16toYuv444();
      break;
    case EYuvTargetLayout::k422:
      grey ? s.GreyScaleScaleSelfRgb16toYuv422() : s.ColorScaleSelfRgb16toYuv422();
      break;
    case EYuvTargetLayout::k420:
      grey ? s.GreyScaleScaleSelfRgb16toYuv420Planar() : s.ColorScaleSelfRgb16toYuv420Planar();
      break;
    case EYuvTargetLayout::kYvu9:
      grey ? s.GreyScaleScaleSelfRgb16toYuv9Planar() : s.ColorScaleSelfRgb16toYuv9Planar();
      break;
    case EYuvTargetLayout::kLuma:
    case EYuvTargetLayout::kLuma2:
      // Both luma layouts share this method. It works out the layout from the output colour again,
      // so the doubling of kLuma2 is not lost here.
      s.ScaleSelfRgb16toY();
      break;
    case EYuvTargetLayout::kNone:
      break;
  }
}

}  // namespace

// ---- CYuvVideoScaler ------------------------------------------------------------

CYuvVideoScaler::~CYuvVideoScaler() = default;

// The gap of a horizontal map is the number of bytes between two samples, so the table entries can
// be added to a row pointer as they are. Each chroma map leads from the source's chroma width to
// the destination's, without a detour over full resolution.
void CYuvVideoScaler::InitializeXMaps() {
  SetupMap(mYXMap, mInputYBytePerPixel, GetInputYWidth(), GetOutputYWidth());
  SetupMap(mUXMap, ChromaGap(*this, mInputUBytePerPixel), GetInputUWidth(), GetOutputUWidth());
  SetupMap(mVXMap, ChromaGap(*this, mInputVBytePerPixel), GetInputVWidth(), GetOutputVWidth());
}

// Here the gap is the line size, which makes the entries line offsets in bytes. The field setting
// concerns the choice of lines and is therefore given to the vertical maps only.
void CYuvVideoScaler::InitializeYMaps() {
  SetupMap(mYYMap, mInputYLineSize, GetInputYHeight(), GetOutputYHeight(), mFieldVideo);
  SetupMap(mUYMap, ChromaLineGap(*this, mInputULineSize), GetInputUHeight(), GetOutputUHeight(), mFieldVideo);
  SetupMap(mVYMap, ChromaLineGap(*this, mInputVLineSize), GetInputVHeight(), GetOutputVHeight(), mFieldVideo);
}

// Takes the two maps of a plane together, so both have to be set up before. The three planes must
// be treated alike, or luma and chroma would no longer cover the same part of the picture.
void CYuvVideoScaler::TransformMaps() {
  TransformMap(mYXMap, mYYMap);
  TransformMap(mUXMap, mUYMap);
  TransformMap(mVXMap, mVYMap);
}

void CYuvVideoScaler::ColorScaleSelf() { DispatchYuvTarget(*this, LayoutOf(mOutputColor), false); }

void CYuvVideoScaler::GreyScaleScaleSelf() { DispatchYuvTarget(*this, LayoutOf(mOutputColor), true); }

void CYuvVideoScaler::ColorScaleSelfYuv444() { Run(EYuvTargetLayout::k444, false); }
void CYuvVideoScaler::ColorScaleSelfYuv422() { Run(EYuvTargetLayout::k422, false); }
void CYuvVideoScaler::ColorScaleSelfYuv420Planar() { Run(EYuvTargetLayout::k420, false); }
void CYuvVideoScaler::ColorScaleSelfYuv9Planar() { Run(EYuvTargetLayout::kYvu9, false); }
void CYuvVideoScaler::GreyScaleScaleSelfYuv444() { Run(EYuvTargetLayout::k444, true); }
void CYuvVideoScaler::GreyScaleScaleSelfYuv422() { Run(EYuvTargetLayout::k422, true); }
void CYuvVideoScaler::GreyScaleScaleSelfYuv420Planar() { Run(EYuvTargetLayout::k420, true); }
void CYuvVideoScaler::GreyScaleScaleSelfYuv9Planar() { Run(EYuvTargetLayout::kYvu9, true); }
void CYuvVideoScaler::ScaleSelfY() { Run(EYuvTargetLayout::kLuma, false); }
void CYuvVideoScaler::ScaleSelfY2() { Run(EYuvTargetLayout::kLuma2, false); }

// Tells whether a destination line is a source line byte for byte. The height and a vertical flip
// don't matter, since Run still picks the lines through the vertical map; a horizontal flip, a
// rotation, a change of width or a mask would need work inside the line.
bool CYuvVideoScaler::CanCopyLines() const {
  // Packed 4:2:2 lines are copied only as whole pixel pairs: a crop from an
  // odd column would pair the luma with the wrong chroma, and an odd width
  // would leave the chroma of the last half pair unwritten.
  const bool packed = mInputColor == kColorUyvy || mInputColor == kColorYuy2 || mInputColor == kColorYvyu;
  // The OR has its lowest bit set when either number is odd: x = 2 with width 6 passes, while x =
  // 3 or width 5 does not.
  const bool pairAligned = !packed || ((mInputX | mInputWidth) & 1) == 0;
  return mInputColor == mOutputColor && mOutputWidth == mInputWidth && mImageRotation == kImageRotationNone &&
         mImageFlip != kImageFlipHorizontal && !HasMask() && pairAligned;
}

// Plans the planes and writes luma first, then chroma. Packed pictures that keep their format and
// width leave early through whole-line copies.
void CYuvVideoScaler::Run(EYuvTargetLayout layout, bool grey) {
  uint8_t* yStart = CalculateDataStart(GetInputYDataStart() + mInputYOffset, mYXMap, mYYMap);
  // Grey output can't take this way, because the copied lines would bring the source's chroma
  // along. Planar layouts are left out as one copy covers just one plane; WritePlane copies their
  // lines plane by plane instead.
  if (!grey && (layout == EYuvTargetLayout::k444 || layout == EYuvTargetLayout::k422) && CanCopyLines()) {
    // Same packed layout and width: whole lines, picked by the vertical map.
    const int32_t* yt = mYYMap.GetTable();
    if (!yt) return;
    // The line size may be negative, but the copy needs the number of bytes, so the sign is
    // dropped.
    const int16_t ls = GetInputProcessingAreaLineSize();
    const size_t bytes = static_cast<size_t>(ls < 0 ? -ls : ls);
    uint8_t* d = GetOutputYDataStart();
    for (int i = 0; i < mOutputHeight; ++i, d += mOutputYLineSize)
      std::memcpy(d, yStart + yt[i] - mInputYOffset, bytes);
    return;
  }
  const CResizeMap* xm[3] = {&mYXMap, &mUXMap, &mVXMap};
  const CResizeMap* ym[3] = {&mYYMap, &mUYMap, &mVYMap};
  SYuvTarget t = PlanTarget(*this, layout, xm, ym, mOutputYOffset, mOutputUOffset, mOutputVOffset, true, 1);
  WritePlane(*this, t.y, PlaneSource{yStart});
  if (!t.hasChroma) return;
  if (grey) {
    // Grey chroma is written over the whole area, including pixels where the mask is 0. The luma
    // written above did obey the mask.
    t.u.masked = t.v.masked = false;
    WritePlane(*this, t.u, ConstSource{mGreyU});
    WritePlane(*this, t.v, ConstSource{mGreyV});
    return;
  }
  // When the source holds no chroma sample, the start is the address of the scaler's own grey
  // byte. The chroma maps were then set up with zero gaps, so all samples read that byte.
  WritePlane(*this, t.u,
             PlaneSource{CalculateDataStart(SourceChroma(*this, GetInputUDataStart(), mInputUOffset, &mGreyU), mUXMap,
                                            mUYMap)});
  WritePlane(*this, t.v,
             PlaneSource{CalculateDataStart(SourceChroma(*this, GetInputVDataStart(), mInputVOffset, &mGreyV), mVXMap,
                                            mVYMap)});
}

// ---- RGB to YUV rows without a mask -------------------------------------------------
// The same integer sums as the tables give (they are linear and never leave
// 0 ... 255 here, so the clipping changes nothing), written out so that they
// vectorise.

namespace {

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
// Builds the marked functions twice, and the program chooses by the processor when it is loaded.
// Other compilers, other processors and address-sanitizer builds get a single plain version with
// the same results.
#define LYRA_RGB_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define LYRA_RGB_CLONES
#endif

// The 4096 is the luma base of 16 shifted left by 8. Black gives 4096 >> 8 = 16 and white (220 *
// 255 + 4096) >> 8 = 235, so the result fits a byte without clipping. The __restrict pointers
// promise buffers that don't overlap.
LYRA_RGB_CLONES
void LumaRow(const uint8_t* __restrict r, const uint8_t* __restrict g, const uint8_t* __restrict b,
             uint8_t* __restrict y, int n) {
  for (int x = 0; x < n; ++x) y[x] = static_cast<uint8_t>((r[x] * 66 + g[x] * 129 + b[x] * 25 + 4096) >> 8);
}

// The weights of each sum add up to 0, so any grey pixel gives exactly 32768 >> 8 = 128. The
// extremes also stay inside a byte: pure blue has Cb (112 * 255 + 32768) >> 8 = 239, and pure
// yellow (-112 * 255 + 32768) >> 8 = 16.
LYRA_RGB_CLONES
void ChromaRow(const uint8_t* __restrict r, const uint8_t* __restrict g, const uint8_t* __restrict b,
               uint8_t* __restrict cb, uint8_t* __restrict cr, int n) {
  for (int x = 0; x < n; ++x) {
    cb[x] = static_cast<uint8_t>((r[x] * -38 + g[x] * -74 + b[x] * 112 + 32768) >> 8);
    cr[x] = static_cast<uint8_t>((r[x] * 112 + g[x] * -94 + b[x] * -18 + 32768) >> 8);
  }
}

// Spreads a finished row over the destination: side by side, with gaps of step bytes, or doubled
// into the byte after. Bytes between the samples keep their content, which lets the components of
// a packed layout be written one after another.
void StoreSamples(uint8_t* d, int step, bool two, const uint8_t* v, int n) {
  if (step == 1 && !two) {
    std::memcpy(d, v, static_cast<size_t>(n));
    return;
  }
  if (two) {
    for (int x = 0; x < n; ++x) {
      d[x * step] = v[x];
      d[x * step + 1] = v[x];
    }
    return;
  }
  for (int x = 0; x < n; ++x) d[x * step] = v[x];
}

// Start corners of the three channels in the same source picture. The row kernels need them to lie
// next to each other, which IsBgr tests.
struct RgbBases {
  const uint8_t* r;
  const uint8_t* g;
  const uint8_t* b;
};

// Picks the red, green and blue bytes of one destination line of a plane.
struct RgbGather {
  // One row of separated channels, reused for all lines of a plane. The caller sizes it as cols +
  // 1, so that Pick has room for the extra sample at index cols.
  std::vector<uint8_t> r, g, b;
  explicit RgbGather(size_t n) : r(n), g(n), b(n) {}
  void Ahead(const RgbBases& s, int32_t yOff, int32_t from, int32_t to) const {
    // Asks for one address every 64 bytes, a usual cache line. Only the red pointer is used, as
    // the other channels of a pixel lie close by. A prefetch is a hint and doesn't fault, so a
    // range that reaches slightly past the line does no harm.
    for (int32_t o = from; o <= to; o += 64) __builtin_prefetch(s.r + yOff + o);
  }
  // Collects the pixels that the horizontal map names into three tight rows, which LumaRow and
  // ChromaRow can then work through with vector instructions. yOff is the line offset taken from
  // the vertical map.
  void Pick(const RgbBases& s, int32_t yOff, const int32_t* xt, int cols, bool extra, int32_t xLast) {
    const uint8_t* const rr = s.r + yOff;
    const uint8_t* const gg = s.g + yOff;
    const uint8_t* const bb = s.b + yOff;
    uint8_t* const pr = r.data();
    uint8_t* const pg = g.data();
    uint8_t* const pb = b.data();
    int x = 0;
    for (; x + 8 <= cols; x += 8) {
      uint64_t wr = 0, wg = 0, wb = 0;
      for (int k = 0; k < 8; ++k) {
        const int32_t o = xt[x + k];
        // The offset is looked up once and serves the three channels. Byte k of each word becomes
        // sample x + k when the word is stored.
        wr |= static_cast<uint64_t>(rr[o]) << (8 * k);
        wg |= static_cast<uint64_t>(gg[o]) << (8 * k);
        wb |= static_cast<uint64_t>(bb[o]) << (8 * k);
      }
      std::memcpy(pr + x, &wr, 8);
      std::memcpy(pg + x, &wg, 8);
      std::memcpy(pb + x, &wb, 8);
    }
    for (; x < cols; ++x) {
      const int32_t o = xt[x];
      pr[x] = rr[o];
      pg[x] = gg[o];
      pb[x] = bb[o];
    }
    if (extra) {
      pr[cols] = rr[xLast];
      pg[cols] = gg[xLast];
      pb[cols] = bb[xLast];
    }
  }
};

// Blue, green and red of a 24/32-bit source at bytes 0, 1, 2 of a pixel.
bool IsBgr(const RgbBases& s) { return s.g == s.b + 1 && s.r == s.b + 2; }

// The map steps one source pixel (of bpp bytes) per sample, times every.
bool StepsPixels(const int32_t* t, int n, int bpp, int every) {
  // With 4 bytes per pixel and every = 2 the map has to read 0, 8, 16 and so on. A flipped,
  // rotated or scaled map fails at the first entry that differs, and a count of 0 passes.
  for (int j = 0; j < n; ++j)
    if (t[j] != j * every * bpp) return false;
  return true;
}

// Rows of a plane whose map reads the source pixels in order: the row kernel
// reads the line itself.
bool ContiguousLuma(const PlaneJob& j, const RgbBases& s, int bpp) {
  // The kernel writes tight luma bytes and converts exactly cols pixels in source order, so gaps,
  // doubled samples and an extra column all need the slower way.
  return j.step == 1 && !j.twoBytes && !j.extraCol && IsBgr(s) && StepsPixels(j.xt, j.cols, bpp, 1);
}

// Writes the luma of an unmasked 24/32-bit picture. Maps that read the pixels in order go straight
// to the row kernel; the others are gathered, converted and stored row by row.
void RgbLumaRows(const PlaneJob& j, const RgbBases& s, int bpp) {
  if (IsEmpty(j, j.extraCol)) return;
  if (ContiguousLuma(j, s, bpp)) {
    const int rows = j.rows + (j.extraRow ? 1 : 0);
    for (int i = 0; i < rows; ++i)
      color_rows::BgrToLuma(s.b + (i < j.rows ? j.yt[i] : j.yLast), bpp,
                            j.dst + static_cast<std::ptrdiff_t>(i) * j.line, j.cols);
    return;
  }
  RgbGather g(static_cast<size_t>(j.cols) + 1);
  std::vector<uint8_t> y(static_cast<size_t>(j.cols) + 1);
  const int rows = j.rows + (j.extraRow ? 1 : 0);
  const int n = j.cols + (j.extraCol ? 1 : 0);
  // The lowest and highest offset the map reads, needed for the prefetch below. The range isn't
  // empty here: PlanTarget sets extraCol on chroma jobs only, so a luma job with 0 columns has
  // already returned.
  const auto mm = std::minmax_element(j.xt, j.xt + j.cols);
  for (int i = 0; i < rows; ++i) {
    // Fetches the source line of the next row while this one is converted. The range is widened by
    // 2 bytes on both sides because it is measured from the red byte, and blue may lie up to 2
    // bytes before or after it.
    if (i + 1 < j.rows) g.Ahead(s, j.yt[i + 1], *mm.first - 2, *mm.second + 2);
    g.Pick(s, i < j.rows ? j.yt[i] : j.yLast, j.xt, j.cols, j.extraCol, j.xLast);
    LumaRow(g.r.data(), g.g.data(), g.b.data(), y.data(), n);
    StoreSamples(j.dst + static_cast<std::ptrdiff_t>(i) * j.line, j.step, j.twoBytes, y.data(), n);
  }
}

// The U and V maps of a 24/32-bit source are alike, so one pick serves both
// planes; they differ only in whether an odd last sample fits.
void RgbChromaRows(const PlaneJob& u, const PlaneJob& v, const RgbBases& su, int bpp) {
  // The row is gathered with the extra sample as soon as one plane has room for it; each plane
  // then stores its own number of samples.
  const bool extra = u.extraCol || v.extraCol;
  if (IsEmpty(u, extra) || !v.dst) return;
  // The kernel handles neither gaps in the destination nor an extra sample, and it needs a map
  // that steps two pixels per sample, as for an unscaled picture.
  if (!extra && u.step == 1 && v.step == 1 && IsBgr(su) && StepsPixels(u.xt, u.cols, bpp, 2)) {
    // Every second source pixel in order: the row kernel reads the line itself.
    const int rows = u.rows + (u.extraRow ? 1 : 0);
    // The kernel is given a width in pixels. For 3 samples it is 2 * 3 - 1 = 5, so pixel 4, from
    // which the last sample comes, is also the last one counted and no right neighbour is needed.
    for (int i = 0; i < rows; ++i)
      color_rows::BgrToHalfChroma(su.b + (i < u.rows ? u.yt[i] : u.yLast), bpp,
                                  u.dst + static_cast<std::ptrdiff_t>(i) * u.line,
                                  v.dst + static_cast<std::ptrdiff_t>(i) * v.line, 2 * u.cols - 1);
    return;
  }
  RgbGather g(static_cast<size_t>(u.cols) + 1);
  std::vector<uint8_t> cb(static_cast<size_t>(u.cols) + 1), cr(static_cast<size_t>(u.cols) + 1);
  const int rows = u.rows + (u.extraRow ? 1 : 0);
  for (int i = 0; i < rows; ++i) {
    const int32_t yo = i < u.rows ? u.yt[i] : u.yLast;
    g.Pick(su, yo, u.xt, u.cols, extra, u.xLast);
    ChromaRow(g.r.data(), g.g.data(), g.b.data(), cb.data(), cr.data(), u.cols + (extra ? 1 : 0));
    // Only the plane whose own flag is set gets the extra value, since in the other one it would
    // fall outside the line.
    StoreSamples(u.dst + static_cast<std::ptrdiff_t>(i) * u.line, u.step, false, cb.data(),
                 u.cols + (u.extraCol ? 1 : 0));
    StoreSamples(v.dst + static_cast<std::ptrdiff_t>(i) * v.line, v.step, false, cr.data(),
                 v.cols + (v.extraCol ? 1 : 0));
  }
}

// Y0 U Y1 V (or U Y0 V Y1) words of packed 4:2:2 rows whose luma map reads
// the source pixels in order and whose chroma takes each pair's left pixel
// from the same line: each source pixel is read once and each pair written as
// one word.
bool Yuy2Rows(const SYuvTarget& t, const RgbBases& sy, const RgbBases& su, int bpp) {
  // All conditions are tested before the first write, so a false result leaves the picture
  // untouched and Run can fall back to the plane-by-plane way.
  const PlaneJob &y = t.y, &u = t.u, &v = t.v;
  if (y.twoBytes || !IsBgr(sy) || !StepsPixels(y.xt, y.cols, bpp, 1)) return false;
  // Tells the byte order from where the planes start: with U one byte after the first luma byte
  // and V three after it the order is Y U Y V; with luma one byte and V two bytes after U it is U
  // Y V Y.
  const bool yuy2 = u.dst == y.dst + 1 && v.dst == y.dst + 3;
  const bool uyvy = y.dst == u.dst + 1 && v.dst == u.dst + 2;
  if (y.step != 2 || u.step != 4 || v.step != 4 || !(yuy2 || uyvy)) return false;
  // The kernels write whole pairs, so an odd last sample rules them out, and the next test wants
  // exactly two luma samples per chroma sample.
  if (y.extraCol || u.extraCol || v.extraCol || y.extraRow || u.extraRow || v.extraRow) return false;
  if (y.cols != 2 * u.cols || v.cols != u.cols || u.rows != y.rows || v.rows != y.rows) return false;
  // One read of a pixel has to serve luma and chroma, so both must have the same start corner and
  // the same line size in the destination.
  if (u.line != y.line || v.line != y.line || su.b != sy.b || su.g != sy.g || su.r != sy.r) return false;
  if (y.xt == nullptr || u.xt == nullptr || u.yt == nullptr || !StepsPixels(u.xt, u.cols, bpp, 2)) return false;
  // Checks that luma and chroma take the same source line in each row. The maps were set up
  // separately, and the kernel is given the luma line alone.
  if (!std::equal(y.yt, y.yt + y.rows, u.yt)) return false;
  for (int i = 0; i < y.rows; ++i) {
    if (yuy2)
      color_rows::BgrToYuy2(sy.b + y.yt[i], bpp, y.dst + static_cast<std::ptrdiff_t>(i) * y.line, y.cols);
    else
      color_rows::BgrToUyvy(sy.b + y.yt[i], bpp, u.dst + static_cast<std::ptrdiff_t>(i) * y.line, y.cols);
  }
  return true;
}

// Planar 4:2:0 rows whose chroma lines are the even luma lines: each such
// line is read once for its luma and its chroma.
bool I420Rows(const SYuvTarget& t, const RgbBases& sy, const RgbBases& su, int bpp) {
  // As with Yuy2Rows, nothing is written until all tests have passed, so the caller may go on with
  // the general way after a false.
  const PlaneJob &y = t.y, &u = t.u, &v = t.v;
  if (!ContiguousLuma(y, sy, bpp) || y.extraRow || u.extraRow || v.extraRow || u.extraCol || v.extraCol) return false;
  // Because an extra column was ruled out above, an odd width passes only when the chroma map
  // itself has the rounded-up number of samples: 5 pixels need 3. With 2 samples the picture goes
  // the general way.
  if (u.step != 1 || v.step != 1 || u.cols != (y.cols + 1) / 2 || v.cols != u.cols || v.rows != u.rows) return false;
  // The first test also keeps the index 2 * i below inside the luma table.
  if (2 * u.rows > y.rows || su.b != sy.b || su.g != sy.g || su.r != sy.r || u.xt == nullptr || u.yt == nullptr)
    return false;
  if (!StepsPixels(u.xt, u.cols, bpp, 2)) return false;
  for (int i = 0; i < u.rows; ++i)
    if (u.yt[i] != y.yt[2 * i]) return false;
  for (int i = 0; i < y.rows; ++i) {
    uint8_t* dy = y.dst + static_cast<std::ptrdiff_t>(i) * y.line;
    // Of 5 luma rows with 2 chroma rows, rows 0 and 2 write both. Row 4 is even too, but 4 / 2 = 2
    // is past the chroma rows, so it gets luma alone.
    if (i % 2 == 0 && i / 2 < u.rows)
      color_rows::BgrToLumaAndHalfChroma(sy.b + y.yt[i], bpp, dy, u.dst + static_cast<std::ptrdiff_t>(i / 2) * u.line,
                                         v.dst + static_cast<std::ptrdiff_t>(i / 2) * v.line, y.cols);
    else
      color_rows::BgrToLuma(sy.b + y.yt[i], bpp, dy, y.cols);
  }
  return true;
}

}  // namespace

// ---- CRgbtoYuvVideoScaler -----------------------------------------------------------

CRgbtoYuvVideoScaler::~CRgbtoYuvVideoScaler() = default;

// All nine maps start from the full input width, because an RGB pixel holds all three components.
// The chroma maps just have fewer outputs, so a chroma sample is taken from one pixel of those it
// covers.
void CRgbtoYuvVideoScaler::InitializeXMaps() {
  const uint16_t w[3] = {GetOutputYWidth(), GetOutputUWidth(), GetOutputVWidth()};
  CMemoryMap* maps[3][3] = {{&mRedYXMap, &mRedUXMap, &mRedVXMap},
                            {&mGreenYXMap, &mGreenUXMap, &mGreenVXMap},
                            {&mBlueYXMap, &mBlueUXMap, &mBlueVXMap}};
  for (auto& channel : maps)
    for (int p = 0; p < 3; ++p) SetupMap(*channel[p], mInputBytePerPixel, mInputWidth, w[p]);
}

void CRgbtoYuvVideoScaler::InitializeYMaps() {
  const uint16_t h[3] = {GetOutputYHeight(), GetOutputUHeight(), GetOutputVHeight()};
  CMemoryMap* maps[3][3] = {{&mRedYYMap, &mRedUYMap, &mRedVYMap},
                            {&mGreenYYMap, &mGreenUYMap, &mGreenVYMap},
                            {&mBlueYYMap, &mBlueUYMap, &mBlueVYMap}};
  for (auto& channel : maps)
    for (int p = 0; p < 3; ++p) SetupMap(*channel[p], mInputLineSize, mInputHeight, h[p], mFieldVideo);
}

// The maps of the three channels must go through the same steps: Run takes its offsets from the
// red ones alone, but works out each channel's start corner from that channel's own maps.
void CRgbtoYuvVideoScaler::TransformMaps() {
  TransformMap(mRedYXMap, mRedYYMap);
  TransformMap(mRedUXMap, mRedUYMap);
  TransformMap(mRedVXMap, mRedVYMap);
  TransformMap(mGreenYXMap, mGreenYYMap);
  TransformMap(mGreenUXMap, mGreenUYMap);
  TransformMap(mGreenVXMap, mGreenVYMap);
  TransformMap(mBlueYXMap, mBlueYYMap);
  TransformMap(mBlueUXMap, mBlueUYMap);
  TransformMap(mBlueVXMap, mBlueVYMap);
}

void CRgbtoYuvVideoScaler::ColorScaleSelf() { DispatchYuvTarget(*this, LayoutOf(mOutputColor), false); }

void CRgbtoYuvVideoScaler::GreyScaleScaleSelf() { DispatchYuvTarget(*this, LayoutOf(mOutputColor), true); }

void CRgbtoYuvVideoScaler::ColorScaleSelfYuv444() { Run(EYuvTargetLayout::k444, false); }
void CRgbtoYuvVideoScaler::ColorScaleSelfYuv422() { Run(EYuvTargetLayout::k422, false); }
void CRgbtoYuvVideoScaler::ColorScaleSelfYuv420Planar() { Run(EYuvTargetLayout::k420, false); }
void CRgbtoYuvVideoScaler::ColorScaleSelfYuv9Planar() { Run(EYuvTargetLayout::kYvu9, false); }
void CRgbtoYuvVideoScaler::GreyScaleScaleSelfYuv444() { Run(EYuvTargetLayout::k444, true); }
void CRgbtoYuvVideoScaler::GreyScaleScaleSelfYuv422() { Run(EYuvTargetLayout::k422, true); }
void CRgbtoYuvVideoScaler::GreyScaleScaleSelfYuv420Planar() { Run(EYuvTargetLayout::k420, true); }
void CRgbtoYuvVideoScaler::GreyScaleScaleSelfYuv9Planar() { Run(EYuvTargetLayout::kYvu9, true); }
void CRgbtoYuvVideoScaler::ScaleSelfY() { Run(EYuvTargetLayout::kLuma, false); }
void CRgbtoYuvVideoScaler::ScaleSelfY2() { Run(EYuvTargetLayout::kLuma2, false); }

// Tries the combined loops for 4:2:2 and 4:2:0 first, which read each source line once, and
// otherwise writes luma and chroma separately. A masked frame goes through WritePlane, as the row
// kernels have no mask test.
void CRgbtoYuvVideoScaler::Run(EYuvTargetLayout layout, bool grey) {
  uint8_t* rgb = GetInputRgbDataStart();
  const CResizeMap* xm[3] = {&mRedYXMap, &mRedUXMap, &mRedVXMap};
  const CResizeMap* ym[3] = {&mRedYYMap, &mRedUYMap, &mRedVYMap};
  SYuvTarget t = PlanTarget(*this, layout, xm, ym, mOutputYOffset, mOutputUOffset, mOutputVOffset, true, 0);
  // The three channel maps of a plane are alike; only their start differs.
  auto bases = [&](const CMemoryMap& rx, const CMemoryMap& ry, const CMemoryMap& gx, const CMemoryMap& gy,
                   const CMemoryMap& bx, const CMemoryMap& by) {
    // The channel offset is added before the start corner is worked out, so the three results
    // address the bytes of one and the same pixel.
    return RgbBases{CalculateDataStart(rgb + mInputRedOffset, rx, ry),
                    CalculateDataStart(rgb + mInputGreenOffset, gx, gy),
                    CalculateDataStart(rgb + mInputBlueOffset, bx, by)};
  };
  const RgbBases sy = bases(mRedYXMap, mRedYYMap, mGreenYXMap, mGreenYYMap, mBlueYXMap, mBlueYYMap);
  const RgbBases su = bases(mRedUXMap, mRedUYMap, mGreenUXMap, mGreenUYMap, mBlueUXMap, mBlueUYMap);
  const RgbBases sv = bases(mRedVXMap, mRedVYMap, mGreenVXMap, mGreenVYMap, mBlueVXMap, mBlueVYMap);
  const bool masked = HasMask();
  // The combined loops write real chroma, so grey output is kept away from them. When one returns
  // true the whole frame is done, chroma included.
  if (!masked && !grey && t.hasChroma && layout == EYuvTargetLayout::k422 && !IsEmpty(t.y, false) &&
      Yuy2Rows(t, sy, su, mInputBytePerPixel))
    return;
  if (!masked && !grey && t.hasChroma && layout == EYuvTargetLayout::k420 && !IsEmpty(t.y, false) &&
      I420Rows(t, sy, su, mInputBytePerPixel))
    return;
  if (masked)
    WritePlane(*this, t.y, RgbSource<kCompY>{sy.r, sy.g, sy.b});
  else
    RgbLumaRows(t.y, sy, mInputBytePerPixel);
  if (!t.hasChroma) return;
  if (grey) {
    // As in the YUV scaler, grey chroma ignores the mask.
    t.u.masked = t.v.masked = false;
    WritePlane(*this, t.u, ConstSource{mGreyU});
    WritePlane(*this, t.v, ConstSource{mGreyV});
    return;
  }
  if (masked) {
    WritePlane(*this, t.u, RgbSource<kCompCb>{su.r, su.g, su.b});
    WritePlane(*this, t.v, RgbSource<kCompCr>{sv.r, sv.g, sv.b});
  } else {
    RgbChromaRows(t.u, t.v, su, mInputBytePerPixel);
  }
}

// ---- one-sample RGB sources (16-bit and palette) ----------------------------------

namespace {

// Sets up the maps of sources that hold a whole pixel in one word or index. A null x or y skips
// that direction, so the two Initialize methods can share this. The chroma maps read the full-size
// picture too, with fewer outputs.
void SetupPixelMaps(CVideoScaler& s, CMemoryMap* x[3], CMemoryMap* y[3], uint8_t bpp, int16_t lineSize, uint16_t inW,
                    uint16_t inH, bool field) {
  const uint16_t w[3] = {s.GetOutputYWidth(), s.GetOutputUWidth(), s.GetOutputVWidth()};
  const uint16_t h[3] = {s.GetOutputYHeight(), s.GetOutputUHeight(), s.GetOutputVHeight()};
  for (int p = 0; p < 3; ++p) {
    if (x) CVideoScaler::SetupMap(*x[p], bpp, inW, w[p]);
    if (y) CVideoScaler::SetupMap(*y[p], lineSize, inH, h[p], field);
  }
}

// The loop of the one-sample sources (16-bit words, palette indexes): make
// gives the source of one component through the maps of its plane.
template <class Make>
void RunPixelToYuv(const CVideoScaler& s, EYuvTargetLayout layout, bool grey, bool maskTests,
                   const CMemoryMap* const m[6], const uint8_t offsets[3], Make make) {
  // ScaleSelfRgb16toY passes on whatever LayoutOf returns, so an unknown output colour has to be
  // stopped here, before PlanTarget would treat it as a layout with chroma.
  if (layout == EYuvTargetLayout::kNone) return;
  const CResizeMap* xm[3] = {m[0], m[1], m[2]};
  const CResizeMap* ym[3] = {m[3], m[4], m[5]};
  SYuvTarget t = PlanTarget(s, layout, xm, ym, offsets[0], offsets[1], offsets[2], maskTests, 1);
  // The component is handed over as a type, an integral_constant, so that make can use its value
  // as a template argument or as a table index known at compile time.
  WritePlane(s, t.y, make(std::integral_constant<int, kCompY>{}, *m[0], *m[3]));
  if (!t.hasChroma) return;
  if (grey) {
    t.u.masked = t.v.masked = false;
    WritePlane(s, t.u, ConstSource{s.GetGreyU()});
    WritePlane(s, t.v, ConstSource{s.GetGreyV()});
    return;
  }
  WritePlane(s, t.u, make(std::integral_constant<int, kCompCb>{}, *m[1], *m[4]));
  WritePlane(s, t.v, make(std::integral_constant<int, kCompCr>{}, *m[2], *m[5]));
}

}  // namespace

CRgb16toYuvVideoScaler::~CRgb16toYuvVideoScaler() = default;

void CRgb16toYuvVideoScaler::InitializeXMaps() {
  CMemoryMap* x[3] = {&mYXMap, &mUXMap, &mVXMap};
  SetupPixelMaps(*this, x, nullptr, mInputBytePerPixel, mInputLineSize, mInputWidth, mInputHeight, mFieldVideo);
}

// The pixel size is passed as well, but with a null x only the line size and height have an
// effect.
void CRgb16toYuvVideoScaler::InitializeYMaps() {
  CMemoryMap* y[3] = {&mYYMap, &mUYMap, &mVYMap};
  SetupPixelMaps(*this, nullptr, y, mInputBytePerPixel, mInputLineSize, mInputWidth, mInputHeight, mFieldVideo);
}

void CRgb16toYuvVideoScaler::TransformMaps() {
  TransformMap(mYXMap, mYYMap);
  TransformMap(mUXMap, mUYMap);
  TransformMap(mVXMap, mVYMap);
}

void CRgb16toYuvVideoScaler::ColorScaleSelf() { DispatchPixelToYuv(*this, LayoutOf(mOutputColor), false); }

void CRgb16toYuvVideoScaler::GreyScaleScaleSelf() { DispatchPixelToYuv(*this, LayoutOf(mOutputColor), true); }

void CRgb16toYuvVideoScaler::ColorScaleSelfRgb16toYuv444() { Run(EYuvTargetLayout::k444, false); }
void CRgb16toYuvVideoScaler::ColorScaleSelfRgb16toYuv422() { Run(EYuvTargetLayout::k422, false); }
void CRgb16toYuvVideoScaler::ColorScaleSelfRgb16toYuv420Planar() { Run(EYuvTargetLayout::k420, false); }
void CRgb16toYuvVideoScaler::ColorScaleSelfRgb16toYuv9Planar() { Run(EYuvTargetLayout::kYvu9, false); }
void CRgb16toYuvVideoScaler::GreyScaleScaleSelfRgb16toYuv444() { Run(EYuvTargetLayout::k444, true); }
void CRgb16toYuvVideoScaler::GreyScaleScaleSelfRgb16toYuv422() { Run(EYuvTargetLayout::k422, true); }
void CRgb16toYuvVideoScaler::GreyScaleScaleSelfRgb16toYuv420Planar() { Run(EYuvTargetLayout::k420, true); }
void CRgb16toYuvVideoScaler::GreyScaleScaleSelfRgb16toYuv9Planar() { Run(EYuvTargetLayout::kYvu9, true); }
// Takes the layout from the output colour instead of a fixed one, because it serves kLuma and
// kLuma2.
void CRgb16toYuvVideoScaler::ScaleSelfRgb16toY() { Run(LayoutOf(mOutputColor), false); }

void CRgb16toYuvVideoScaler::Run(EYuvTargetLayout layout, bool grey) {
  uint8_t* data = GetInputRgbDataStart();
  // Worked out once per frame; each source object receives its own copy of the masks and shifts.
  const Rgb16Layout l = Rgb16Layout::For(mInputColor);
  const CMemoryMap* maps[6] = {&mYXMap, &mUXMap, &mVXMap, &mYYMap, &mUYMap, &mVYMap};
  const uint8_t offsets[3] = {mOutputYOffset, mOutputUOffset, mOutputVOffset};
  RunPixelToYuv(*this, layout, grey, true, maps, offsets,
                [&](auto component, const CMemoryMap& x, const CMemoryMap& y) {
                  // No channel offset is added to the start: the three channels share one word,
                  // and the layout's masks separate them.
                  return Rgb16Source<decltype(component)::value>{CalculateDataStart(data, x, y), l};
                });
}

// Until SetPalette has been called for an index, its pixels come out as mid grey, with 128 in all
// three components.
CRgb8toYuvVideoScaler::CRgb8toYuvVideoScaler() {
  std::memset(mY, 128, sizeof mY);
  std::memset(mCb, 128, sizeof mCb);
  std::memset(mCr, 128, sizeof mCr);
}

CRgb8toYuvVideoScaler::~CRgb8toYuvVideoScaler() = default;

// Converts the entry right away and keeps just the results, so a new palette takes effect for
// frames scaled afterwards and the RGB values can't be read back from here.
void CRgb8toYuvVideoScaler::SetPalette(uint8_t red, uint8_t green, uint8_t blue, uint8_t index) {
  mY[index] = UColorSpace::RGBtoY(red, green, blue);
  mCb[index] = UColorSpace::RGBtoCb(red, green, blue);
  mCr[index] = UColorSpace::RGBtoCr(red, green, blue);
}

void CRgb8toYuvVideoScaler::InitializeXMaps() {
  CMemoryMap* x[3] = {&mYXMap, &mUXMap, &mVXMap};
  SetupPixelMaps(*this, x, nullptr, mInputBytePerPixel, mInputLineSize, mInputWidth, mInputHeight, mFieldVideo);
}

void CRgb8toYuvVideoScaler::InitializeYMaps() {
  CMemoryMap* y[3] = {&mYYMap, &mUYMap, &mVYMap};
  SetupPixelMaps(*this, nullptr, y, mInputBytePerPixel, mInputLineSize, mInputWidth, mInputHeight, mFieldVideo);
}

void CRgb8toYuvVideoScaler::TransformMaps() {
  TransformMap(mYXMap, mYYMap);
  TransformMap(mUXMap, mUYMap);
  TransformMap(mVXMap, mVYMap);
}

void CRgb8toYuvVideoScaler::ColorScaleSelf() { DispatchPixelToYuv(*this, LayoutOf(mOutputColor), false); }

void CRgb8toYuvVideoScaler::GreyScaleScaleSelf() { DispatchPixelToYuv(*this, LayoutOf(mOutputColor), true); }

void CRgb8toYuvVideoScaler::ColorScaleSelfRgb16toYuv444() { Run(EYuvTargetLayout::k444, false); }
void CRgb8toYuvVideoScaler::ColorScaleSelfRgb16toYuv422() { Run(EYuvTargetLayout::k422, false); }
void CRgb8toYuvVideoScaler::ColorScaleSelfRgb16toYuv420Planar() { Run(EYuvTargetLayout::k420, false); }
void CRgb8toYuvVideoScaler::ColorScaleSelfRgb16toYuv9Planar() { Run(EYuvTargetLayout::kYvu9, false); }
void CRgb8toYuvVideoScaler::GreyScaleScaleSelfRgb16toYuv444() { Run(EYuvTargetLayout::k444, true); }
void CRgb8toYuvVideoScaler::GreyScaleScaleSelfRgb16toYuv422() { Run(EYuvTargetLayout::k422, true); }
void CRgb8toYuvVideoScaler::GreyScaleScaleSelfRgb16toYuv420Planar() { Run(EYuvTargetLayout::k420, true); }
void CRgb8toYuvVideoScaler::GreyScaleScaleSelfRgb16toYuv9Planar() { Run(EYuvTargetLayout::kYvu9, true); }
void CRgb8toYuvVideoScaler::ScaleSelfRgb16toY() { Run(LayoutOf(mOutputColor), false); }

void CRgb8toYuvVideoScaler::Run(EYuvTargetLayout layout, bool grey) {
  uint8_t* data = GetInputRgbDataStart();
  const CMemoryMap* maps[6] = {&mYXMap, &mUXMap, &mVXMap, &mYYMap, &mUYMap, &mVYMap};
  const uint8_t offsets[3] = {mOutputYOffset, mOutputUOffset, mOutputVOffset};
  // In the order of EComponent, whose values index this array in the lambda below.
  const uint8_t* tables[3] = {mY, mCb, mCr};
  // The palette source writes without mask tests.
  RunPixelToYuv(*this, layout, grey, false, maps, offsets,
                [&](auto component, const CMemoryMap& x, const CMemoryMap& y) {
                  return PaletteSource{CalculateDataStart(data, x, y), tables[decltype(component)::value]};
                });
}

// ---- YUV to RGB -----------------------------------------------------------------

namespace {

// How the channel values are made: from all three components, from the luma byte as it is, or from
// the luma byte looked up in the sGrey table. Luma-only sources take the last one.
enum EPixelMode { kModeColor, kModeGrey, kModeLuma };
// Follows the anaglyph units 0 to 5, so one number can select among all channel rules.
constexpr int kUnitAll = 6;

// Everything the YUV-to-RGB loops need for one frame. Unlike PlaneJob it has one table entry per
// output pixel for the chroma as well, as RGB has no subsampling. The pointers are borrowed from
// the maps and the pictures.
struct RgbJob {
  const uint8_t* y;
  const uint8_t* u;
  const uint8_t* v;
  const int32_t* yx;
  const int32_t* ux;
  const int32_t* vx;
  const int32_t* yy;
  const int32_t* uy;
  const int32_t* vy;
  uint8_t* dst;
  int step;
  int line;
  int ro, go, bo;
  int width, height;
};

// Copies the table pointers in the order luma, U, V across, then the same down. dst has to be set
// before the call, because it is part of the test; on false the job must not be used.
bool FillJob(RgbJob& j, const CMemoryMap* m[6]) {
  j.yx = m[0]->GetTable();
  j.ux = m[1]->GetTable();
  j.vx = m[2]->GetTable();
  j.yy = m[3]->GetTable();
  j.uy = m[4]->GetTable();
  j.vy = m[5]->GetTable();
  return j.yx && j.ux && j.vx && j.yy && j.uy && j.vy && j.dst;
}

// Where the channels of one destination pixel lie. The common layouts are
// fixed at compile time (kStep != 0), the others read at run time.
template <int kStep, int kR, int kG, int kB>
struct Channels {
  // The argument exists only so that both channel types can be called alike. Here the step is a
  // constant the compiler can build into the loop.
  static constexpr int Step(int) { return kStep; }
  int r() const { return kR; }
  int g() const { return kG; }
  int b() const { return kB; }
};

struct RuntimeChannels {
  int step, ro, go, bo;
  int Step(int) const { return step; }
  int r() const { return ro; }
  int g() const { return go; }
  int b() const { return bo; }
};

// The channel rules of the RGB outputs: units 0-5 of the colour anaglyph
// codes, or all three channels.
template <int kUnit, class Ch>
inline void PutRgb(uint8_t* d, const Ch& c, uint8_t r, uint8_t g, uint8_t b) {
  // The first of two units that share a channel stores half of it, and the second adds its own
  // half. Unit 0 must therefore be drawn before unit 1, and unit 2 before unit 3, into the same
  // picture.
  if constexpr (kUnit == kUnitAll) {
    d[c.r()] = r;
    d[c.g()] = g;
    d[c.b()] = b;
  } else if constexpr (kUnit == 0) {
    d[c.r()] = r;
    d[c.g()] = static_cast<uint8_t>(g >> 1);
  } else if constexpr (kUnit == 1) {
    // Adds to the half that unit 0 left in the green byte. Greens of 200 and 100 give 100 + 50 =
    // 150, and two halves reach at most 127 + 127 = 254, so the byte can't overflow after a unit 0
    // pass.
    d[c.g()] = static_cast<uint8_t>(d[c.g()] + (g >> 1));
    d[c.b()] = b;
  } else if constexpr (kUnit == 2) {
    d[c.r()] = r;
    d[c.b()] = static_cast<uint8_t>(b >> 1);
  } else if constexpr (kUnit == 3) {
    d[c.g()] = g;
    // The same sum for blue, on top of the half written by unit 2.
    d[c.b()] = static_cast<uint8_t>(d[c.b()] + (b >> 1));
  } else if constexpr (kUnit == 4) {
    d[c.r()] = r;
  } else {
    d[c.g()] = g;
    d[c.b()] = b;
  }
}

// The general loop, one pixel at a time. It covers masks, grey modes and anaglyph units; the
// template arguments remove the tests that don't apply from the inner loop.
template <int kUnit, int kMode, bool kMask, class Ch>
void YuvToRgbRows(const CVideoScaler& s, const RgbJob& j, const Ch ch) {
  // Everything the inner loop reads lives in locals: the byte stores could
  // otherwise alias the job and force reloads.
  const int32_t* const tY = UColorSpace::sY;
  const int32_t* const tCrR = UColorSpace::sCrRed;
  const int32_t* const tCrG = UColorSpace::sCrGreen;
  const int32_t* const tCbG = UColorSpace::sCbGreen;
  const int32_t* const tCbB = UColorSpace::sCbBlue;
  const uint8_t* const clip = UColorSpace::sCliping;
  const uint8_t* const grey = UColorSpace::sGrey;
  const int32_t* const mxt = kMask ? s.GetMaskXTable() : nullptr;
  const int32_t* const yx = j.yx;
  const int32_t* const ux = j.ux;
  const int32_t* const vx = j.vx;
  const int step = ch.Step(j.step);
  const int w = j.width;
  const int h = j.height;
  const ptrdiff_t line = j.line;
  for (int i = 0; i < h; ++i) {
    const uint8_t* const ry = j.y + j.yy[i];
    const uint8_t* const ru = j.u + j.uy[i];
    const uint8_t* const rv = j.v + j.vy[i];
    uint8_t* d = j.dst + i * line;
    const uint8_t* const ml = kMask ? s.GetMaskLine(static_cast<uint16_t>(i)) : nullptr;
    for (int x = 0; x < w; ++x, d += step) {
      if constexpr (kMask) {
        // A pixel with mask 0 keeps what the destination already held. d still moves on, since its
        // step is part of the loop header.
        if (!ml[mxt[x]]) continue;
      }
      const uint8_t Y = ry[yx[x]];
      if constexpr (kMode == kModeGrey) {
        PutRgb<kUnit>(d, ch, Y, Y, Y);
      } else if constexpr (kMode == kModeLuma) {
        const uint8_t c = grey[Y];
        PutRgb<kUnit>(d, ch, c, c, c);
      } else {
        const uint8_t U = ru[ux[x]];
        const uint8_t V = rv[vx[x]];
        const int32_t a = tY[Y];
        // The sums carry 7 fraction bits and may leave the byte range on both sides. By the
        // arithmetic written out in ConvertRow the index runs from -277 to 534, both reached by
        // blue, so sCliping has to be valid for negative indexes as well.
        PutRgb<kUnit>(d, ch, clip[(a + tCrR[V]) >> 7], clip[(a + tCrG[V] + tCbG[U]) >> 7], clip[(a + tCbB[U]) >> 7]);
      }
    }
  }
}

// Full-colour rows without a mask, in three passes per line: pick the
// samples, convert them with the table arithmetic written out (the tables are
// linear, so this is the same integer result, but it vectorises), store the
// channels.
struct RgbRowBuffers {
  // Row buffers for the channel orders that the kernels in YuvToBgrRows don't cover. They are
  // allocated once per frame and reused for each line.
  std::vector<uint8_t> y, u, v;
  std::vector<uint32_t> bgr;
  explicit RgbRowBuffers(size_t n) : y(n), u(n), v(n), bgr(n) {}
};

inline uint8_t Clamp8(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// Built for the baseline and for AVX2; the loader picks the one the machine runs.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define LYRA_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define LYRA_VECTOR_CLONES
#endif

// The eight-sample words in WritePlane, RgbGather and the row loops put the first sample into the
// lowest byte. On a big-endian machine the samples of each group would come out reversed.
static_assert(std::endian::native == std::endian::little, "the packed row stores assume little-endian words");

// One pixel as blue | green << 8 | red << 16.
LYRA_VECTOR_CLONES
void ConvertRow(const uint8_t* __restrict y, const uint8_t* __restrict u, const uint8_t* __restrict v,
                uint32_t* __restrict bgr, int n) {
  for (int x = 0; x < n; ++x) {
    // Luma 16 becomes 0, and 235 gives 219 * 149 = 32631, which is 254 after the shift by 7.
    // Values below 16 turn negative and are brought back to 0 by Clamp8.
    const int32_t a = (y[x] - 16) * 149;
    const int32_t cb = u[x] - 128;
    const int32_t cr = v[x] - 128;
    const uint32_t r = Clamp8((a + cr * 204) >> 7);
    // Both chroma parts are subtracted before the one shift, as in the table version; shifting
    // them separately could round differently.
    const uint32_t g = Clamp8((a - cr * 104 - cb * 50) >> 7);
    const uint32_t b = Clamp8((a + cb * 258) >> 7);
    bgr[x] = b | (g << 8) | (r << 16);
  }
}

// Rows into blue, green, red pixels of 3 or 4 bytes. Each sample is picked
// once: a luma map that is the identity reads the source line itself, chroma
// shared by a pixel pair is picked once for the pair, and a chroma map that
// steps one sample per pair reads the chroma line itself.
void YuvToBgrRows(const RgbJob& j, int step) {
  // First finds out how regular the maps are, then works through the picture one line or two lines
  // at a time. The choices hold for the whole frame, because the horizontal maps are the same for
  // each line.
  const int w = j.width;
  const int32_t* const yx = j.yx;
  const int32_t* const ux = j.ux;
  const int32_t* const vx = j.vx;
  bool half = true;
  // True when both pixels of each pair read the same chroma, as with offsets 0, 0, 1, 1. In an odd
  // width the last pixel has no partner and is not compared.
  for (int x = 1; x < w && half; x += 2) half = ux[x] == ux[x - 1] && vx[x] == vx[x - 1];
  // A width of 5 with shared chroma needs 3 samples; the third serves the last pixel alone.
  const int cw = half ? (w + 1) / 2 : w;
  const bool lumaDirect = IsIdentity(yx, w);
  bool chromaDirect = true;
  for (int k = 0; k < cw && chromaDirect; ++k) {
    const int x = half ? 2 * k : k;
    // The k-th chroma sample must be byte k of the line. Offsets 0, 0, 1, 1 pass with half set,
    // while packed sources, whose chroma bytes lie further apart, fail and have to be picked.
    chromaDirect = ux[x] == k && vx[x] == k;
  }
  // Room for two luma lines, as the two-line kernel needs both at once. Nothing is allocated when
  // the source lines are read directly.
  std::vector<uint8_t> buf(lumaDirect ? 0 : 2 * static_cast<size_t>(w));
  std::vector<uint8_t> bufU(chromaDirect ? 0 : static_cast<size_t>(cw)), bufV(bufU.size());
  uint8_t* const by = buf.data();
  uint8_t* const by2 = lumaDirect ? nullptr : by + w;
  uint8_t* const bu = bufU.data();
  uint8_t* const bv = bufV.data();
  const color_rows::CBytePicker pickY(yx, lumaDirect ? 0 : w);
  // The last argument is the stride through the map: with shared chroma only the entry of each
  // pair's left pixel is used.
  const color_rows::CBytePicker pickU(ux, chromaDirect ? 0 : cw, half ? 2 : 1);
  const color_rows::CBytePicker pickV(vx, chromaDirect ? 0 : cw, half ? 2 : 1);
  const auto ys = std::minmax_element(yx, yx + w);
  const auto us = std::minmax_element(ux, ux + w);
  // The range of bytes that the maps read from a line, used for the prefetches. Each map needs at
  // least one entry, so the width must be above 0.
  const int32_t y0 = *ys.first, y1 = *ys.second, u0 = *us.first, u1 = *us.second;
  auto ahead = [](const uint8_t* row, int32_t from, int32_t to) {
    for (int32_t o = from; o <= to; o += 64) __builtin_prefetch(row + o);
  };
  // Lines read whole and one after another need no fetching ahead.
  bool inOrder = lumaDirect && chromaDirect;
  // An equal distance between all lines, forwards or backwards, counts as in order. One irregular
  // step, as in vertical scaling, turns the prefetching on.
  for (int i = 1; i < j.height && inOrder; ++i) inOrder = j.yy[i] - j.yy[i - 1] == j.yy[1] - j.yy[0];
  for (int i = 0; i < j.height; ++i) {
    const uint8_t* const ry = j.y + j.yy[i];
    const uint8_t* const ru = j.u + j.uy[i];
    const uint8_t* const rv = j.v + j.vy[i];
    // The next line of pixels reads the same chroma (4:2:0 without scaling,
    // or an enlargement): each chroma sum serves both lines.
    const bool two = i + 1 < j.height && j.uy[i + 1] == j.uy[i] && j.vy[i + 1] == j.vy[i];
    // After a pair of lines the next one to be read is i + 2, not i + 1.
    if (const int next = i + (two ? 2 : 1); next < j.height && !inOrder) {
      ahead(j.y + j.yy[next], y0, y1);
      // When the chroma line stays the same it has been read already and needs no fetching.
      if (j.u + j.uy[next] != ru) ahead(j.u + j.uy[next], u0, u1);
      if (j.v + j.vy[next] != rv) ahead(j.v + j.vy[next], u0, u1);
    }
    // by and by2 hold the picked samples of the current one or two lines and are overwritten for
    // the next; the kernels below get either these buffers or the source line itself.
    if (!lumaDirect) pickY.Pick(ry, by);
    if (!chromaDirect) {
      pickU.Pick(ru, bu);
      pickV.Pick(rv, bv);
    }
    uint8_t* const dst = j.dst + static_cast<std::ptrdiff_t>(i) * j.line;
    if (two) {
      const uint8_t* const ry2 = j.y + j.yy[i + 1];
      if (!lumaDirect) pickY.Pick(ry2, by2);
      color_rows::YuvToBgrTwoLines(lumaDirect ? ry : by, lumaDirect ? ry2 : by2, chromaDirect ? ru : bu,
                                   chromaDirect ? rv : bv, half, dst, dst + j.line, step, w);
      // Line i + 1 is done as well, so it is skipped in addition to the step of the loop.
      ++i;
    } else {
      color_rows::YuvToBgr(lumaDirect ? ry : by, chromaDirect ? ru : bu, chromaDirect ? rv : bv, half, dst, step, w);
    }
  }
}

template <class Ch>
void YuvToRgbFastRows(const RgbJob& j, const Ch ch) {
  // Pixels stored as blue, green, red in 3 or 4 bytes have kernels of their own. The rest of this
  // function serves the other channel orders and steps.
  if ((ch.Step(j.step) == 3 || ch.Step(j.step) == 4) && ch.r() == 2 && ch.g() == 1 && ch.b() == 0) {
    YuvToBgrRows(j, ch.Step(j.step));
    return;
  }
  const int w = j.width;
  RgbRowBuffers buf(static_cast<size_t>(w));
  uint8_t* const by = buf.y.data();
  uint8_t* const bu = buf.u.data();
  uint8_t* const bv = buf.v.data();
  uint32_t* const px = buf.bgr.data();
  const int32_t* const yx = j.yx;
  const int32_t* const ux = j.ux;
  const int32_t* const vx = j.vx;
  // Planar chroma reads U and V through equal tables.
  const bool sameChroma = std::equal(ux, ux + w, vx);
  const int step = ch.Step(j.step);
  const int ro = ch.r(), go = ch.g(), bo = ch.b();
  // The bytes of a source line that the horizontal maps reach, fetched one
  // line ahead: the vertical map jumps lines, which the hardware does not foresee.
  const auto span = [w](const int32_t* t) { return std::minmax_element(t, t + w); };
  const auto ys = span(yx);
  const auto us = span(ux);
  // Found once, because the horizontal maps don't change between lines. As above, the width must
  // not be 0.
  const int32_t y0 = *ys.first, y1 = *ys.second, u0 = *us.first, u1 = *us.second;
  auto ahead = [](const uint8_t* row, int32_t from, int32_t to) {
    for (int32_t o = from; o <= to; o += 64) __builtin_prefetch(row + o);
  };
  for (int i = 0; i < j.height; ++i) {
    const uint8_t* const ry = j.y + j.yy[i];
    const uint8_t* const ru = j.u + j.uy[i];
    const uint8_t* const rv = j.v + j.vy[i];
    if (i + 1 < j.height) {
      ahead(j.y + j.yy[i + 1], y0, y1);
      if (j.u + j.uy[i + 1] != ru) ahead(j.u + j.uy[i + 1], u0, u1);
      if (j.v + j.vy[i + 1] != rv) ahead(j.v + j.vy[i + 1], u0, u1);
    }
    if (sameChroma) {
      // Eight samples to one word: a store for every eight loads.
      int x = 0;
      // With equal chroma tables one lookup gives the offset for U and V, which saves a table read
      // per pixel compared with the loop in the else branch.
      for (; x + 8 <= w; x += 8) {
        uint64_t wy = 0, wu = 0, wv = 0;
        for (int k = 0; k < 8; ++k) {
          const int32_t o = ux[x + k];
          wy |= static_cast<uint64_t>(ry[yx[x + k]]) << (8 * k);
          wu |= static_cast<uint64_t>(ru[o]) << (8 * k);
          wv |= static_cast<uint64_t>(rv[o]) << (8 * k);
        }
        std::memcpy(by + x, &wy, 8);
        std::memcpy(bu + x, &wu, 8);
        std::memcpy(bv + x, &wv, 8);
      }
      for (; x < w; ++x) {
        const int32_t o = ux[x];
        by[x] = ry[yx[x]];
        bu[x] = ru[o];
        bv[x] = rv[o];
      }
    } else {
      for (int x = 0; x < w; ++x) {
        by[x] = ry[yx[x]];
        bu[x] = ru[ux[x]];
        bv[x] = rv[vx[x]];
      }
    }
    // Converts the tight row into words first and spreads the channels afterwards, because the
    // run-time offsets would keep the arithmetic from being vectorised.
    ConvertRow(by, bu, bv, px, w);
    uint8_t* d = j.dst + static_cast<std::ptrdiff_t>(i) * j.line;
    for (int x = 0; x < w; ++x, d += step) {
      // Three bytes are written per pixel. Where step is larger, the remaining bytes of the pixel
      // stay as they were.
      d[ro] = static_cast<uint8_t>(px[x] >> 16);
      d[go] = static_cast<uint8_t>(px[x] >> 8);
      d[bo] = static_cast<uint8_t>(px[x]);
    }
  }
}

// The quick rows store all three channels of each pixel, so they fit only full colour output
// without a mask; all other combinations take the general loop.
template <int kUnit, int kMode, bool kMask, class Ch>
void YuvToRgbPick(const CVideoScaler& s, const RgbJob& j, const Ch ch) {
  if constexpr (kUnit == kUnitAll && kMode == kModeColor && !kMask)
    YuvToRgbFastRows(j, ch);
  else
    YuvToRgbRows<kUnit, kMode, kMask>(s, j, ch);
}

// Turns the two common run-time layouts into template constants. The last case handles other
// offsets and steps with the same result, just by reading them from the object.
template <int kUnit, int kMode, bool kMask>
void YuvToRgbLoop(const CVideoScaler& s, const RgbJob& j) {
  if (j.ro == 2 && j.go == 1 && j.bo == 0 && j.step == 3)
    YuvToRgbPick<kUnit, kMode, kMask>(s, j, Channels<3, 2, 1, 0>{});
  else if (j.ro == 2 && j.go == 1 && j.bo == 0 && j.step == 4)
    YuvToRgbPick<kUnit, kMode, kMask>(s, j, Channels<4, 2, 1, 0>{});
  else
    YuvToRgbPick<kUnit, kMode, kMask>(s, j, RuntimeChannels{j.step, j.ro, j.go, j.bo});
}

template <int kUnit, int kMode>
void YuvToRgbUnit(const CVideoScaler& s, const RgbJob& j, bool maskTests) {
  // Settled once per frame, so an unmasked frame has no mask test in its inner loop.
  if (maskTests && s.HasMask())
    YuvToRgbLoop<kUnit, kMode, true>(s, j);
  else
    YuvToRgbLoop<kUnit, kMode, false>(s, j);
}

// Turns the run-time unit into a template argument. alwaysMask is set for luma-only sources, for
// which units 4 and 5 do obey the mask.
template <int kMode>
void YuvToRgbDispatch(const CVideoScaler& s, const RgbJob& j, int unit, bool alwaysMask) {
  // Units 4 (red) and 5 (green and blue) write without mask tests.
  const bool m = alwaysMask || (unit != 4 && unit != 5);
  switch (unit) {
    case 0:
      YuvToRgbUnit<0, kMode>(s, j, m);
      break;
    case 1:
      YuvToRgbUnit<1, kMode>(s, j, m);
      break;
    case 2:
      YuvToRgbUnit<2, kMode>(s, j, m);
      break;
    case 3:
      YuvToRgbUnit<3, kMode>(s, j, m);
      break;
    case 4:
      YuvToRgbUnit<4, kMode>(s, j, m);
      break;
    case 5:
      YuvToRgbUnit<5, kMode>(s, j, m);
      break;
    case kUnitAll:
      YuvToRgbUnit<kUnitAll, kMode>(s, j, m);
      break;
    default:
      break;
  }
}

// Sets up six maps that all end at the full output size, so chroma is enlarged by repeating
// samples: 2 chroma samples for 4 pixels serve two pixels each. m is in the order luma, U, V
// across, then down, as FillJob reads it.
void SetupPlaneMaps(CVideoScaler& s, CMemoryMap* m[6], uint8_t yb, uint8_t ub, uint8_t vb, int16_t yl, int16_t ul,
                    int16_t vl, bool field) {
  CVideoScaler::SetupMap(*m[0], yb, s.GetInputYWidth(), s.GetOutputWidth());
  CVideoScaler::SetupMap(*m[1], ub, s.GetInputUWidth(), s.GetOutputWidth());
  CVideoScaler::SetupMap(*m[2], vb, s.GetInputVWidth(), s.GetOutputWidth());
  CVideoScaler::SetupMap(*m[3], yl, s.GetInputYHeight(), s.GetOutputHeight(), field);
  CVideoScaler::SetupMap(*m[4], ul, s.GetInputUHeight(), s.GetOutputHeight(), field);
  CVideoScaler::SetupMap(*m[5], vl, s.GetInputVHeight(), s.GetOutputHeight(), field);
}

}  // namespace

CYuvtoRgbVideoScaler::~CYuvtoRgbVideoScaler() = default;

// Sets up the vertical maps as well, so a changed height, line size or field setting takes effect
// through this method and not through InitializeYMaps.
void CYuvtoRgbVideoScaler::InitializeXMaps() {
  CMemoryMap* m[6] = {&mYXMap, &mUXMap, &mVXMap, &mYYMap, &mUYMap, &mVYMap};
  SetupPlaneMaps(*this, m, mInputYBytePerPixel, ChromaGap(*this, mInputUBytePerPixel),
                 ChromaGap(*this, mInputVBytePerPixel), mInputYLineSize, ChromaLineGap(*this, mInputULineSize),
                 ChromaLineGap(*this, mInputVLineSize), mFieldVideo);
}

void CYuvtoRgbVideoScaler::InitializeYMaps() {
  // Set up together with the horizontal maps.
}

// Works on both directions of a plane together, so it has to come after InitializeXMaps, which
// sets up all six maps.
void CYuvtoRgbVideoScaler::TransformMaps() {
  TransformMap(mYXMap, mYYMap);
  TransformMap(mUXMap, mUYMap);
  TransformMap(mVXMap, mVYMap);
}

int CYuvtoRgbVideoScaler::Unit() const {
  const int c = mOutputColor;
  // Relies on the order of the colour codes: everything numbered from kColorRgb24 to kColorRgb32
  // counts as full RGB.
  if (c >= kColorRgb24 && c <= kColorRgb32) return kUnitAll;
  if (IsColorAnaglyphColor(c)) return GetAnaglyphUnit(c);
  // Neither plain RGB nor a colour anaglyph: Run returns at once for a negative unit, and the
  // switches below fall to their default, so nothing is drawn.
  return -1;
}

// Collects start corners, destination layout and maps into a job, then chooses the pixel mode. The
// unit comes from the caller and isn't checked against the output colour.
void CYuvtoRgbVideoScaler::Run(int unit, bool grey) {
  if (unit < 0) return;
  RgbJob j;
  j.y = CalculateDataStart(GetInputYDataStart() + mInputYOffset, mYXMap, mYYMap);
  // With no chroma in the source this is the address of the grey byte. It is paired with the zero
  // gaps given in InitializeXMaps.
  j.u = CalculateDataStart(SourceChroma(*this, GetInputUDataStart(), mInputUOffset, &mGreyU), mUXMap, mUYMap);
  j.v = CalculateDataStart(SourceChroma(*this, GetInputVDataStart(), mInputVOffset, &mGreyV), mVXMap, mVYMap);
  j.dst = GetOutputDataStart();
  j.step = mOutputBytePerPixel;
  j.line = mOutputLineSize;
  j.ro = mOutputRedOffset;
  j.go = mOutputGreenOffset;
  j.bo = mOutputBlueOffset;
  j.width = mOutputWidth;
  j.height = mOutputHeight;
  const CMemoryMap* m[6] = {&mYXMap, &mUXMap, &mVXMap, &mYYMap, &mUYMap, &mVYMap};
  // A map without a table or a missing output picture ends the call before anything is written.
  if (!FillJob(j, m)) return;
  // Tested before grey, so the grey flag makes no difference for a luma-only source.
  if (mInputColor == kColorLuma)
    YuvToRgbDispatch<kModeLuma>(*this, j, unit, true);
  else if (grey)
    YuvToRgbDispatch<kModeGrey>(*this, j, unit, false);
  else
    YuvToRgbDispatch<kModeColor>(*this, j, unit, false);
}

// Chooses the method by the channel rule of the output. Luma-only sources are taken out first,
// since they have no colour to convert.
void CYuvtoRgbVideoScaler::ColorScaleSelf() {
  if (mInputColor == kColorLuma) {
    ScaleSelfYtoRgb();
    return;
  }
  switch (Unit()) {
    case kUnitAll:
      ColorScaleSelfYuvtoRgb();
      break;
    case 0:
      ColorScaleSelfYuvtoRg();
      break;
    case 1:
      ColorScaleSelfYuvtoBg();
      break;
    case 2:
      ColorScaleSelfYuvtoRb();
      break;
    case 3:
      ColorScaleSelfYuvtoGb();
      break;
    case 4:
      ColorScaleSelfYuvtoR();
      break;
    case 5:
      ColorScaleSelfYuvtoGB();
      break;
    default:
      break;
  }
}

void CYuvtoRgbVideoScaler::GreyScaleScaleSelf() {
  if (mInputColor == kColorLuma) {
    ScaleSelfYtoRgb();
    return;
  }
  switch (Unit()) {
    case kUnitAll:
      GreyScaleSelfYuvtoRgb();
      break;
    case 0:
      GreyScaleSelfYuvtoRg();
      break;
    case 1:
      GreyScaleSelfYuvtoBg();
      break;
    case 2:
      GreyScaleSelfYuvtoRb();
      break;
    case 3:
      GreyScaleSelfYuvtoGb();
      break;
    case 4:
      GreyScaleSelfYuvtoR();
      break;
    case 5:
      GreyScaleSelfYuvtoGB();
      break;
    default:
      break;
  }
}

// A luma-only source writes its expanded grey through the output's channel rule.
void CYuvtoRgbVideoScaler::ScaleSelfYtoRgb() { Run(Unit(), false); }
// The numbers are the units of PutRgb. In the method names a capital letter stands for a channel
// written in full and a small one for a halved channel: Rg is unit 0, red and half green. Take
// care with Gb (unit 3) and GB (unit 5), which differ in case alone.
void CYuvtoRgbVideoScaler::ColorScaleSelfYuvtoRgb() { Run(kUnitAll, false); }
void CYuvtoRgbVideoScaler::ColorScaleSelfYuvtoR() { Run(4, false); }
void CYuvtoRgbVideoScaler::ColorScaleSelfYuvtoGB() { Run(5, false); }
void CYuvtoRgbVideoScaler::ColorScaleSelfYuvtoRg() { Run(0, false); }
void CYuvtoRgbVideoScaler::ColorScaleSelfYuvtoBg() { Run(1, false); }
void CYuvtoRgbVideoScaler::ColorScaleSelfYuvtoRb() { Run(2, false); }
void CYuvtoRgbVideoScaler::ColorScaleSelfYuvtoGb() { Run(3, false); }
// The grey versions use the same units, but put the luma byte into each channel the unit writes.
void CYuvtoRgbVideoScaler::GreyScaleSelfYuvtoRgb() { Run(kUnitAll, true); }
void CYuvtoRgbVideoScaler::GreyScaleSelfYuvtoR() { Run(4, true); }
void CYuvtoRgbVideoScaler::GreyScaleSelfYuvtoGB() { Run(5, true); }
void CYuvtoRgbVideoScaler::GreyScaleSelfYuvtoRg() { Run(0, true); }
void CYuvtoRgbVideoScaler::GreyScaleSelfYuvtoBg() { Run(1, true); }
void CYuvtoRgbVideoScaler::GreyScaleSelfYuvtoRb() { Run(2, true); }
void CYuvtoRgbVideoScaler::GreyScaleSelfYuvtoGb() { Run(3, true); }

// ---- YUV to 16-bit RGB ---------------------------------------------------------------

namespace {

// The same conversion as YuvToRgbRows for pixels of two bytes. The job's step and channel offsets
// are not used here, because the pixel is built as one word.
template <bool k565, bool kGrey, bool kMask>
void YuvToRgb16Loop(const CVideoScaler& s, const RgbJob& j) {
  const int32_t* tY = UColorSpace::sY;
  const int32_t* tCrR = UColorSpace::sCrRed;
  const int32_t* tCrG = UColorSpace::sCrGreen;
  const int32_t* tCbG = UColorSpace::sCbGreen;
  const int32_t* tCbB = UColorSpace::sCbBlue;
  const uint8_t* clip = UColorSpace::sCliping;
  const uint8_t* grey = UColorSpace::sGrey;
  const int32_t* mxt = kMask ? s.GetMaskXTable() : nullptr;
  for (int i = 0; i < j.height; ++i) {
    const uint8_t* ry = j.y + j.yy[i];
    const uint8_t* ru = j.u + j.uy[i];
    const uint8_t* rv = j.v + j.vy[i];
    uint8_t* d = j.dst + static_cast<std::ptrdiff_t>(i) * j.line;
    const uint8_t* ml = kMask ? s.GetMaskLine(static_cast<uint16_t>(i)) : nullptr;
    for (int x = 0; x < j.width; ++x, d += 2) {
      if constexpr (kMask) {
        // Skipped pixels keep both old bytes, and d still advances by 2.
        if (!ml[mxt[x]]) continue;
      }
      const uint8_t Y = ry[j.yx[x]];
      uint8_t r, g, b;
      if constexpr (kGrey) {
        // Grey goes through the sGrey table here, whereas kModeGrey of the 24/32-bit output stores
        // the luma byte as it is.
        r = g = b = grey[Y];
      } else {
        const uint8_t U = ru[j.ux[x]];
        const uint8_t V = rv[j.vx[x]];
        const int32_t a = tY[Y];
        // Clipping comes before the packing below, so an overflowing channel can't spill into its
        // neighbour's bits.
        r = clip[(a + tCrR[V]) >> 7];
        g = clip[(a + tCrG[V] + tCbG[U]) >> 7];
        b = clip[(a + tCbB[U]) >> 7];
      }
      const uint16_t p = k565 ? UColorSpace::MakeRgb565(r, g, b) : UColorSpace::MakeRgb555(r, g, b);
      // Low byte first, the order in which Rgb16Source reads such a word back.
      d[0] = static_cast<uint8_t>(p);
      d[1] = static_cast<uint8_t>(p >> 8);
    }
  }
}

template <bool k565, bool kGrey>
void YuvToRgb16Masked(const CVideoScaler& s, const RgbJob& j) {
  if (s.HasMask())
    YuvToRgb16Loop<k565, kGrey, true>(s, j);
  else
    YuvToRgb16Loop<k565, kGrey, false>(s, j);
}

}  // namespace

CYuvtoRgb16VideoScaler::~CYuvtoRgb16VideoScaler() = default;

// As in CYuvtoRgbVideoScaler, all six maps are set up here and lead to the full output size,
// because a 16-bit pixel needs all three components.
void CYuvtoRgb16VideoScaler::InitializeXMaps() {
  CMemoryMap* m[6] = {&mYXMap, &mUXMap, &mVXMap, &mYYMap, &mUYMap, &mVYMap};
  SetupPlaneMaps(*this, m, mInputYBytePerPixel, ChromaGap(*this, mInputUBytePerPixel),
                 ChromaGap(*this, mInputVBytePerPixel), mInputYLineSize, ChromaLineGap(*this, mInputULineSize),
                 ChromaLineGap(*this, mInputVLineSize), mFieldVideo);
}

void CYuvtoRgb16VideoScaler::InitializeYMaps() {
  // Set up together with the horizontal maps.
}

void CYuvtoRgb16VideoScaler::TransformMaps() {
  TransformMap(mYXMap, mYYMap);
  TransformMap(mUXMap, mUYMap);
  TransformMap(mVXMap, mVYMap);
}

void CYuvtoRgb16VideoScaler::ColorScaleSelf() {
  // Other output colours are left alone; past this point the output is one of the two, so a single
  // comparison below can tell them apart.
  if (mOutputColor != kColorRgb555 && mOutputColor != kColorRgb565) return;
  // Starts with zeros, as step and the channel offsets are not filled in for this output.
  RgbJob j{};
  j.y = CalculateDataStart(GetInputYDataStart() + mInputYOffset, mYXMap, mYYMap);
  j.u = CalculateDataStart(SourceChroma(*this, GetInputUDataStart(), mInputUOffset, &mGreyU), mUXMap, mUYMap);
  j.v = CalculateDataStart(SourceChroma(*this, GetInputVDataStart(), mInputVOffset, &mGreyV), mVXMap, mVYMap);
  j.dst = GetOutputDataStart();
  j.line = mOutputLineSize;
  j.width = mOutputWidth;
  j.height = mOutputHeight;
  const CMemoryMap* m[6] = {&mYXMap, &mUXMap, &mVXMap, &mYYMap, &mUYMap, &mVYMap};
  // Stops when a table or the output start is missing, before the loops would read through a null
  // pointer.
  if (!FillJob(j, m)) return;
  // Grey or colour is decided by the scaler's own setting and not by which method was called.
  const bool grey = !GetColor();
  if (mOutputColor == kColorRgb555)
    grey ? YuvToRgb16Masked<false, true>(*this, j) : YuvToRgb16Masked<false, false>(*this, j);
  else
    grey ? YuvToRgb16Masked<true, true>(*this, j) : YuvToRgb16Masked<true, false>(*this, j);
}

// Gives the same picture as ColorScaleSelf, which looks at GetColor() itself. Calling this method
// alone does not make the output grey.
void CYuvtoRgb16VideoScaler::GreyScaleScaleSelf() { ColorScaleSelf(); }

/*
 * Makes the crop of a video converter follow movement in the picture. For each frame the detector
 * compares a half-size luma thumbnail with the previous one and yields a single box around the
 * changes. The converter keeps these boxes with their times, joins those still recent, adds a
 * margin and lets CCameraVelocity move the lens towards the result in damped steps. The lens area
 * is then fitted to the output's aspect ratio and handed to the scaler before the frame is scaled.
 */
#include "corekit/video/MotionCamera.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "corekit/video/ColorSpace.h"

namespace {

// Byte of the luma (or, in the RGB layouts, the green byte) inside a pixel,
// or -1 for layouts without one.
int LumaOffsetOf(EColorFormat color) {
  // For codes that return 0 to 2, the result is added to the start of the data, so that the column
  // offsets land on the sampled byte.
  switch (static_cast<int>(color)) {
    case 103:
    case 104:
    case 106:
    case 107:
    case 200:
    case 201:
      return 1;
    case 105:
      return 2;
    case 204:
    case 205:
    case 207:
    case 208:
    case 209:
    case 210:
    case 1000:
      return 0;
    default:
      return -1;
  }
}

bool HasLuma(EColorFormat color) { return LumaOffsetOf(color) >= 0; }

}  // namespace

// ---------------------------------------------------------------------------
// CMotionDetector

CMotionDetector::CMotionDetector(const CMotionDetector& other) : CVideoScaler(other) { *this = other; }

// Copies the detection state along with the pixels, so the copy goes on comparing from the same
// previous frame instead of starting over.
CMotionDetector& CMotionDetector::operator=(const CMotionDetector& other) {
  if (this == &other) return *this;
  CVideoScaler::operator=(other);
  mColumnMap = other.mColumnMap;
  mLineMap = other.mLineMap;
  mLumaStep = other.mLumaStep;
  mLineSize = other.mLineSize;
  mLumaOffset = other.mLumaOffset;
  mFirst = other.mFirst;
  mMotion = other.mMotion;
  mSensitivity = other.mSensitivity;
  mFramesSinceMotion = other.mFramesSinceMotion;
  mLeft = other.mLeft;
  mRight = other.mRight;
  mTop = other.mTop;
  mBottom = other.mBottom;
  mThumbnail.reset();
  if (other.mThumbnail) {
    // One byte per thumbnail pixel, the size InitializeOutput allocates.
    const size_t n = static_cast<size_t>(other.mTargetWidth) * other.mTargetHeight;
    mThumbnail = std::make_unique<uint8_t[]>(n);
    std::memcpy(mThumbnail.get(), other.mThumbnail.get(), n);
  }
  // The thumbnail is ours: never write into the other detector's.
  SetOutputData(mThumbnail.get());
  return *this;
}

// Without a thumbnail ColorScaleSelf does nothing, so detection resumes only after Initialize. The
// first frame then serves as reference and reports no motion.
void CMotionDetector::Reset() {
  mThumbnail.reset();
  SetOutputData(nullptr);
  mFirst = true;
  mMotion = false;
  mFramesSinceMotion = 0;
  mLeft = mRight = mTop = mBottom = 0;
}

void CMotionDetector::Initialize() {
  Reset();
  // Set before the base class initialises, since the map setup reads the output width and height.
  InitializeOutput();
  CVideoScaler::Initialize();
}

void CMotionDetector::InitializeOutput() {
  // Odd sizes round down: 641 x 481 gives a 320 x 240 thumbnail of 76800 bytes.
  const uint16_t w = static_cast<uint16_t>(mOriginalWidth >> 1);
  const uint16_t h = static_cast<uint16_t>(mOriginalHeight >> 1);
  SetTargetWidth(w);
  SetTargetHeight(h);
  SetOutputX(0);
  SetOutputY(0);
  SetOutputWidth(w);
  SetOutputHeight(h);
  mThumbnail = std::make_unique<uint8_t[]>(static_cast<size_t>(w) * h);
  SetOutputData(mThumbnail.get());
}

void CMotionDetector::InitializeInputOffset() {
  const int offset = LumaOffsetOf(mInputColor);
  // A layout without luma leaves the old offset here; InitializeTempData sets it to 0.
  if (offset >= 0) mLumaOffset = static_cast<uint8_t>(offset);
}

void CMotionDetector::InitializeTempData() {
  CVideoScaler::InitializeTempData();
  const int code = static_cast<int>(mInputColor);
  // These codes are sampled with the pixel and line size of the whole RGB line, the other layouts
  // with those of their Y samples.
  if (code >= 103 && code <= 107) {
    mLumaStep = GetInputBytePerPixel();
    mLineSize = GetInputLineSize();
  } else if (HasLuma(mInputColor)) {
    mLumaStep = GetInputYBytePerPixel();
    mLineSize = GetInputYLineSize();
  } else {
    // Nothing to sample: every map entry stays at the first byte.
    mLumaStep = 0;
    mLineSize = 0;
    mLumaOffset = 0;
  }
}

void CMotionDetector::InitializeXMaps() {
  SetupMap(mColumnMap, static_cast<int16_t>(mLumaStep), mInputWidth, mOutputWidth);
}

void CMotionDetector::InitializeYMaps() { SetupMap(mLineMap, mLineSize, mInputHeight, mOutputHeight); }

void CMotionDetector::TransformMaps() {
  // A bottom-up source is walked from its last stored line, so that the
  // thumbnail and the box keep the picture's top line first.
  if (!mInputTopDown) mLineMap.SetGap(static_cast<int16_t>(-mLineMap.GetGap()));
  // Built only after the gap has its final sign, because SetGap drops a table and every entry is
  // multiplied by the gap.
  mColumnMap.Initialize();
  mLineMap.Initialize();
}

// Adds a line address and a column offset without a bounds check; both maps must be built and the
// line start set.
uint8_t CMotionDetector::SampleAt(uint16_t x, uint16_t y) const {
  return *(mLineMap.GetDataPtr(y) + mColumnMap.Map(x));
}

void CMotionDetector::ColorScaleSelf() {
  // Cleared on each call, so the flag and the box describe this frame alone.
  mMotion = false;
  if (!HasLuma(mInputColor) || !mThumbnail || !mInputData || !mColumnMap.IsBuilt() || !mLineMap.IsBuilt()) return;
  const uint16_t width = mOutputWidth;
  const uint16_t height = mOutputHeight;
  uint8_t* start = GetInputRgbDataStart() + mLumaOffset;
  // The line offsets are zero or negative for a bottom-up source, so the start moves to the last
  // stored line: for 480 lines, 479 gaps down.
  if (!mInputTopDown && mInputHeight > 0) start += static_cast<intptr_t>(mInputHeight - 1) * mLineMap.GetAbsoluteGap();
  mLineMap.SetStart(start);

  // The first frame fills the whole thumbnail, borders included, because there is nothing to
  // compare it with yet.
  if (mFirst) {
    for (uint16_t y = 0; y < height; ++y)
      for (uint16_t x = 0; x < width; ++x) mThumbnail[static_cast<size_t>(y) * width + x] = SampleAt(x, y);
    mFramesSinceMotion = 0;
    mFirst = false;
    return;
  }
  // A border of 4 thumbnail pixels is left out on each side. Adding 4 to y, rather than taking it
  // from height, keeps small sizes from going negative; a thumbnail of 8 lines or fewer is never
  // compared.
  for (uint16_t y = 4; y + 4 < height; ++y) {
    for (uint16_t x = 4; x + 4 < width; ++x) {
      const uint8_t v = SampleAt(x, y);
      uint8_t& old = mThumbnail[static_cast<size_t>(y) * width + x];
      // Compared before it is overwritten. Storing the new value each time means that motion is
      // change since the last frame, not since a fixed background.
      DetectMotion(x, y, v, old);
      old = v;
    }
  }
  // 1 means motion in this frame, larger values count the frames since, and 0 means none was seen
  // yet. The count stops at 0xFFFF instead of wrapping to 0.
  if (mMotion)
    mFramesSinceMotion = 1;
  else if (mFramesSinceMotion != 0 && mFramesSinceMotion != 0xFFFF)
    ++mFramesSinceMotion;
}

bool CMotionDetector::CompareForMotion(uint8_t newValue, uint8_t oldValue) const {
  // A threshold: with 20, a change from 100 to 120 counts and one to 119 does not. A larger value
  // therefore detects less.
  return std::abs(static_cast<int>(newValue) - static_cast<int>(oldValue)) >= mSensitivity;
}

void CMotionDetector::DetectMotion(uint16_t x, uint16_t y, uint8_t newValue, uint8_t oldValue) {
  // A point strictly inside the box cannot widen it, so the comparison is spared.
  if (mMotion && x > mLeft && x < mRight && y > mTop && y < mBottom) return;
  if (!CompareForMotion(newValue, oldValue)) return;
  if (!mMotion) {
    // The first changed pixel starts a box of one pixel and discards the edges left from an
    // earlier frame.
    mLeft = mRight = x;
    mTop = mBottom = y;
    mMotion = true;
    return;
  }
  mLeft = std::min(mLeft, x);
  mRight = std::max(mRight, x);
  mTop = std::min(mTop, y);
  mBottom = std::max(mBottom, y);
}

// Scales the box back to source pixels. Both edges are inclusive, hence the extra 2: columns 10 to
// 19 become left 20 and width 20, covering 20 to 39.
void CMotionDetector::GetMotionRect(uint16_t& left, uint16_t& top, uint16_t& width, uint16_t& height) const {
  left = static_cast<uint16_t>(mLeft * 2);
  top = static_cast<uint16_t>(mTop * 2);
  width = static_cast<uint16_t>((mRight - mLeft) * 2 + 2);
  height = static_cast<uint16_t>((mBottom - mTop) * 2 + 2);
}

// ---------------------------------------------------------------------------
// CCameraVelocity

void CCameraVelocity::SetOriginalWidth(uint16_t width) {
  // The same size again leaves the lens where it is; only a new size opens it to the full width.
  if (width == mOriginalWidth) return;
  mOriginalWidth = width;
  SetWidth(width);
}

void CCameraVelocity::SetOriginalHeight(uint16_t height) {
  if (height == mOriginalHeight) return;
  mOriginalHeight = height;
  SetHeight(height);
}

namespace {

// One damped step of an edge towards its goal.
int MoveEdge(int goal, int current, int16_t& speed) {
  // The speed gains 1/32 of the distance less 1/4 of itself, so an edge starts gently and slows as
  // it nears its goal. From rest with 320 to go it moves 10, then (310 - 80) >> 5 = 7 more, so 17.
  // A positive distance below 32 does not start an edge at rest.
  const int d = static_cast<int16_t>(goal - current);
  speed = static_cast<int16_t>(speed + ((d - 8 * speed) >> 5));
  return current + speed;
}

// The lens keeps the centre line: its first edge below half the size, its
// last at or above it.
void ClampEdges(int& first, int& last, int size) {
  // For size 640 the first edge ends in 0 to 319 and the last in 320 to 639, so the width is never
  // zero or negative.
  const int half = size / 2;
  if (first >= half) first = half - 1;
  // Comes after the test against half, which gives -1 when the size is 1.
  if (first < 0) first = 0;
  if (last >= size)
    last = size - 1;
  else if (last < half)
    last = half;
}

}  // namespace

// The four arguments are goals on entry and the damped, clamped edges on return. Without a size
// they come back unchanged.
void CCameraVelocity::ZoomTo(uint16_t& left, uint16_t& right, uint16_t& top, uint16_t& bottom) {
  if (mOriginalWidth == 0 || mOriginalHeight == 0) return;
  // All four edges are moved before any is stored, so each starts from the lens of the previous
  // frame.
  int l = MoveEdge(left, GetLeft(), mLeftSpeed);
  int t = MoveEdge(top, GetTop(), mTopSpeed);
  int r = MoveEdge(right, GetRight(), mRightSpeed);
  int b = MoveEdge(bottom, GetBottom(), mBottomSpeed);
  ClampEdges(l, r, mOriginalWidth);
  ClampEdges(t, b, mOriginalHeight);
  SetLeft(static_cast<uint16_t>(l));
  SetTop(static_cast<uint16_t>(t));
  SetWidth(static_cast<uint16_t>(r - l + 1));
  SetHeight(static_cast<uint16_t>(b - t + 1));
  left = static_cast<uint16_t>(l);
  right = static_cast<uint16_t>(r);
  top = static_cast<uint16_t>(t);
  bottom = static_cast<uint16_t>(b);
}

// ---------------------------------------------------------------------------
// CMotionVideoConverter

CMotionVideoConverter::CMotionVideoConverter(const CMotionVideoConverter& other)
    : CAutoVideoConverter(other),
      mDetector(other.mDetector),
      mVelocity(other.mVelocity),
      mSensitivity(other.mSensitivity),
      mMotionDuration(other.mMotionDuration),
      mCurrentTime(other.mCurrentTime) {}

CMotionVideoConverter& CMotionVideoConverter::operator=(const CMotionVideoConverter& other) {
  if (this != &other) {
    CAutoVideoConverter::operator=(other);
    mDetector = other.mDetector;
    mVelocity = other.mVelocity;
    // Records are not copied: the target starts without motion history, and its lens waits for the
    // next motion.
    mRecords.clear();
    mSensitivity = other.mSensitivity;
    mMotionDuration = other.mMotionDuration;
    mCurrentTime = other.mCurrentTime;
  }
  return *this;
}

void CMotionVideoConverter::SetMotionDuration(double seconds) {
  // Durations of 0.1 or less are ignored and the earlier value stays.
  if (seconds > 0.1) mMotionDuration = seconds;
}

void CMotionVideoConverter::Reset() {
  // Only the motion history goes here; the lens position and the edge speeds are kept.
  mRecords.clear();
  CAutoVideoConverter::Reset();
}

bool CMotionVideoConverter::Convert(unsigned char* source, unsigned char* output, double time) {
  // Stored before the base class converts, since the records made on the way are stamped with it.
  mCurrentTime = time;
  return CAutoVideoConverter::Convert(source, output, time);
}

void CMotionVideoConverter::Initialize() {
  // The detector reads the same source frame as the scaler, so it gets the same format, sizes and
  // line order.
  mDetector.SetInputColor(mInputColor);
  // YUV frames are always stored top-down.
  mDetector.SetInputTopDown(UColorSpace::IsRgb(mInputColor) ? mInputTopDown : true);
  mDetector.SetOriginalWidth(mOriginalWidth);
  mDetector.SetOriginalHeight(mOriginalHeight);
  mDetector.SetInputImageWidth(static_cast<int16_t>(mInputImageWidth));
  mDetector.SetInputImageHeight(static_cast<int16_t>(mInputImageHeight));
  mVelocity.SetOriginalWidth(mOriginalWidth);
  mVelocity.SetOriginalHeight(mOriginalHeight);
  CAutoVideoConverter::Initialize();
}

bool CMotionVideoConverter::NeedBridge(EColorFormat& /*format*/, uint16_t& /*width*/, uint16_t& /*height*/) {
  return false;  // one scaler, whose crop follows the motion
}

void CMotionVideoConverter::ScaleWithoutBridge(unsigned char* source, unsigned char* output) {
  // Runs before scaling, so the crop already answers to the motion in this very frame.
  MotionInput(source);
  CAutoVideoConverter::ScaleWithoutBridge(source, output);
}

void CMotionVideoConverter::MotionInput(unsigned char* source) {
  // The new box is recorded before old ones expire and the lens moves, so it counts at once. With
  // no records left, the placement is not changed here.
  DetectMotionArea(source);
  RemoveOldMotionRecords();
  if (AdjustLensPosition()) AdjustScalingInfo();
}

void CMotionVideoConverter::DetectMotionArea(unsigned char* source) {
  mDetector.SetInputData(source);
  mDetector.Scale();
  // Any other count means that this frame added no motion, and the box must not be recorded again.
  if (mDetector.GetLastMotion() != 1) return;
  uint16_t left = 0, top = 0, width = 0, height = 0;
  mDetector.GetMotionRect(left, top, width, height);
  auto record = std::make_unique<CMotionRecord>();
  record->SetLeft(left);
  record->SetTop(top);
  record->SetWidth(width);
  record->SetHeight(height);
  record->SetTime(mCurrentTime);
  mRecords.push_back(std::move(record));
}

void CMotionVideoConverter::RemoveOldMotionRecords() {
  const double oldest = mCurrentTime - mMotionDuration;
  // Runs backwards, so an erase shifts only entries already visited. A record exactly as old as
  // the duration stays: at time 10 with duration 2, one from 8 is kept and one from 7.9 goes.
  for (size_t i = mRecords.size(); i-- > 0;) {
    if (mRecords[i]->GetTime() < oldest) mRecords.erase(mRecords.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

bool CMotionVideoConverter::GetMotionArea(uint16_t& left, uint16_t& right, uint16_t& top, uint16_t& bottom) const {
  if (mRecords.empty()) return false;
  // Starts from an inverted box that the first record replaces. The edges are int because left
  // plus width can pass 16 bits.
  int l = 0xFFFF, t = 0xFFFF, r = 0, b = 0;
  for (const auto& rec : mRecords) {
    l = std::min<int>(l, rec->GetLeft());
    t = std::min<int>(t, rec->GetTop());
    r = std::max<int>(r, rec->GetLeft() + rec->GetWidth() - 1);
    b = std::max<int>(b, rec->GetTop() + rec->GetHeight() - 1);
  }
  left = static_cast<uint16_t>(l);
  right = static_cast<uint16_t>(r);
  top = static_cast<uint16_t>(t);
  bottom = static_cast<uint16_t>(b);
  return true;
}

void CMotionVideoConverter::DetermineVisibleArea(uint16_t& left, uint16_t& right, uint16_t& top,
                                                 uint16_t& bottom) const {
  const auto widen = [](uint16_t& first, uint16_t& last, int size) {
    // The margin is an eighth of the extent on each side: 100 to 260 in a width of 640 becomes 80
    // to 280. The first edge stops at 0.
    const int m = (last - first) >> 3;
    first = static_cast<uint16_t>(m < first ? first - m : 0);
    last = static_cast<uint16_t>(last + m > size - 1 ? size - m - 1 : last + m);
  };
  widen(left, right, mOriginalWidth);
  widen(top, bottom, mOriginalHeight);
}

void CMotionVideoConverter::AdjustForSlowMotion(uint16_t& left, uint16_t& right, uint16_t& top, uint16_t& bottom) {
  mVelocity.ZoomTo(left, right, top, bottom);
}

bool CMotionVideoConverter::AdjustLensPosition() {
  uint16_t left = 0, right = 0, top = 0, bottom = 0;
  if (!GetMotionArea(left, right, top, bottom)) return false;
  DetermineVisibleArea(left, right, top, bottom);
  // Damping comes after the margin and before the aspect fit. The lens thus remembers the unfitted
  // area, and the fit does not feed into the next frame's step.
  AdjustForSlowMotion(left, right, top, bottom);
  // The edges are inclusive, so each size is the difference plus 1.
  CalculateResizingInfo(left, top, static_cast<uint16_t>(right - left + 1), static_cast<uint16_t>(bottom - top + 1));
  return true;
}

void CMotionVideoConverter::CalculateResizingInfo(uint16_t left, uint16_t top, uint16_t width, uint16_t height) {
  CAspectRatioConverter fit;
  fit.SetOriginalRect(mInputAspectRatio, mOriginalWidth, mOriginalHeight);
  fit.SetTargetRect(mOutputAspectRatio, mTargetWidth, mTargetHeight);
  CArea area;
  area.SetLeft(left);
  area.SetTop(top);
  area.SetWidth(width);
  area.SetHeight(height);
  CArea in, out;
  if (!fit.GetInclusiveIoRect(area, in, out)) return;  // no sizes yet: keep the placement of the scaling mode
  // The in rectangle is the part of the source to read, out its place in the target. Only this
  // converter's fields change here; AdjustScalingInfo passes them on.
  mInputX = in.GetLeft();
  mInputY = in.GetTop();
  mInputWidth = in.GetWidth();
  mInputHeight = in.GetHeight();
  mOutputX = out.GetLeft();
  mOutputY = out.GetTop();
  mOutputWidth = out.GetWidth();
  mOutputHeight = out.GetHeight();
}

void CMotionVideoConverter::AdjustScalingInfo() {
  // The scaler holds its own copy of the placement, so without this step it would go on using the
  // earlier crop.
  CopyInputInfo(GetFirstScaler());
  CopyOutputInfo(GetFirstScaler());
}

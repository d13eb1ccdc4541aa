/*
 * Reduces blocks of PCM audio to loudness levels and draws each level as a bar picture. A block's
 * sampled frames are averaged to a 16-bit magnitude, which is cut to 0 to 255 and queued with its
 * times; each picture request takes the oldest queued entry. Pictures start as a copy of a
 * prepared gradient, whose lines beyond the level are then blacked out. The gradient depends on
 * colour format, width and direction, so a change to one of these rebuilds it at once, while
 * queued levels stay and are drawn in the new style.
 */
#include "corekit/video/AudioIndicator.h"

#include <cstdlib>
#include <cstring>

namespace {

// v × 2^shift, where a negative shift divides (arithmetically), kept in 16 bits.
uint16_t ScaledMagnitude(int32_t v, int shift) {
  // Widening to 64 bits first leaves room for the left shift before the clamp.
  int64_t m = std::llabs(static_cast<int64_t>(v));
  if (shift >= 0)
    m <<= shift;
  else
    m >>= -shift;
  // The clamp matters when a container holds more than its declared bits: 32767 in a 12-bit
  // sample, shifted by 4, would be 524272.
  return m > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(m);
}

}  // namespace

void CAudioIndicator::SetBitsPerSample(uint8_t bits) {
  mBitsPerSample = bits;
  // Rounds up to whole bytes, so 12 bits take 2 bytes and 20 bits take 3.
  mBytesPerSample = static_cast<uint8_t>((bits >> 3) + ((bits & 7) != 0 ? 1 : 0));
}

uint16_t CAudioIndicator::GetSampleValue(const unsigned char* sample) const {
  const int shift = 16 - static_cast<int>(mBitsPerSample);
  // The byte count selects how the sample is read and the bit count how it is scaled; sizes other
  // than 1 to 3 bytes give 0.
  switch (mBytesPerSample) {
    case 1:
      // 8-bit PCM is unsigned around 128, its silence.
      return ScaledMagnitude(sample[0] - 128, shift);
    case 2:
      // The cast restores the sign: bytes 00 80 become -32768, whose magnitude is 32768.
      return ScaledMagnitude(static_cast<int16_t>(sample[0] | (sample[1] << 8)), shift);
    case 3: {
      // Little-endian signed 24-bit.
      int32_t v = sample[0] | (sample[1] << 8) | (sample[2] << 16);
      // Extends the sign from bit 23, so 0xFFFFFF becomes -1.
      if (v & 0x800000) v -= 0x1000000;
      return ScaledMagnitude(v, shift);
    }
    default:
      return 0;
  }
}

// With 16-bit stereo a frame is 4 bytes and the step 512 bytes, so only every 128th frame is read.
// A null block or a zero frame size gives 0, which also keeps the loop from stepping by 0.
uint16_t CAudioIndicator::Process(const unsigned char* data, DWORD length) const {
  const size_t frame = static_cast<size_t>(mBytesPerSample) * mChannelCount;
  if (data == nullptr || frame == 0) return 0;
  uint64_t sum = 0;
  uint64_t count = 0;
  // A frame that ends exactly at the end of the block is not taken.
  for (size_t pos = 0; pos + frame < length; pos += frame * 128) {
    for (uint8_t c = 0; c < mChannelCount; ++c) {
      sum += GetSampleValue(data + pos + static_cast<size_t>(c) * mBytesPerSample);
      ++count;
    }
  }
  // A block too short for one frame leaves count at 0 and must not reach the division. The mean
  // cannot exceed its largest sample, so it fits 16 bits.
  return count == 0 ? 0 : static_cast<uint16_t>(sum / count);
}

CAudioIndicatorImage::CAudioIndicatorImage() { RebuildBackground(); }

CAudioIndicatorImage::CAudioIndicatorImage(const CAudioIndicatorImage& other) : CAudioIndicator(other) {
  *this = other;
}

// The queued records are owned by unique pointers, so each one is cloned and both objects can
// drain their queues independently.
CAudioIndicatorImage& CAudioIndicatorImage::operator=(const CAudioIndicatorImage& other) {
  if (this == &other) return *this;
  CAudioIndicator::operator=(other);
  mLevels.clear();
  for (const auto& r : other.mLevels) mLevels.push_back(std::make_unique<CAudioLevelRecord>(*r));
  mImageColor = other.mImageColor;
  mImageWidth = other.mImageWidth;
  mRising = other.mRising;
  mSpare = other.mSpare;
  mStarted = other.mStarted;
  mTimeOrigin = other.mTimeOrigin;
  // Must follow the copies of colour, width and direction, which the gradient is computed from.
  RebuildBackground();
  return *this;
}

void CAudioIndicatorImage::SetPictureColor(EColorFormat color) {
  if (color == mImageColor) return;
  mImageColor = color;
  RebuildBackground();
}

// A new width changes GetPictureSize, so callers must size their buffers again afterwards.
void CAudioIndicatorImage::SetPictureWidth(uint16_t width) {
  if (width == mImageWidth) return;
  mImageWidth = width;
  RebuildBackground();
}

void CAudioIndicatorImage::SetRising(bool rising) {
  if (rising == mRising) return;
  mRising = rising;
  RebuildBackground();
}

size_t CAudioIndicatorImage::LineSize() const {
  return static_cast<size_t>(UColorSpace::GetPixelSize(mImageColor)) * mImageWidth;
}

// Keeps mBackground and mBackgroundSize in step with the picture settings. GetLevelPicture relies
// on both when it copies the gradient.
void CAudioIndicatorImage::RebuildBackground() {
  mBackground.reset();
  const size_t pixelSize = UColorSpace::GetPixelSize(mImageColor);
  const size_t lineSize = LineSize();
  const size_t size = lineSize * kPictureHeight;
  mBackgroundSize = static_cast<int32_t>(size);
  mBackground = std::make_unique<unsigned char[]>(size);  // zeroed
  for (int n = 0; n < kPictureHeight; ++n) {
    const BYTE red = static_cast<BYTE>(mRising ? 255 - n : n);
    const BYTE green = static_cast<BYTE>(mRising ? n : 255 - n);
    const BYTE blue = 0;
    unsigned char pixel[4] = {0, 0, 0, 0};
    switch (static_cast<int>(mImageColor)) {
      case 101:
      case 102: {
        const uint16_t w = static_cast<int>(mImageColor) == 101 ? UColorSpace::MakeRgb555(red, green, blue)
                                                                : UColorSpace::MakeRgb565(red, green, blue);
        // The 16-bit word is stored low byte first.
        pixel[0] = static_cast<unsigned char>(w & 0xFF);
        pixel[1] = static_cast<unsigned char>(w >> 8);
        break;
      }
      case 103:
      case 106:
      case 107:
        pixel[0] = blue;
        pixel[1] = green;
        pixel[2] = red;
        break;
      default:
        break;  // other layouts stay zero
    }
    unsigned char* line = mBackground.get() + lineSize * n;
    for (size_t x = 0; x < mImageWidth; ++x) std::memcpy(line + x * pixelSize, pixel, pixelSize);
  }
}

void CAudioIndicatorImage::AddLevel(const unsigned char* data, DWORD length, double start, double end) {
  const uint16_t level = Process(data, length);
  // The first block's start becomes time zero for all later ones: with a first start of 10.0, a
  // block from 10.5 to 11.0 is queued as 0.5 to 1.0.
  if (!mStarted) {
    mStarted = true;
    mTimeOrigin = start;
  }
  auto record = std::make_unique<CAudioLevelRecord>();
  record->mStart = start - mTimeOrigin;
  record->mEnd = end - mTimeOrigin;
  // A mean of 32768 and above (full scale) is the top level, not a wrap to 0.
  record->mLevel = static_cast<uint8_t>(level >= 0x8000 ? 255 : level >> 7);
  mLevels.push_back(std::move(record));
}

bool CAudioIndicatorImage::GetLevelPicture(unsigned char* buffer, double& start, double& end) {
  if (mLevels.empty()) return false;
  // Ownership is taken before the pop, which destroys the queue's slot.
  std::unique_ptr<CAudioLevelRecord> record = std::move(mLevels.front());
  mLevels.pop_front();
  start = record->mStart;
  end = record->mEnd;
  // A null buffer still consumes the entry and delivers its times, so a caller can skip a picture.
  if (buffer == nullptr) return true;
  std::memcpy(buffer, mBackground.get(), static_cast<size_t>(mBackgroundSize));
  // Black (all zero bytes in every layout) above the level.
  const size_t lineSize = LineSize();
  const int level = record->mLevel;
  if (mRising) {
    if (level < 255) std::memset(buffer, 0, lineSize * static_cast<size_t>(255 - level));  // lines 0 .. 254 - level
  } else {
    std::memset(buffer + lineSize * static_cast<size_t>(level + 1), 0,
                lineSize * static_cast<size_t>(255 - level));  // lines level + 1 .. 255
  }
  return true;
}

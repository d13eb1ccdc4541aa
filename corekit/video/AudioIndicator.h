// Loudness of PCM audio blocks, and level pictures made from them.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "corekit/video/ColorSpace.h"
#include "platform/win32/types.h"

// Measures the loudness of a block of PCM audio as one number.
class CAudioIndicator {
 public:
  CAudioIndicator() = default;
  CAudioIndicator(const CAudioIndicator&) = default;
  CAudioIndicator& operator=(const CAudioIndicator&) = default;
  virtual ~CAudioIndicator() = default;

  void SetSampleRate(uint32_t rate) { mSampleRate = rate; }
  uint32_t GetSampleRate() const { return mSampleRate; }
  void SetChannelCount(uint8_t count) { mChannelCount = count; }
  uint8_t GetChannelCount() const { return mChannelCount; }
  void SetBitsPerSample(uint8_t bits);
  uint8_t GetBitsPerSample() const { return mBitsPerSample; }
  uint8_t GetBytesPerSample() const { return mBytesPerSample; }

  // Mean magnitude of every 128th frame of the block, scaled to 16 bits.
  uint16_t Process(const unsigned char* data, DWORD length) const;
  // Magnitude of one sample, scaled to 16 bits.
  uint16_t GetSampleValue(const unsigned char* sample) const;

 private:
  uint32_t mSampleRate = 22050;
  uint8_t mChannelCount = 2;
  uint8_t mBitsPerSample = 16;
  uint8_t mBytesPerSample = 2;
};

// One measured block: its times relative to the first block, and its level.
struct CAudioLevelRecord {
  double mStart = 0;
  double mEnd = 0;
  uint8_t mLevel = 0;
};

// Turns measured blocks into frames: a bar over a red-to-green gradient,
// 256 lines high, one line per level value.
class CAudioIndicatorImage : public CAudioIndicator {
 public:
  CAudioIndicatorImage();
  CAudioIndicatorImage(const CAudioIndicatorImage& other);
  CAudioIndicatorImage& operator=(const CAudioIndicatorImage& other);
  ~CAudioIndicatorImage() override = default;

  void SetPictureColor(EColorFormat color);
  EColorFormat GetPictureColor() const { return mImageColor; }
  void SetPictureWidth(uint16_t width);
  uint16_t GetPictureWidth() const { return mImageWidth; }
  void SetRising(bool rising);
  bool GetRising() const { return mRising; }
  uint16_t GetPictureHeight() const { return kPictureHeight; }
  int32_t GetPictureSize() const { return mBackgroundSize; }
  void SetSpare(bool spare) { mSpare = spare; }
  bool GetSpare() const { return mSpare; }

  // Measures the block and queues its level with the given times.
  void AddLevel(const unsigned char* data, DWORD length, double start, double end);
  // Renders the oldest queued level into the buffer (GetPictureSize bytes)
  // and gives its times; false, with the buffer untouched, when none is queued.
  bool GetLevelPicture(unsigned char* buffer, double& start, double& end);
  size_t GetLevelCount() const { return mLevels.size(); }

  static constexpr uint16_t kPictureHeight = 256;

 private:
  void RebuildBackground();
  size_t LineSize() const;

  std::deque<std::unique_ptr<CAudioLevelRecord>> mLevels;
  EColorFormat mImageColor = static_cast<EColorFormat>(107);
  uint16_t mImageWidth = 4;
  bool mRising = true;
  std::unique_ptr<unsigned char[]> mBackground;
  int32_t mBackgroundSize = 0;
  bool mSpare = false;
  bool mStarted = false;
  double mTimeOrigin = 0;
};

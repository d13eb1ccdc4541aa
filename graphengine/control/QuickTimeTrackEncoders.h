// QuickTime track encoders: CQuickTimeTrackEncoder adds samples to one media
// of a QuickTime movie (the caller's, not owned); CQuickTimeVideoEncoder
// compresses raw frames with the standard compression component in front of
// it and carries one output's compression choices (codec, frame rate,
// key-frame interval, quality, bit rate and the compressor's settings
// state), which the standard compression dialog may change (Prompt).
//
// The frames are copied into a frame buffer of the colour format (top-down
// rows) with a graphics world made on it. Not thread-safe: one caller
// thread at a time.
#pragma once

#include <algorithm>
#include <vector>

#include "corekit/persist/Handle.h"
#include "corekit/video/ColorFormat.h"
#include "platform/quicktime/QuickTime.h"

class CQuickTimeTrackEncoder {
 public:
  CQuickTimeTrackEncoder() = default;
  CQuickTimeTrackEncoder(const CQuickTimeTrackEncoder&) = delete;
  CQuickTimeTrackEncoder& operator=(const CQuickTimeTrackEncoder&) = delete;
  virtual ~CQuickTimeTrackEncoder();

  void SetMovie(Movie movie) { mMovie = movie; }
  void SetFormat(OSType format) { mFormat = format; }
  OSType GetFormat() const { return mFormat; }
  void SetSampleDescription(SampleDescriptionHandle description) { mSampleDescription = description; }
  void Start() { mStarted = true; }
  void Stop() { mStarted = false; }
  bool IsStopped() const { return !mStarted; }

  virtual bool IsOpen() const { return false; }
  // Closes first when open; opens the track when there is none.
  virtual bool Open();
  virtual void Close() {}
  virtual bool OpenTrack() = 0;
  virtual bool Encode(const BYTE* data, LONG size, double start, double duration) = 0;
  // Ends the edits and puts the media into its track from the first sample's
  // time on.
  void CloseTrack();

  // One sample of `duration` seconds from `start`.
  bool AddSample(uint32_t size, double start, double duration, int16_t flags,
                 SampleDescriptionHandle description = nullptr);
  // `count` samples of duration 1 from `start` (media units).
  bool AddSample(uint32_t size, TimeValue start, int32_t count, int16_t flags,
                 SampleDescriptionHandle description = nullptr);

  Track GetTrack() const { return mTrack; }
  Media GetMedia() const { return mMedia; }
  TimeValue GetFirstSampleTime() const { return mFirstSampleTime; }
  TimeValue GetNextSampleTime() const { return mNextSampleTime; }
  TimeScale GetMediaTimeScale() const { return mMediaTimeScale; }
  // The handle the next sample's bytes are taken from.
  void SetDataHandle(Handle data) { mData = data; }

 protected:
  Movie mMovie = nullptr;
  Track mTrack = nullptr;
  Media mMedia = nullptr;
  OSType mFormat = 0;
  SampleDescriptionHandle mSampleDescription = nullptr;
  TimeScale mMediaTimeScale = 600;
  TimeValue mFirstSampleTime = 0;
  TimeValue mNextSampleTime = 0;
  Handle mData = nullptr;
  bool mStarted = false;
};

class CQuickTimeVideoEncoder : public CQuickTimeTrackEncoder {
 public:
  CQuickTimeVideoEncoder() = default;
  ~CQuickTimeVideoEncoder() override;

  void SetColor(EColorFormat color) { mColor = color; }
  void SetWidth(uint16_t width) { mWidth = width; }
  void SetHeight(uint16_t height) { mHeight = height; }
  void SetFrameRate(double rate) { mFrameRate = rate; }
  double GetFrameRate() const { return mFrameRate; }
  void SetTopDown(bool topDown) { mTopDown = topDown; }
  // QuickTime's 0-1023 scale.
  void SetQuality(uint32_t quality) { mQuality = quality; }
  uint32_t GetQuality() const { return mQuality; }
  void SetBitrate(uint32_t bitrate) { mBitrate = bitrate; }
  uint32_t GetBitrate() const { return mBitrate; }
  void SetKeyFrame(uint32_t interval) { mKeyFrame = interval; }
  uint32_t GetKeyFrame() const { return mKeyFrame; }
  void SetSettings(const CHandle& settings) { mSettings = settings; }
  const CHandle& GetSettings() const { return mSettings; }
  // The RGB family but 8-bit palettes: the pixel formats the runtime draws.
  bool SupportColor() const;

  bool IsOpen() const override { return mWorld != nullptr; }
  bool Open() override;
  void Close() override;
  bool OpenTrack() override;
  bool Encode(const BYTE* data, LONG size, double start, double duration) override;

  bool OpenGraphPort();
  void CloseGraphPort();
  // False when a compressor is open already.
  bool OpenCompressor();
  bool StartSequence();
  bool StartCompression();
  void EndSequence();
  void EndCompression();
  void CloseCompressor();
  // The standard compression dialog; false (nothing changed) when cancelled.
  bool Prompt();
  void CopyVideo(const BYTE* data, LONG size);
  ComponentInstance GetCompressor() const { return mCompressor; }

 private:
  EColorFormat mColor = kColorArgb32;
  uint16_t mWidth = 0, mHeight = 0;
  double mFrameRate = 0;
  int16_t mLineSize = 0;
  bool mTopDown = true;
  uint32_t mQuality = 512;
  uint32_t mBitrate = 128000;
  uint32_t mKeyFrame = 15;
  CHandle mSettings;
  std::vector<uint8_t> mBitmap;  // the frame buffer: top-down rows
  ComponentInstance mCompressor = nullptr;
  GWorldPtr mWorld = nullptr;
  PixMapHandle mPixMap = nullptr;
  ImageDescriptionHandle mImageDescription = nullptr;
  bool mSequence = false;
};

// The QuickTime Encoder's movie writer: a QuickTime movie file with one video
// track of frames compressed by the standard image compression and one sound
// track of samples passed through a sound converter.
//
// CQtMovieWriterBase is the writing engine the encoder filter drives (the
// pass-through filter's exporter protocol): it keeps the file name, the
// wanted tracks and the formats the pins accept, opens the movie and its
// track writers when the graph starts, hands them the samples and closes
// everything when the graph stops. CQtMovieWriter supplies the movie file,
// the two track writers and the settings of the encoder's pin interfaces.
//
// A movie is kept only when it is whole: a sample that a track could not
// write fails that sample and the movie, and a movie stopped before every
// track it opened had its end of stream is not written either; in both
// cases no file is left (the runtime writes the movie file only when its
// movie resource is added).
//
// Threads: the pins' streaming threads call WriteVideo/WriteAudio, the
// graph's thread everything else; one lock serialises them all.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "corekit/persist/TagMaps.h"
#include "corekit/video/ColorFormat.h"
#include "mediafilters/QtPassThroughFilter.h"
#include "platform/quicktime/QuickTime.h"

namespace exportfilters {

// A track writer as the engine drives it.
class CQtTrackWriterBase {
 public:
  virtual ~CQtTrackWriterBase() = default;
  virtual bool Open() = 0;
  virtual void Close() = 0;
};

// A video format as the pins hand it over.
struct CQtVideoFormat {
  void SetFormat(int width, int height, bool topDown, double frameRate, EColorFormat color, double aspect);
  int mWidth = 0, mHeight = 0;
  bool mTopDown = true;
  double mFrameRate = 0, mAspect = 0;
  EColorFormat mColor = kColorNone;
};

class CQtVideoTrackWriterBase : public CQtTrackWriterBase, public CQtVideoFormat {
 public:
  virtual bool Write(const BYTE* data, LONG length, double start, double stop) = 0;
  void SetBitRate(int bitsPerSecond) { mBitRate = bitsPerSecond; }

 protected:
  int mBitRate = 0;
};

class CQtSoundTrackWriterBase : public CQtTrackWriterBase {
 public:
  virtual bool Write(const BYTE* data, LONG length, double start) = 0;
  void SetFormat(int32_t sampleRate, int16_t channels, int16_t bits);
  void SetBitRate(int bitsPerSecond) { mBitRate = bitsPerSecond; }

 protected:
  int32_t mSampleRate = 44100;
  int16_t mChannels = 2, mBits = 16;
  int mBitRate = 0;
};

class CQtMovieWriterBase : public mediafilters::CQuickTimeExportBase2, protected CQtVideoFormat {
 public:
  CQtMovieWriterBase() = default;
  ~CQtMovieWriterBase() override = default;
  CQtMovieWriterBase(const CQtMovieWriterBase&) = delete;
  CQtMovieWriterBase& operator=(const CQtMovieWriterBase&) = delete;

  void SetHasVideo(bool has) override { mWantVideo = has; }
  void SetHasAudio(bool has) override { mWantAudio = has; }
  void SetPath(const char* path) override { mPath = path ? path : ""; }
  // Linear PCM of 8 or 16 bits.
  bool CanAcceptAudio(DWORD samplesPerSecond, WORD channels, WORD bits) override;
  void SetVideoFormat(int width, int height, bool topDown, double frameRate, EColorFormat color,
                      double aspect) override;
  void SetAudioFormat(DWORD samplesPerSecond, WORD channels, WORD bits) override;

  // Open when the graph starts, close when it stops.
  bool Start() override;
  void Stop() override;
  bool WriteVideo(const BYTE* data, LONG length, double start, double stop) override;
  bool WriteAudio(const BYTE* data, LONG length, double start, double stop) override;
  // The track's end is recorded; the pin reports its own end of stream
  // (false), as the samples are written when they arrive.
  bool EndVideo() override;
  bool EndAudio() override;
  int SetTags(const CLookupList& tags) override;

  const std::string& Path() const { return mPath; }
  // Whether the last movie was written whole.
  bool Written() const { return mWritten; }

 protected:
  virtual bool WriteTags(CLookupList& tags) = 0;
  virtual void ConfigureVideoTrack(CQtVideoTrackWriterBase* writer);
  virtual void ConfigureSoundTrack(CQtSoundTrackWriterBase* writer);
  virtual bool CreateMovie() = 0;
  virtual bool AfterOpen() = 0;
  virtual bool HasMovie() = 0;
  // `keep`: the movie is whole and is written (true when it was);
  // otherwise it is dropped.
  virtual bool CloseMovie(bool keep) = 0;
  virtual CQtVideoTrackWriterBase* CreateVideoTrackWriter() = 0;
  virtual CQtSoundTrackWriterBase* CreateSoundTrackWriter() = 0;

  bool Open();
  void Close();

  std::string mPath;
  bool mWantVideo = true, mWantAudio = true;
  int32_t mSampleRate = 0;
  int16_t mChannels = 0, mBits = 0;
  CLookupList mTags;

 private:
  std::mutex mLock;
  std::unique_ptr<CQtVideoTrackWriterBase> mVideo;
  std::unique_ptr<CQtSoundTrackWriterBase> mSound;
  bool mVideoEnded = false, mSoundEnded = false;
  bool mFailed = false;
  bool mWritten = false;
};

// The common part of both track writers: the QuickTime track and media.
class CQtTrackWriter {
 public:
  explicit CQtTrackWriter(Movie movie) : mMovie(movie) {}
  ~CQtTrackWriter();
  CQtTrackWriter(const CQtTrackWriter&) = delete;
  CQtTrackWriter& operator=(const CQtTrackWriter&) = delete;

  // A 'vide' track of the size (16.16) with its media of scale 90000, or a
  // 'soun' track with the sample rate as its scale; media editing begun.
  bool OpenTrack(OSType mediaType, Fixed width, Fixed height, int16_t volume, TimeScale scale);
  // Ends the edits and puts the whole media into the track.
  void CloseTrack();
  // A video sample of seconds; the track's own description when none.
  bool AddSample(Handle data, uint32_t size, double start, double duration, int16_t flags,
                 SampleDescriptionHandle description);
  // Sound: `count` samples of `durationPerSample` from `start` (in samples),
  // `size` bytes from `offset` of the data.
  bool AddSamples(Handle data, int32_t offset, uint32_t size, int64_t start, int32_t count,
                  TimeValue durationPerSample, int16_t flags);

  Movie mMovie;
  Track mTrack = nullptr;
  Media mMedia = nullptr;
  OSType mFormat = 0;
  SampleDescriptionHandle mDescription = nullptr;
  TimeScale mTimeScale = 600;
  TimeValue mStartOffset = 0;
  TimeValue mCurrentTime = 0;
  bool mAdded = false;  // a sample was added
};

class CQtVideoTrackWriter final : public CQtVideoTrackWriterBase {
 public:
  explicit CQtVideoTrackWriter(Movie movie) : mTrack(movie) {}
  ~CQtVideoTrackWriter() override;
  bool Open() override;
  void Close() override;
  bool Write(const BYTE* data, LONG length, double start, double stop) override;

  void SetCodecType(OSType codec) { mTrack.mFormat = codec; }
  void SetKeyFrameRate(int frames) { mKeyFrameRate = frames; }
  void SetSettings(const std::vector<uint8_t>& settings) { mSettings = settings; }
  void SetSpatialQuality(CodecQ quality) { mQuality = quality; }
  // The component's settings back into this writer (false without an open
  // component or when it reports an error).
  bool ReadSettings();
  OSType CodecType() const { return mTrack.mFormat; }
  int KeyFrameRate() const { return mKeyFrameRate; }
  CodecQ SpatialQuality() const { return mQuality; }
  int BitRate() const { return mBitRate; }
  double FrameRate() const { return mFrameRate; }
  const std::vector<uint8_t>& Settings() const { return mSettings; }
  const CQtTrackWriter& Track() const { return mTrack; }

 private:
  bool OpenFrameBuffer();
  void CloseFrameBuffer();
  bool OpenCompression();
  void CloseCompression();

  CQtTrackWriter mTrack;
  std::vector<uint8_t> mSettings;
  std::vector<uint8_t> mBitmap;  // the frame buffer: top-down rows
  int32_t mRowBytes = 0;
  GWorldPtr mWorld = nullptr;
  PixMapHandle mPixMap = nullptr;
  ComponentInstance mCompressor = nullptr;
  ImageDescriptionHandle mImageDescription = nullptr;
  CodecQ mQuality = 512;
  int mKeyFrameRate = 15;
};

class CQtSoundTrackWriter final : public CQtSoundTrackWriterBase {
 public:
  explicit CQtSoundTrackWriter(Movie movie) : mTrack(movie) {}
  ~CQtSoundTrackWriter() override;
  bool Open() override;
  void Close() override;
  bool Write(const BYTE* data, LONG length, double start) override;

  void SetAudioFormat(OSType format) { mTrack.mFormat = format; }
  void SetOutputFlag(bool flag) { mOutputFlag = flag; }
  const CQtTrackWriter& Track() const { return mTrack; }

 private:
  bool AddConverted(Handle data, uint32_t bytes, uint32_t frames);

  CQtTrackWriter mTrack;
  bool mOutputFlag = false;
  SoundConverter mConverter = nullptr;
  uint32_t mSamplesPerPacket = 1;
  bool mVariablePackets = false;
  int64_t mStart = 0;     // the first sample's time, in samples
  uint64_t mWritten = 0;  // sample frames handed to the converter
};

class CQtMovieWriter final : public CQtMovieWriterBase {
 public:
  CQtMovieWriter() = default;
  ~CQtMovieWriter() override;

  // The RGB family of colour formats (101 to 107).
  bool CanAcceptVideo(int width, int height, bool topDown, double frameRate, EColorFormat color,
                      double aspect) override;

  void SetVideoCodecType(OSType codec) { mVideoCodec = codec; }
  OSType GetVideoCodecType() const { return mVideoCodec; }
  void SetKeyFrameRate(int frames) { mKeyFrameRate = frames; }
  int GetKeyFrameRate() const { return mKeyFrameRate; }
  void SetCompressionSettings(const BYTE* bytes, size_t length);
  const std::vector<uint8_t>& GetCompressionSettings() const { return mCompressionSettings; }
  void SetAudioCodecType(OSType format) { mAudioFormat = format; }
  OSType GetAudioCodecType() const { return mAudioFormat; }
  void SetSoundOutputFlag(bool flag) { mSoundOutputFlag = flag; }
  bool GetSoundOutputFlag() const { return mSoundOutputFlag; }

  // Percent as QuickTime's 0-1023 quality.
  static CodecQ QualityOfPercent(BYTE percent);

 protected:
  bool WriteTags(CLookupList& tags) override;
  void ConfigureVideoTrack(CQtVideoTrackWriterBase* writer) override;
  void ConfigureSoundTrack(CQtSoundTrackWriterBase* writer) override;
  bool CreateMovie() override;
  bool AfterOpen() override { return true; }
  bool HasMovie() override { return mMovie != nullptr; }
  bool CloseMovie(bool keep) override;
  CQtVideoTrackWriterBase* CreateVideoTrackWriter() override;
  CQtSoundTrackWriterBase* CreateSoundTrackWriter() override;

 private:
  int16_t mFileRef = 0;
  Movie mMovie = nullptr;
  OSType mVideoCodec = QtFourCC("rpza");
  int mKeyFrameRate = 15;
  std::vector<uint8_t> mCompressionSettings;
  OSType mAudioFormat = QtFourCC("sowt");
  bool mSoundOutputFlag = false;
};

}  // namespace exportfilters

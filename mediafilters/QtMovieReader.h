// The movie reader of the QuickTime Decoder: a file opened as a QuickTime
// movie, one track reader per video or sound track (in track order), the
// pictures rendered by QuickTime into an offscreen world and the sound
// extracted as PCM. Each read of a track first paces it, so that no track
// runs more than 1.5 s ahead of the slowest delivering one: a track ahead
// waits (bounded) until a read of the others brings them within the lead.
//
// Threads: one streaming thread per track reader calls Read; the filter's
// control thread sets positions. Moving the movie and reading the offscreen
// world happen under the reader lock; pacing waits outside it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "corekit/persist/TagMaps.h"
#include "corekit/video/ColorFormat.h"
#include "graphengine/catalog/QuickTimeStart.h"
#include "mediafilters/QtPathHolder.h"
#include "platform/quicktime/QuickTime.h"

namespace mediafilters {

class CQtMovieReader;

class CQtTrackReader {
 public:
  static constexpr double kPaceLead = 1.5;  // seconds a track may run ahead

  CQtTrackReader(CQtMovieReader* reader, Movie movie, Track track);
  virtual ~CQtTrackReader() = default;
  CQtTrackReader(const CQtTrackReader&) = delete;
  CQtTrackReader& operator=(const CQtTrackReader&) = delete;

  virtual bool IsOpen() { return mOpen; }
  virtual bool Open();
  virtual void Close() { mOpen = false; }
  // The result of the last read (true while one runs).
  virtual bool IsDelivering() { return mDelivering.load(); }
  virtual OSType GetMediaType() { return 0; }
  virtual void SetPosition(double seconds);
  virtual void SetStop(double seconds);
  virtual double GetDuration();
  virtual double GetPosition();
  virtual double GetStop();
  // The next chunk: its length (in: the room), start and stop in seconds, and
  // whether it follows the one before without a gap.
  virtual bool Read(BYTE* buffer, long* length, double* start, double* stop, bool* continuous) = 0;
  virtual void Pace();

 protected:
  double Seconds(TimeValue value) const { return double(value + mOffset) / mScale; }
  TimeValue Units(double seconds) const { return TimeValue(seconds * mScale + 0.5) - mOffset; }
  TimeValue EffectiveStop() const { return mStop > 0 && mStop < mDuration ? mStop : mDuration; }

  CQtMovieReader* mReader;
  Movie mMovie;
  Track mTrack;
  long mBytesPerRead = 0;
  TimeValue mOffset = 0, mDuration = 0, mStop = 0, mCurrent = 0, mNext = 0;
  TimeScale mScale = 600;
  std::atomic<bool> mDelivering{false};
  bool mOpen = false;
};

class CQtSoundTrackReader : public CQtTrackReader {
 public:
  using CQtTrackReader::CQtTrackReader;
  OSType GetMediaType() override { return QtFourCC("soun"); }
  virtual long GetReadSize() = 0;
  int16_t GetChannels() const { return mChannels; }
  int32_t GetSampleRate() const { return mSampleRate; }
  int16_t GetBits() const { return mBits; }

 protected:
  int16_t mChannels = 2;
  int32_t mSampleRate = 44100;
  int16_t mBits = 16;
};

// Sound through the movie's audio extraction (QuickTime 7 and later).
class CQtAudioExtractionReader final : public CQtSoundTrackReader {
 public:
  using CQtSoundTrackReader::CQtSoundTrackReader;
  ~CQtAudioExtractionReader() override { Close(); }
  bool Open() override;
  void Close() override;
  // Half a second of PCM.
  long GetReadSize() override { return long(mChannels) * mBits * mSampleRate / 16; }
  void SetPosition(double seconds) override;
  double GetPosition() override { return mPosition.load(); }
  bool Read(BYTE* buffer, long* length, double* start, double* stop, bool* continuous) override;

 private:
  MovieAudioExtractionRef mExtraction = nullptr;
  std::vector<BYTE> mBuffer;
  std::atomic<double> mPosition{0};
};

// Sound through a Sound Converter from the media's own data (QuickTime
// before 7): the first sample description's form, the media data fetched in
// chunks of about half a second and converted to PCM of the same channels
// and bits. Media in a form the converters do not read fails to open.
class CQtSoundConverterReader final : public CQtSoundTrackReader {
 public:
  using CQtSoundTrackReader::CQtSoundTrackReader;
  ~CQtSoundConverterReader() override { Close(); }
  bool Open() override;
  void Close() override;
  long GetReadSize() override { return long(mChannels) * mBits * mSampleRate / 16; }
  bool Read(BYTE* buffer, long* length, double* start, double* stop, bool* continuous) override;
  OSType GetFormat() const { return mFormat; }
  bool IsVariableBitRate() const { return mVariable; }

 protected:
  // Constant bit rate media: fetched data converted into the buffer.
  virtual bool ReadConstant(BYTE* buffer, long* length, double* start, double* stop, bool* continuous);
  // Variable bit rate media (the converters here read none).
  virtual bool ReadVariable(BYTE*, long*, double*, double*, bool*) { return false; }

 private:
  // Media data from the current position into mFetch: the sample time and
  // the frames fetched; false at the end or after the attempts.
  bool Fetch(TimeValue* at, int32_t* frames);

  Media mMedia = nullptr;
  OSType mFormat = 0;
  bool mVariable = false;
  SoundConverter mConverter = nullptr;
  Handle mFetch = nullptr;
  int32_t mFetchSize = 0;
};

class CQtVideoTrackReader final : public CQtTrackReader {
 public:
  using CQtTrackReader::CQtTrackReader;
  ~CQtVideoTrackReader() override { Close(); }
  bool Open() override;
  void Close() override;
  OSType GetMediaType() override { return QtFourCC("vide"); }
  bool Read(BYTE* buffer, long* length, double* start, double* stop, bool* continuous) override;
  void SetColorFormat(EColorFormat color) { mColor = color; }
  EColorFormat GetColorFormat() const { return mColor; }
  int GetWidth() const { return mWidth; }
  int GetHeight() const { return mHeight; }
  double GetFrameRate() const { return mFrameRate; }

 private:
  bool PrepareWorld();
  EColorFormat mColor = kColorArgb32;
  int mWidth = 0, mHeight = 0;
  double mFrameRate = 0;
  GWorldPtr mWorld = nullptr;
  GWorldPtr mOldWorld = nullptr;
};

// A movie opened from its path: its length, positions and tags, in seconds.
class CQtMovieSource : public CQtPathHolder {
 public:
  virtual bool Open() = 0;
  virtual void Close() = 0;
  virtual double GetDuration() = 0;
  virtual double GetCurrentPosition() = 0;
  virtual double GetStopPosition() = 0;
  virtual void SetCurrentPosition(double seconds) = 0;
  virtual void SetStopPosition(double seconds) = 0;
  virtual void ReadTags(CLookupList&) {}
};

class CQtMovieReader : public CQtMovieSource {
 public:
  CQtMovieReader() = default;
  ~CQtMovieReader() override { Close(); }
  CQtMovieReader(const CQtMovieReader&) = delete;
  CQtMovieReader& operator=(const CQtMovieReader&) = delete;

  // At least one track reader opened.
  bool Open() override;
  void Close() override;
  double GetDuration() override;
  // The earliest position of the open, delivering tracks (0 without any).
  double GetCurrentPosition() override;
  double GetStopPosition() override;
  void SetCurrentPosition(double seconds) override;
  void SetStopPosition(double seconds) override;
  void ReadTags(CLookupList& tags) override;

  int GetTrackCount() const { return int(mTracks.size()); }
  CQtTrackReader* GetTrack(int index) const { return mTracks[size_t(index)].get(); }
  std::mutex& Lock() { return mLock; }
  // Called after every read and position change; wakes the paced tracks
  // once the movie's position has reached what one of them waits for (at
  // once after a position change).
  void NotifyProgress(bool moved = false);
  // Waits at most `seconds` for the movie's current position to reach
  // `position`; whether it did.
  bool WaitForProgress(double seconds, double position);

 private:
  StQuickTime mQuickTime;
  std::mutex mLock;
  std::mutex mProgressLock;
  std::condition_variable mProgress;
  // The positions the paced tracks wait for (under mProgressLock).
  std::vector<double> mAwaited;
  int16_t mFile = 0;
  Movie mMovie = nullptr;
  std::vector<std::unique_ptr<CQtTrackReader>> mTracks;
};

}  // namespace mediafilters

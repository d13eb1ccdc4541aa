/*
 * Turns a QuickTime movie file into timed chunks of pictures and PCM sound, with a separate reader
 * object for a track it can open. CQtMovieReader owns the file, the movie and the track readers;
 * the readers keep a plain pointer back to it for its lock and for the shared position. A Read
 * marks its track as delivering, paces it, takes the reader lock, produces one chunk and advances
 * the position, then releases the lock and reports progress. Open has to succeed before reading,
 * and the track readers have to go before the movie they draw from.
 */
#include "mediafilters/QtMovieReader.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "mediafilters/QtMovieTags.h"

namespace mediafilters {
namespace {}  // namespace

// CQtTrackReader

CQtTrackReader::CQtTrackReader(CQtMovieReader* reader, Movie movie, Track track)
    : mReader(reader), mMovie(movie), mTrack(track) {}

bool CQtTrackReader::Open() {
  if (!mMovie || !mTrack) return false;
  // Scale, duration and offset are all in movie time here, so Seconds and Units convert with one
  // scale. The sound converter reader sets the same fields in media time instead.
  mScale = GetMovieTimeScale(mMovie);
  mDuration = GetMovieDuration(mMovie);
  mOffset = GetTrackOffset(mTrack);
  mCurrent = mNext = 0;
  // Seconds divides by the scale, so a track without a positive one stays closed.
  mOpen = mScale > 0;
  return mOpen;
}

void CQtTrackReader::SetPosition(double seconds) {
  std::lock_guard lock(mReader->Lock());
  // With scale 600 and offset 300, 2.0 s becomes 1200 - 300 = 900, and Seconds(900) gives 2.0 s
  // again. Setting mNext too makes a chunk that starts exactly here count as continuous.
  mCurrent = mNext = std::max<TimeValue>(0, Units(seconds));
}

// A stop that comes out as zero or less, or past the duration, leaves the duration as the limit
// (see EffectiveStop).
void CQtTrackReader::SetStop(double seconds) { mStop = Units(seconds); }
double CQtTrackReader::GetDuration() { return Seconds(mDuration); }
double CQtTrackReader::GetPosition() { return Seconds(mCurrent); }
double CQtTrackReader::GetStop() { return Seconds(EffectiveStop()); }

// A track more than 1.5 s ahead of the movie waits a little, at most twice
// 0.2 s, in proportion to how far the others are behind; it goes on as soon
// as they have come within the lead.
void CQtTrackReader::Pace() {
  // Worked example: this track at 3.0 s and the movie at 1.0 s is 0.5 s over the lead, so the
  // first wait is 0.5 / 4 = 0.125 s, for the movie to reach 1.5 s.
  const double a = GetPosition();
  const double b = mReader->GetCurrentPosition();
  if (a - b <= kPaceLead) return;
  const double c = std::min(0.2, (a - b - kPaceLead) / 4);
  if (mReader->WaitForProgress(c, a - kPaceLead)) return;
  const double d = mReader->GetCurrentPosition();
  // The second wait is the time still needed at the rate just seen. If the movie went from 1.0 to
  // 1.25 s in 0.125 s, the missing 0.25 s needs another 0.125 s. Without progress there is no rate
  // to divide by, so the full 0.2 s is used.
  const double again = d > b ? std::min(0.2, c * (a - d - kPaceLead) / (d - b)) : 0.2;
  if (again > 0) mReader->WaitForProgress(again, a - kPaceLead);
}

// CQtVideoTrackReader

bool CQtVideoTrackReader::Open() {
  if (!CQtTrackReader::Open()) return false;
  Rect box{};
  GetMovieBox(mMovie, &box);
  mWidth = box.right - box.left;
  mHeight = box.bottom - box.top;
  // The base Open has already set mOpen, so it has to be taken back for a movie without a visible
  // area.
  if (mWidth <= 0 || mHeight <= 0) return mOpen = false;
  const double seconds = double(mDuration) / mScale;
  // An average over the whole movie: 300 samples in 10 s give 30. A zero duration gives 0 instead
  // of a division by zero.
  mFrameRate = seconds > 0 ? GetMediaSampleCount(GetTrackMedia(mTrack)) / seconds : 0;
  return true;
}

// Creates the offscreen world on the first read, with the reader lock held by Read. The world then
// stays until Close, so the colour format has to be chosen before that first read.
bool CQtVideoTrackReader::PrepareWorld() {
  if (mWorld) return true;
  const Rect box{0, 0, int16_t(mHeight), int16_t(mWidth)};
  if (NewGWorld(&mWorld, UQuickTimeUtils::GetPixelFormat(mColor), &box, nullptr, nullptr, 0) != noErr) {
    mWorld = nullptr;
    return false;
  }
  // The pixels stay locked as long as the world exists, so that the base address Read copies from
  // does not move.
  LockPixels(GetGWorldPixMap(mWorld));
  GetMovieGWorld(mMovie, &mOldWorld, nullptr);
  SetMovieGWorld(mMovie, mWorld, nullptr);
  // Counted from the row bytes, which may include padding, not from the width: 2560 bytes a row
  // and 480 rows make 1,228,800.
  mBytesPerRead = GetPixRowBytes(GetGWorldPixMap(mWorld)) * mHeight;
  return true;
}

void CQtVideoTrackReader::Close() {
  if (mWorld) {
    // The movie gets its former world back before this one is disposed of, or it would go on
    // drawing into freed memory. Close takes the reader lock itself, so a caller must not hold it.
    std::lock_guard lock(mReader->Lock());
    SetMovieGWorld(mMovie, mOldWorld, nullptr);
    UnlockPixels(GetGWorldPixMap(mWorld));
    DisposeGWorld(mWorld);
    mWorld = nullptr;
  }
  CQtTrackReader::Close();
}

bool CQtVideoTrackReader::Read(BYTE* buffer, long* length, double* start, double* stop, bool* continuous) {
  // Set before pacing so that this track counts in the movie's position while it waits. A track
  // alone is then compared with itself and never waits.
  mDelivering = true;
  Pace();
  bool ok = false;
  {
    std::lock_guard lock(mReader->Lock());
    // The loop runs once; it lets a failing step break out to the shared ending, with ok still
    // false and the position unchanged.
    do {
      if (mCurrent >= EffectiveStop() || !PrepareWorld()) break;
      const OSType eyes = QtFourCC("eyes");
      const int16_t flags =
          mCurrent == mNext ? (nextTimeStep | nextTimeEdgeOK) : (nextTimeMediaSample | nextTimeEdgeOK);
      TimeValue time = -1, duration = 0;
      // Searches forward from the current position. nextTimeEdgeOK accepts a picture that starts
      // exactly there; without it the picture at time 0 would be passed over.
      GetMovieNextInterestingTime(mMovie, flags, 1, &eyes, mCurrent, 0x10000, &time, &duration);
      // A negative time means that no further picture was found. A picture without duration would
      // leave the position where it is.
      if (time < 0 || duration <= 0) break;
      SetMovieTimeValue(mMovie, time);
      // A buffer that holds a whole frame is drawn into where it is (a world
      // over it for this read); the offscreen world serves a shorter one.
      GWorldPtr direct = nullptr;
      if (*length >= mBytesPerRead) {
        const Rect box{0, 0, int16_t(mHeight), int16_t(mWidth)};
        // The row bytes of the offscreen world are used here too, so both ways deliver the same
        // layout. If this world cannot be made, the picture is drawn offscreen and copied.
        if (NewGWorldFromPtr(&direct, UQuickTimeUtils::GetPixelFormat(mColor), &box, nullptr, nullptr, 0,
                             reinterpret_cast<Ptr>(buffer), GetPixRowBytes(GetGWorldPixMap(mWorld))) != noErr)
          direct = nullptr;
      }
      if (direct) SetMovieGWorld(mMovie, direct, nullptr);
      // MoviesTask does the drawing; an error is tried again, three attempts in all.
      for (int attempt = 0; attempt < 3; ++attempt) {
        MoviesTask(mMovie, 0);
        if (GetMoviesError() == noErr) break;
      }
      // Taken before the world is switched back, since later movie calls can replace the error.
      const bool drawn = GetMoviesError() == noErr;
      if (direct) {
        // The movie has to leave the caller's buffer before Read returns, because that memory
        // belongs to the caller.
        SetMovieGWorld(mMovie, mWorld, nullptr);
        DisposeGWorld(direct);
      }
      if (!drawn) break;
      // A buffer shorter than a frame receives only its first bytes, that is, the upper rows.
      const long bytes = std::min(*length, mBytesPerRead);
      if (!direct) std::memcpy(buffer, GetPixBaseAddr(GetGWorldPixMap(mWorld)), size_t(bytes));
      *start = Seconds(time);
      *stop = Seconds(time + duration);
      *continuous = time == mNext;
      // At scale 600 without an offset, a picture at 1200 lasting 20 runs from 2.0 to about 2.033
      // s, and the next search starts at 1220.
      mCurrent = mNext = time + duration;
      *length = bytes;
      ok = true;
    } while (false);
  }
  // A failed or final read takes the track out of the movie's position, so that it no longer holds
  // the others back. Both this and the new position must be in place before NotifyProgress looks
  // at them.
  mDelivering = ok;
  mReader->NotifyProgress();
  return ok;
}

// CQtAudioExtractionReader

bool CQtAudioExtractionReader::Open() {
  if (!CQtTrackReader::Open()) return false;
  if (MovieAudioExtractionBegin(mMovie, 0, &mExtraction) != noErr) return mOpen = false;
  AudioStreamBasicDescription d{};
  bool ok = MovieAudioExtractionGetProperty(mExtraction, kQTPropertyClass_MovieAudioExtraction_Audio,
                                            kQTMovieAudioExtractionAudioPropertyID_AudioStreamBasicDescription,
                                            sizeof d, &d, nullptr) == noErr;
  if (ok) {
    mSampleRate = int32_t(d.mSampleRate + 0.5);
    int channels = int(d.mChannelsPerFrame);
    // Five channels are reduced to four and seven to six, the counts without an entry in the
    // layout table below; more than eight become eight.
    channels = channels == 5 ? 4 : channels == 7 ? 6 : std::min(channels, 8);
    int bits = int(d.mBitsPerChannel);
    // Other depths go to the nearer supported side: 12 bits become 8, 24 and 32 become 16.
    if (bits != 8 && bits != 16) bits = bits < 17 ? 8 : 16;
    mChannels = int16_t(channels);
    mBits = int16_t(bits);
    d.mFormatID = kAudioFormatLinearPCM;
    d.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
    d.mFramesPerPacket = 1;
    // One frame is one packet in PCM, so both sizes agree: 6 channels of 16 bits make 12 bytes.
    d.mBytesPerFrame = d.mBytesPerPacket = uint32_t(channels * bits / 8);
    d.mChannelsPerFrame = uint32_t(channels);
    d.mBitsPerChannel = uint32_t(bits);
    // The rounded rate is requested, so the extracted frames match the rate Read uses to compute
    // times.
    d.mSampleRate = mSampleRate;
    ok = MovieAudioExtractionSetProperty(mExtraction, kQTPropertyClass_MovieAudioExtraction_Audio,
                                         kQTMovieAudioExtractionAudioPropertyID_AudioStreamBasicDescription, sizeof d,
                                         &d) == noErr;
  }
  if (ok) {
    AudioChannelLayout layout{};
    MovieAudioExtractionGetProperty(mExtraction, kQTPropertyClass_MovieAudioExtraction_Audio,
                                    kQTMovieAudioExtractionAudioPropertyID_AudioChannelLayout, sizeof layout, &layout,
                                    nullptr);
    static const uint32_t kTags[9] = {0, 0x00640001, 0x00650002, 0x00710003, 0x00880004, 0, 0x00790006, 0, 0x007E0008};
    // Indexed by the channel count, which the limits above keep within the table. A zero entry
    // keeps the layout the extraction reported. The results of the layout calls are not checked,
    // so a refused layout does not fail Open.
    if (kTags[mChannels]) layout.mChannelLayoutTag = kTags[mChannels];
    MovieAudioExtractionSetProperty(mExtraction, kQTPropertyClass_MovieAudioExtraction_Audio,
                                    kQTMovieAudioExtractionAudioPropertyID_AudioChannelLayout, sizeof layout, &layout);
  }
  if (!ok) {
    Close();
    return false;
  }
  mPosition = 0;
  return true;
}

void CQtAudioExtractionReader::Close() {
  if (mExtraction) MovieAudioExtractionEnd(mExtraction);
  mExtraction = nullptr;
  CQtTrackReader::Close();
}

void CQtAudioExtractionReader::SetPosition(double seconds) {
  CQtTrackReader::SetPosition(seconds);
  // The base call has released the lock by now; std::mutex is not recursive, so taking it around
  // that call would deadlock.
  std::lock_guard lock(mReader->Lock());
  mPosition = std::max(0.0, seconds);
  if (!mExtraction) return;
  // The extraction is positioned in movie time: 2.5 s at scale 600 becomes 1500.
  const TimeRecord time{int64_t(mPosition * mScale + 0.5), mScale, nullptr};
  MovieAudioExtractionSetProperty(mExtraction, kQTPropertyClass_MovieAudioExtraction_Movie,
                                  kQTMovieAudioExtractionMoviePropertyID_CurrentTime, sizeof time, &time);
}

bool CQtAudioExtractionReader::Read(BYTE* buffer, long* length, double* start, double* stop, bool* continuous) {
  mDelivering = true;
  Pace();
  bool ok = false;
  {
    std::lock_guard lock(mReader->Lock());
    // Zero means no stop was set; the sound then ends when the extraction returns no frames.
    const double stopAt = mStop > 0 ? Seconds(mStop) : 0;
    do {
      if (!mExtraction || (stopAt > 0 && mPosition >= stopAt)) break;
      // Sized by the first read and kept, so a later read with more room still gets at most this
      // much.
      if (mBuffer.empty()) mBuffer.resize(size_t(*length));
      const long bytesPerFrame = long(mChannels) * mBits / 8;
      // Whole frames only: 4096 bytes of 16-bit stereo hold 1024. The extraction replaces this
      // with the number it delivered.
      uint32_t frames = uint32_t(std::min<size_t>(size_t(*length), mBuffer.size()) / size_t(bytesPerFrame));
      AudioBufferList list{1, {{uint32_t(mChannels), uint32_t(frames * bytesPerFrame), mBuffer.data()}}};
      uint32_t flags = 0;
      if (MovieAudioExtractionFillBuffer(mExtraction, &frames, &list, &flags) != noErr || frames == 0) break;
      *start = mPosition;
      *stop = *start + double(frames) / mSampleRate;
      if (stopAt > 0 && *stop >= stopAt) {
        // Cuts the chunk at the stop: from 9.9 s to a stop at 10 s at 44100 Hz, 4410 frames
        // remain. If rounding leaves none, the read returns false.
        frames = std::min(frames, uint32_t((stopAt - *start) * mSampleRate + 0.5));
        *stop = stopAt;
      }
      mPosition = *stop;
      *length = long(frames) * bytesPerFrame;
      std::memcpy(buffer, mBuffer.data(), size_t(*length));
      *continuous = true;
      ok = frames > 0;
    } while (false);
  }
  mDelivering = ok;
  mReader->NotifyProgress();
  return ok;
}

// CQtSoundConverterReader

bool CQtSoundConverterReader::Open() {
  // Drops the converter and buffer of an earlier Open and clears mOpen, so the early returns below
  // leave the reader closed.
  Close();
  if (!mMovie || !mTrack || !(mMedia = GetTrackMedia(mTrack))) return false;
  mScale = GetMediaTimeScale(mMedia);
  mDuration = GetMediaDuration(mMedia);
  const TimeScale movieScale = GetMovieTimeScale(mMovie);
  if (mScale <= 0 || movieScale <= 0) return false;
  // The track offset comes in movie time and is rescaled: 300 at 600 becomes 22050 at 44100. The
  // product is formed in 64 bits because it can exceed 32.
  mOffset = TimeValue(int64_t(GetTrackOffset(mTrack)) * mScale / movieScale);
  mCurrent = mNext = 0;
  Handle description = NewHandle(0);
  if (!description) return false;
  GetMediaSampleDescription(mMedia, 1, description);
  // The description must be at least a full SoundDescription before it is copied out of the
  // handle.
  bool ok = GetMoviesError() == noErr && GetHandleSize(description) >= int32_t(sizeof(SoundDescription));
  if (ok) {
    SoundDescription d;
    std::memcpy(&d, *description, sizeof d);
    mFormat = d.dataFormat;
    mChannels = d.numChannels;
    mBits = d.sampleSize;
    // The rate is 16.16 fixed point; the shift keeps the whole hertz.
    mSampleRate = int32_t(d.sampleRate >> 16);
    mVariable = d.version == 1 && d.compressionID == variableCompression;
    ok = mChannels > 0 && mBits > 0 && mSampleRate > 0;
  }
  DisposeHandle(description);
  if (!ok) return false;
  const uint32_t rate = uint32_t(mSampleRate) << 16;
  SoundComponentData input{0, mFormat, mChannels, mBits, rate, 0, nullptr, 0};
  const SoundComponentData output{0, QtFourCC("NONE"), mChannels, mBits, rate, 0, nullptr, 0};
  OSErr error = SoundConverterOpen(&input, &output, &mConverter);
  // Sixteen-bit "raw " sound that the converter refuses is offered once more as "sowt". mFormat
  // keeps the form named in the file.
  if (error != noErr && mFormat == QtFourCC("raw ") && mBits == 16) {
    input.format = QtFourCC("sowt");
    error = SoundConverterOpen(&input, &output, &mConverter);
  }
  if (error == noErr && mVariable) {
    int32_t variable = 1;
    SoundConverterSetInfo(mConverter, QtFourCC("cvbr"), &variable);
  }
  if (error == noErr) error = SoundConverterBeginConversion(mConverter);
  if (error != noErr) {
    Close();
    return false;
  }
  // Half a second of output, in whole blocks of 256 bytes.
  mFetchSize = int32_t(GetReadSize() / 256 * 256);
  mOpen = mFetchSize > 0;
  return mOpen;
}

void CQtSoundConverterReader::Close() {
  if (mConverter) SoundConverterClose(mConverter);
  mConverter = nullptr;
  DisposeHandle(mFetch);
  mFetch = nullptr;
  mFetchSize = 0;
  mOpen = false;
}

bool CQtSoundConverterReader::Fetch(TimeValue* at, int32_t* frames) {
  if (!mFetch && !(mFetch = NewHandle(0))) return false;
  for (int attempt = 0; attempt < 4; ++attempt) {
    int32_t size = 0;
    TimeValue duration = 0;
    // Starts at mCurrent and resizes the handle to fit the data; the time and frame count of what
    // was found come back through the arguments.
    const OSErr error = GetMediaSample(mMedia, mFetch, mFetchSize, &size, mCurrent, at, &duration, nullptr, nullptr,
                                       0, frames, nullptr);
    // The end of the media is final, while other errors and empty results are tried again, up to
    // four attempts.
    if (error == eofErr) return false;
    if (error == noErr && size > 0 && *frames > 0) return true;
  }
  return false;
}

bool CQtSoundConverterReader::ReadConstant(BYTE* buffer, long* length, double* start, double* stop,
                                           bool* continuous) {
  const TimeValue end = EffectiveStop();
  if (!mConverter || mCurrent >= end) return false;
  TimeValue at = 0;
  int32_t frames = 0;
  if (!Fetch(&at, &frames)) return false;
  const long frameBytes = long(mChannels) * mBits / 8;
  // The smallest of what was fetched, what fits and what is left before the stop, taking one frame
  // as one unit of media time. With 22016 fetched, room for 1024 and 500 left, 500 are converted.
  frames = std::min<int32_t>({frames, int32_t(*length / frameBytes), int32_t(end - at)});
  if (frames <= 0) return false;
  uint32_t outFrames = 0, outBytes = 0;
  if (SoundConverterConvertBuffer(mConverter, *mFetch, uint32_t(frames), buffer, &outFrames, &outBytes) != noErr)
    return false;
  *start = Seconds(at);
  *stop = Seconds(at + frames);
  *continuous = at == mNext;
  *length = long(outBytes);
  // Advances by the frames used, not those fetched, so the next read fetches the remainder again.
  mCurrent = mNext = at + frames;
  return outBytes > 0;
}

bool CQtSoundConverterReader::Read(BYTE* buffer, long* length, double* start, double* stop, bool* continuous) {
  mDelivering = true;
  Pace();
  bool ok;
  {
    std::lock_guard lock(mReader->Lock());
    // Both ways rely on the lock taken here and do not lock themselves.
    ok = mVariable ? ReadVariable(buffer, length, start, stop, continuous)
                   : ReadConstant(buffer, length, start, stop, continuous);
  }
  mDelivering = ok;
  mReader->NotifyProgress();
  return ok;
}

// CQtMovieReader

bool CQtMovieReader::Open() {
  Close();
  FSSpec fileSpec;
  if (!UQuickTimeUtils::MakeFSSpec(mPath, &fileSpec) || OpenMovieFile(&fileSpec, &mFile, fsRdPerm) != noErr) {
    // Close treats 0 as no open file, so a failed open leaves nothing for it to close.
    mFile = 0;
    return false;
  }
  int16_t resId = 0;
  if (NewMovieFromFile(&mMovie, mFile, &resId, nullptr, newMovieActive, nullptr) != noErr) {
    Close();
    return false;
  }
  // QuickTime numbers tracks from 1.
  for (int32_t i = 1; i <= GetMovieTrackCount(mMovie); ++i) {
    Track track = GetMovieIndTrack(mMovie, i);
    OSType type = 0;
    GetMediaHandlerDescription(GetTrackMedia(track), &type, nullptr, nullptr);
    std::unique_ptr<CQtTrackReader> reader;
    if (type == QtFourCC("vide") || type == QtFourCC("MPEG") || type == QtFourCC("moov") || type == QtFourCC("qd3d") ||
        type == QtFourCC("sprt"))
      reader = std::make_unique<CQtVideoTrackReader>(this, mMovie, track);
    else if (type == QtFourCC("soun") && StQuickTime::sVersion >= 0x07000000)
      reader = std::make_unique<CQtAudioExtractionReader>(this, mMovie, track);
    else if (type == QtFourCC("soun"))
      reader = std::make_unique<CQtSoundConverterReader>(this, mMovie, track);
    // A track that is of another type or fails to open is left out, and the movie still opens with
    // the remaining ones.
    if (reader && reader->Open()) mTracks.push_back(std::move(reader));
  }
  if (mTracks.empty()) {
    Close();
    return false;
  }
  return true;
}

void CQtMovieReader::Close() {
  // The readers go first: their destructors restore the movie's world and end the extraction,
  // which needs the movie alive. The video reader takes the reader lock there, so it must not be
  // held here.
  mTracks.clear();
  if (mMovie) DisposeMovie(mMovie);
  mMovie = nullptr;
  if (mFile) CloseMovieFile(mFile);
  mFile = 0;
}

double CQtMovieReader::GetDuration() {
  double duration = 0;
  for (auto& t : mTracks) duration = std::max(duration, t->GetDuration());
  return duration;
}

double CQtMovieReader::GetCurrentPosition() {
  // Minus one marks that no track has counted yet. Tracks at 4.0 and 2.5 s give 2.5; once the
  // second stops delivering, the result is 4.0.
  double position = -1;
  for (auto& t : mTracks)
    if (t->IsOpen() && t->IsDelivering())
      position = position < 0 ? t->GetPosition() : std::min(position, t->GetPosition());
  return position < 0 ? 0 : position;
}

double CQtMovieReader::GetStopPosition() {
  double stop = 0;
  for (auto& t : mTracks) stop = std::max(stop, t->GetStop());
  return stop;
}

void CQtMovieReader::SetCurrentPosition(double seconds) {
  // Each SetPosition takes the reader lock for itself, so this runs without it.
  for (auto& t : mTracks) t->SetPosition(seconds);
  NotifyProgress(true);
}

// A paced track is woken only by the progress it waits for: the others'
// reads (one per picture) that leave the movie behind it wake nobody.
void CQtMovieReader::NotifyProgress(bool moved) {
  {
    // Positions change before this lock is taken. A waiting track has therefore either tested the
    // new position already or is asleep and gets the wake-up; none is missed in between.
    std::lock_guard lock(mProgressLock);
    if (mAwaited.empty()) return;
    if (!moved) {
      const double position = GetCurrentPosition();
      // With 2.5 and 4.0 awaited, a position of 3.0 wakes both tracks; the one waiting for 4.0
      // tests again and sleeps on.
      if (std::none_of(mAwaited.begin(), mAwaited.end(), [&](double awaited) { return position >= awaited; })) return;
    }
  }
  mProgress.notify_all();
}

bool CQtMovieReader::WaitForProgress(double seconds, double position) {
  const auto limit = std::chrono::microseconds(static_cast<long long>(seconds * 1e6));
  std::unique_lock lock(mProgressLock);
  // Entered under the same lock as the wait, so NotifyProgress sees the entry before it decides
  // whether to wake anyone.
  mAwaited.push_back(position);
  // The position is tested before sleeping, so one already reached returns at once, and again
  // after each wake-up.
  const bool reached = mProgress.wait_for(lock, limit, [&] { return GetCurrentPosition() >= position; });
  // Removes a single entry, so another track waiting for the same position keeps its own.
  mAwaited.erase(std::find(mAwaited.begin(), mAwaited.end(), position));
  return reached;
}

void CQtMovieReader::SetStopPosition(double seconds) {
  for (auto& t : mTracks) t->SetStop(seconds);
}

void CQtMovieReader::ReadTags(CLookupList& tags) {
  // Without an open movie the list is left as it was.
  if (mMovie) CQtMovieTagReader().ReadTags(tags, mMovie);
}

}  // namespace mediafilters

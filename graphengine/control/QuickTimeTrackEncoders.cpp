/*
 * Turns raw video frames into compressed samples and appends them to a QuickTime movie. Encode
 * copies a frame into the bitmap behind the graphics world, starts the compressor when none is
 * running, and passes the compressed handle through mData to AddSample, which puts it into the
 * media. Closing the video encoder releases the compressor and the world but keeps the track, so a
 * later Open goes on adding to the same media. The media enters the track's timeline only in
 * CloseTrack, which the destructor also calls, so the movie must outlive the encoder.
 */
#include "graphengine/control/QuickTimeTrackEncoders.h"

#include <cmath>
#include <cstring>

#include "corekit/video/ColorSpace.h"
#include "graphengine/catalog/QuickTimeCompression.h"
#include "graphengine/catalog/QuickTimeStart.h"

// --- track encoder ---

CQuickTimeTrackEncoder::~CQuickTimeTrackEncoder() { CloseTrack(); }

bool CQuickTimeTrackEncoder::Open() {
  if (IsOpen()) Close();
  if (!mTrack) OpenTrack();
  return mMovie && mTrack && mMedia;
}

void CQuickTimeTrackEncoder::CloseTrack() {
  if (!mTrack) return;
  if (mMedia) {
    EndMediaEdits(mMedia);
    const TimeValue duration = GetMediaDuration(mMedia);
    const TimeScale movieScale = GetMovieTimeScale(mMovie);
    // The media's own times start at 0, so the first sample's time becomes the insert position,
    // converted to movie units. A first sample at 180000 with scales of 90000 and 600 gives 180000
    // * 600 / 90000 = 1200, which is 2 s. At those scales the product would overflow 32 bits after
    // about 40 s, hence int64_t.
    const TimeValue at = TimeValue(int64_t(mFirstSampleTime) * movieScale / mMediaTimeScale);
    InsertMediaIntoTrack(mTrack, at, 0, duration, 0x10000);
  }
  mMedia = nullptr;
  mTrack = nullptr;
}

bool CQuickTimeTrackEncoder::AddSample(uint32_t size, double start, double duration, int16_t flags,
                                       SampleDescriptionHandle description) {
  if (!mMedia || !mData) return false;
  // A next time of 0 means no sample is in yet, as each one lasts at least 1. At a scale of 90000,
  // a frame from 2.0 to 2.1 s sets the first time to 180000 and lasts 9000; one from 2.3 to 2.4 s
  // then lasts 216000 - 180000 - 9000 = 27000, so it also covers the gap before it.
  if (mNextSampleTime == 0 && start != 0) mFirstSampleTime = TimeValue(std::lround(start * mMediaTimeScale));
  // Each sample runs to its end time measured from the first sample: the
  // rounding never adds up; one that ends where the last did lasts 1.
  TimeValue length = TimeValue(std::lround((start + duration) * mMediaTimeScale)) - mFirstSampleTime - mNextSampleTime;
  if (length <= 0) length = 1;
  TimeValue at = 0;
  if (AddMediaSample(mMedia, mData, 0, size, length, description ? description : mSampleDescription, 1, flags, &at) !=
      noErr)
    return false;
  mNextSampleTime = at + length;
  return true;
}

bool CQuickTimeTrackEncoder::AddSample(uint32_t size, TimeValue start, int32_t count, int16_t flags,
                                       SampleDescriptionHandle description) {
  if (!mMedia || !mData) return false;
  if (mNextSampleTime == 0 && start != 0) mFirstSampleTime = start;
  TimeValue at = 0;
  // The size covers the whole run of samples, each 1 unit long, so the next time moves on by
  // count: 1024 samples added at 0 make it 1024.
  if (AddMediaSample(mMedia, mData, 0, size, 1, description ? description : mSampleDescription, count, flags, &at) !=
      noErr)
    return false;
  mNextSampleTime = at + count;
  return true;
}

// --- video encoder ---

CQuickTimeVideoEncoder::~CQuickTimeVideoEncoder() {
  CQuickTimeVideoEncoder::Close();
  CloseTrack();
}

bool CQuickTimeVideoEncoder::SupportColor() const { return mColor >= kColorRgb555 && mColor <= kColorRgb32; }

bool CQuickTimeVideoEncoder::OpenTrack() {
  mTrack = NewMovieTrack(mMovie, Long2Fix(mWidth), Long2Fix(mHeight), 0);
  bool ok = mTrack && GetMoviesError() == noErr;
  if (ok) {
    mMediaTimeScale = 90000;
    mMedia = NewTrackMedia(mTrack, QtFourCC("vide"), mMediaTimeScale, nullptr, 0);
    ok = mMedia && GetMoviesError() == noErr;
  }
  if (ok) ok = BeginMediaEdits(mMedia) == noErr;
  if (ok) {
    mFirstSampleTime = mNextSampleTime = 0;
    return true;
  }
  CloseTrack();
  mMedia = nullptr;
  mTrack = nullptr;
  return false;
}

bool CQuickTimeVideoEncoder::Open() { return CQuickTimeTrackEncoder::Open() && OpenGraphPort(); }

void CQuickTimeVideoEncoder::Close() {
  EndCompression();
  CloseGraphPort();
}

bool CQuickTimeVideoEncoder::OpenGraphPort() {
  // An existing world is kept, so a new width, height or colour takes effect only after
  // CloseGraphPort.
  if (mWorld) return true;
  mLineSize = UColorSpace::GetLineSize(mColor, mWidth);
  if (mLineSize <= 0 || mHeight == 0) return false;
  mBitmap.assign(size_t(mLineSize) * mHeight, 0);
  const Rect bounds{0, 0, int16_t(mHeight), int16_t(mWidth)};
  // The world uses mBitmap's memory directly: what CopyVideo writes there is what gets compressed,
  // and the vector must not be resized while the world exists.
  if (NewGWorldFromPtr(&mWorld, UQuickTimeUtils::GetPixelFormat(mColor), &bounds, nullptr, nullptr, 0,
                       reinterpret_cast<Ptr>(mBitmap.data()), mLineSize) == noErr)
    mPixMap = GetGWorldPixMap(mWorld);
  if (mWorld && mPixMap) return true;
  CloseGraphPort();
  return false;
}

void CQuickTimeVideoEncoder::CloseGraphPort() {
  mPixMap = nullptr;
  // The world goes before the memory it points into.
  if (mWorld) DisposeGWorld(mWorld);
  mWorld = nullptr;
  mBitmap.clear();
  mBitmap.shrink_to_fit();
}

bool CQuickTimeVideoEncoder::OpenCompressor() {
  if (mCompressor) return false;
  mCompressor = OpenDefaultComponent(QtFourCC("scdi"), QtFourCC("imag"));
  if (!mCompressor) return false;
  const BYTE* state = mSettings.GetBuffer();
  UQtCompression::Apply(mCompressor, {mFormat, mQuality, mFrameRate, int32_t(mKeyFrame), int32_t(mBitrate),
                                      std::vector<uint8_t>(state, state + mSettings.GetSize())});
  return true;
}

bool CQuickTimeVideoEncoder::StartSequence() {
  if (!mCompressor || !mPixMap) return false;
  const Rect bounds{0, 0, int16_t(mHeight), int16_t(mWidth)};
  mSequence = SCCompressSequenceBegin(mCompressor, mPixMap, &bounds, &mImageDescription) == noErr;
  return mSequence;
}

bool CQuickTimeVideoEncoder::StartCompression() {
  // A compressor opened earlier, for instance for Prompt, is used as it stands, so the choices
  // made in its dialog apply to the sequence.
  if (mCompressor) return mSequence || StartSequence();
  return OpenCompressor() && StartSequence();
}

void CQuickTimeVideoEncoder::EndSequence() {
  if (mCompressor && mSequence) SCCompressSequenceEnd(mCompressor);
  mSequence = false;
}

void CQuickTimeVideoEncoder::EndCompression() {
  if (!mCompressor) return;
  // The sequence ends while its component is still open; CloseCompressor then drops the handles
  // that belonged to it.
  EndSequence();
  CloseCompressor();
}

void CQuickTimeVideoEncoder::CloseCompressor() {
  if (mCompressor) CloseComponent(mCompressor);
  mCompressor = nullptr;
  mImageDescription = nullptr;  // the component's
  mData = nullptr;              // the component's
  mSequence = false;
}

bool CQuickTimeVideoEncoder::Prompt() {
  if (!mCompressor || SCRequestSequenceSettings(mCompressor) != noErr) return false;
  // Starts from the current choices, so a value that Read leaves alone stays as it was; the state
  // starts empty, and if it stays so the old settings are dropped.
  CQtCompressionChoices choices{mFormat, mQuality, mFrameRate, int32_t(mKeyFrame), int32_t(mBitrate), {}};
  UQtCompression::Read(mCompressor, &choices);
  mFormat = choices.codec;
  mQuality = choices.quality;
  mFrameRate = choices.frameRate;
  mKeyFrame = uint32_t(choices.keyFrameRate);
  mBitrate = uint32_t(choices.bitRate);
  mSettings.Clear();
  if (!choices.state.empty()) mSettings.Append(choices.state.data(), ULONG(choices.state.size()));
  return true;
}

// Into the top-down frame buffer: as it is, or a bottom-up frame turned over.
void CQuickTimeVideoEncoder::CopyVideo(const BYTE* data, LONG size) {
  const size_t frame = mBitmap.size();
  if (!data || size < 0) return;
  if (mTopDown) {
    std::memcpy(mBitmap.data(), data, std::min(frame, size_t(size)));
    return;
  }
  const size_t line = size_t(mLineSize);
  // Row y comes from source row mHeight - 1 - y: with 3 rows, row 0 is read from offset 2 * line
  // and row 2 from offset 0.
  for (size_t y = 0; y < mHeight && (mHeight - y) * line <= size_t(size); ++y)
    std::memcpy(&mBitmap[y * line], data + (mHeight - 1 - y) * line, line);
}

bool CQuickTimeVideoEncoder::Encode(const BYTE* data, LONG size, double start, double duration) {
  // A frame shorter than the bitmap is refused, since the rest would still show the previous
  // picture; surplus bytes at the end are ignored.
  if (!mPixMap || !data || size_t(std::max<LONG>(size, 0)) < mBitmap.size()) return false;
  LockPixels(mPixMap);
  SetGWorld(mWorld, nullptr);
  CopyVideo(data, size);
  Rect source;
  MacSetRect(&source, 0, 0, int16_t(mWidth), int16_t(mHeight));
  UnlockPixels(mPixMap);
  if (!StartCompression()) return false;
  Handle compressed = nullptr;
  int32_t length = 0;
  int16_t notSync = 0;
  if (SCCompressSequenceFrame(mCompressor, mPixMap, &source, &compressed, &length, &notSync) != noErr || length <= 0)
    return false;
  // The handle stays the component's and may be larger than the frame, so AddSample gets the
  // length separately. The notSync value goes along as the sample flags, which marks frames that
  // are not key frames.
  mData = compressed;
  return AddSample(uint32_t(length), start, duration, notSync, mImageDescription);
}

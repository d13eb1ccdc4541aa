/*
 * Turns raw video frames and PCM sound into a QuickTime movie file. The engine keeps the formats
 * and wishes it is given, and on Start creates the movie, then builds, configures and opens a
 * writer for each wanted track. Video frames are copied into a frame buffer and compressed, sound
 * runs through a converter, and both end up in a shared track helper that adds them to the media
 * and notes where the track begins. On Stop the track writers close first, since that puts their
 * media into the movie, and then the movie is stored or dropped. A failed sample blocks further
 * writes on both tracks until the next opening.
 */
#include "exportfilters/QtMovieWriter.h"

#include <algorithm>
#include <cstring>

#include "corekit/video/ColorSpace.h"
#include "graphengine/catalog/QuickTimeCompression.h"
#include "graphengine/catalog/QuickTimeStart.h"
#include "mediafilters/QtMovieTags.h"

namespace exportfilters {

// --- track writer bases ---

void CQtVideoFormat::SetFormat(int width, int height, bool topDown, double frameRate, EColorFormat color,
                               double aspect) {
  mWidth = width;
  mHeight = height;
  mTopDown = topDown;
  mFrameRate = frameRate;
  mColor = color;
  mAspect = aspect;
}

void CQtSoundTrackWriterBase::SetFormat(int32_t sampleRate, int16_t channels, int16_t bits) {
  mSampleRate = sampleRate;
  mChannels = channels;
  mBits = bits;
}

// --- the engine ---

bool CQtMovieWriterBase::CanAcceptAudio(DWORD samplesPerSecond, WORD channels, WORD bits) {
  // The sound description keeps the rate as an unsigned 16.16 number.
  return (bits == 8 || bits == 16) && channels >= 1 && channels <= 8 && samplesPerSecond > 0 &&
         samplesPerSecond <= 0xFFFF;
}

// The format is just stored here. It reaches the track writer when Open configures it, so a change
// made while a track is open has no effect on that track.
void CQtMovieWriterBase::SetVideoFormat(int width, int height, bool topDown, double frameRate, EColorFormat color,
                                        double aspect) {
  SetFormat(width, height, topDown, frameRate, color, aspect);
}

// The narrowing casts rely on values that passed CanAcceptAudio: at most 65535 samples per second,
// 8 channels and 16 bits.
void CQtMovieWriterBase::SetAudioFormat(DWORD samplesPerSecond, WORD channels, WORD bits) {
  mSampleRate = int32_t(samplesPerSecond);
  mChannels = int16_t(channels);
  mBits = int16_t(bits);
}

// Must run before the writer's Open, which sizes its frame buffer from this format. The derived
// class calls it first and then adds its own settings.
void CQtMovieWriterBase::ConfigureVideoTrack(CQtVideoTrackWriterBase* writer) {
  writer->SetFormat(mWidth, mHeight, mTopDown, mFrameRate, mColor, mAspect);
  writer->SetBitRate(mVideoBitRate);
}

void CQtMovieWriterBase::ConfigureSoundTrack(CQtSoundTrackWriterBase* writer) {
  writer->SetFormat(mSampleRate, mChannels, mBits);
  writer->SetBitRate(mAudioBitRate);
}

// A second call while a track is open succeeds without touching the movie. Open and Close take no
// lock themselves: the mutex is not recursive, so they rely on the caller holding it.
bool CQtMovieWriterBase::Start() {
  std::lock_guard lock(mLock);
  if (mVideo || mSound) return true;
  return Open();
}

// May be called again after the movie is closed; Close then finds no movie and leaves the Written
// result as it was. The derived destructor calls this because Close needs the derived class's
// virtual methods, which are gone by the time the base destructor runs.
void CQtMovieWriterBase::Stop() {
  std::lock_guard lock(mLock);
  Close();
}

// Adds to the tags already collected, which last until the next Close. The result counts the
// entries of the given list, including any for which GetLookup gave null.
int CQtMovieWriterBase::SetTags(const CLookupList& tags) {
  std::lock_guard lock(mLock);
  for (int i = 0; i < tags.GetLookupCount(); ++i)
    if (CTextPair* pair = tags.GetLookup(i)) mTags.AddLookup(pair->GetName(), pair->GetValue());
  return tags.GetLookupCount();
}

// The video track first; the sound track is not tried when it failed.
bool CQtMovieWriterBase::Open() {
  mVideoEnded = mSoundEnded = mFailed = mWritten = false;
  // The movie has to exist before the track writers are made, because each takes the movie handle
  // in its constructor.
  if (!HasMovie() && !CreateMovie()) return false;
  bool ok = true;
  if (mWantVideo) {
    mVideo.reset(CreateVideoTrackWriter());
    ok = mVideo != nullptr;
    if (ok) {
      ConfigureVideoTrack(mVideo.get());
      ok = mVideo->Open();
    }
  }
  if (ok && mWantAudio) {
    mSound.reset(CreateSoundTrackWriter());
    ok = mSound != nullptr;
    if (ok) {
      ConfigureSoundTrack(mSound.get());
      ok = mSound->Open();
    }
  }
  if (ok && (mVideo || mSound) && AfterOpen()) return true;
  // Needed above all when neither track was wanted: with no writers, Close would find nothing
  // unfinished and keep an empty movie.
  mFailed = true;
  Close();
  return false;
}

// A movie is kept only when no sample failed and every open track ended.
void CQtMovieWriterBase::Close() {
  if (HasMovie()) {
    // Decided before the tracks are closed. A track that was not opened does not count, so a movie
    // with sound alone needs just the end of the sound.
    const bool keep = !mFailed && (!mVideo || mVideoEnded) && (!mSound || mSoundEnded);
    if (keep) WriteTags(mTags);
    // Closing a track flushes what its converter holds and inserts its media into the movie, so
    // both must be done before CloseMovie stores and disposes of it.
    if (mVideo) mVideo->Close();
    if (mSound) mSound->Close();
    mWritten = CloseMovie(keep);
  }
  // The destructors close the writers once more, but Close has already set their handles to null,
  // so nothing is released twice.
  mVideo.reset();
  mSound.reset();
  mTags = CLookupList();
}

// Refuses a frame when there is no video track, after its end of stream, or once a sample of
// either track has failed. The failure mark stays until the next Open and makes Close drop the
// movie.
bool CQtMovieWriterBase::WriteVideo(const BYTE* data, LONG length, double start, double stop) {
  std::lock_guard lock(mLock);
  if (!mVideo || mFailed || mVideoEnded) return false;
  if (mVideo->Write(data, length, start, stop)) return true;
  mFailed = true;
  return false;
}

// The stop time is ignored, as the length of the sound follows from its byte count.
bool CQtMovieWriterBase::WriteAudio(const BYTE* data, LONG length, double start, double) {
  std::lock_guard lock(mLock);
  if (!mSound || mFailed || mSoundEnded) return false;
  if (mSound->Write(data, length, start)) return true;
  mFailed = true;
  return false;
}

// Recording the end does two things: later frames are refused, and Close may count this track as
// complete.
bool CQtMovieWriterBase::EndVideo() {
  std::lock_guard lock(mLock);
  mVideoEnded = true;
  return false;
}

bool CQtMovieWriterBase::EndAudio() {
  std::lock_guard lock(mLock);
  mSoundEnded = true;
  return false;
}

// --- the common track part ---

CQtTrackWriter::~CQtTrackWriter() {
  CloseTrack();
  DisposeHandle(mDescription);
}

// The volume is an 8.8 number, so 256 is full volume. When the media cannot be made, the handles
// are cleared but the new track stays in the movie; the engine then treats the opening as failed
// and drops the movie as a whole.
bool CQtTrackWriter::OpenTrack(OSType mediaType, Fixed width, Fixed height, int16_t volume, TimeScale scale) {
  mTrack = NewMovieTrack(mMovie, width, height, volume);
  if (!mTrack || GetMoviesError() != noErr) {
    mTrack = nullptr;
    return false;
  }
  mTimeScale = scale;
  mMedia = NewTrackMedia(mTrack, mediaType, scale, nullptr, 0);
  if (!mMedia || GetMoviesError() != noErr || BeginMediaEdits(mMedia) != noErr) {
    mMedia = nullptr;
    mTrack = nullptr;
    return false;
  }
  mStartOffset = mCurrentTime = 0;
  mAdded = false;
  return true;
}

void CQtTrackWriter::CloseTrack() {
  if (mTrack && mMedia) {
    EndMediaEdits(mMedia);
    // The offset is in media units but the insertion point is in movie units. With a movie scale
    // of 600 and sound at 44100, an offset of 22050 gives 600 * 22050 / 44100 = 300, half a
    // second.
    const TimeValue at = TimeValue(double(GetMovieTimeScale(mMovie)) * double(mStartOffset) / double(mTimeScale) + 0.5);
    InsertMediaIntoTrack(mTrack, at, 0, GetMediaDuration(mMedia), 0x10000);
  }
  mMedia = nullptr;
  mTrack = nullptr;
}

bool CQtTrackWriter::AddSample(Handle data, uint32_t size, double start, double duration, int16_t flags,
                               SampleDescriptionHandle description) {
  if (!mMedia) return false;
  // The media itself starts at zero; the first sample's time is kept aside and becomes the track's
  // place in the movie in CloseTrack.
  if (!mAdded && start != 0) mStartOffset = TimeValue(start * mTimeScale + 0.5);
  // The length runs from the end of the previous sample to this one's end, so rounding errors do
  // not add up and a gap lengthens the sample after it. At scale 90000, a first frame at 2 s
  // lasting 1/30 s ends at 183000 - 180000 = 3000; if the next ends at 12000, it lasts 9000.
  const TimeValue end = TimeValue((start + duration) * mTimeScale + 0.5) - mStartOffset;
  // A frame that ends where the last one did (or before it) still lasts one unit.
  const TimeValue length = end > mCurrentTime ? end - mCurrentTime : 1;
  TimeValue at = 0;
  if (AddMediaSample(mMedia, data, 0, size, length, description ? description : mDescription, 1, flags, &at) != noErr)
    return false;
  mAdded = true;
  mCurrentTime = at + length;
  return true;
}

// The start is already in media units, so it is not scaled. It matters just for the first
// addition: later sound is appended directly after what is there, whatever its start says.
bool CQtTrackWriter::AddSamples(Handle data, int32_t offset, uint32_t size, int64_t start, int32_t count,
                                TimeValue durationPerSample, int16_t flags) {
  if (!mMedia) return false;
  if (!mAdded && start != 0) mStartOffset = TimeValue(start);
  TimeValue at = 0;
  if (AddMediaSample(mMedia, data, offset, size, durationPerSample, mDescription, count, flags, &at) != noErr)
    return false;
  mAdded = true;
  mCurrentTime = at + count * durationPerSample;
  return true;
}

// --- video ---

CQtVideoTrackWriter::~CQtVideoTrackWriter() { Close(); }

bool CQtVideoTrackWriter::Open() {
  // The sizes go into the 16-bit fields of a Rect and into 16.16 track dimensions, hence the limit
  // of 32767.
  if (mWidth <= 0 || mHeight <= 0 || mWidth > 0x7FFF || mHeight > 0x7FFF) return false;
  if (!mTrack.OpenTrack(QtFourCC("vide"), Long2Fix(mWidth), Long2Fix(mHeight), 0, 90000)) return false;
  // The compressor is not opened here but by the first Write, so a failure to compress shows up as
  // a failed sample and not as a failed start.
  if (OpenFrameBuffer()) return true;
  mTrack.CloseTrack();
  return false;
}

// The compression sequence reads from the pixel map, so it ends before the frame buffer goes away.
void CQtVideoTrackWriter::Close() {
  CloseCompression();
  CloseFrameBuffer();
  mTrack.CloseTrack();
}

// The frame buffer: top-down rows of the colour format's line size, with a
// graphics world on it.
bool CQtVideoTrackWriter::OpenFrameBuffer() {
  mRowBytes = UColorSpace::GetLineSize(mColor, uint16_t(mWidth));
  if (mRowBytes <= 0) return false;
  mBitmap.assign(size_t(mRowBytes) * size_t(mHeight), 0);
  Rect bounds{0, 0, int16_t(mHeight), int16_t(mWidth)};
  // The graphics world draws on the memory of mBitmap itself and makes no copy, so the vector must
  // not be resized while the world exists.
  if (NewGWorldFromPtr(&mWorld, UQuickTimeUtils::GetPixelFormat(mColor), &bounds, nullptr, nullptr, 0,
                       reinterpret_cast<Ptr>(mBitmap.data()), mRowBytes) != noErr) {
    CloseFrameBuffer();
    return false;
  }
  mPixMap = GetGWorldPixMap(mWorld);
  if (mPixMap) return true;
  CloseFrameBuffer();
  return false;
}

void CQtVideoTrackWriter::CloseFrameBuffer() {
  mPixMap = nullptr;
  // The world goes before the vector whose memory it uses.
  if (mWorld) DisposeGWorld(mWorld);
  mWorld = nullptr;
  mBitmap.clear();
  mBitmap.shrink_to_fit();
}

// The standard compression with the track's choices (the stored state last).
bool CQtVideoTrackWriter::OpenCompression() {
  mCompressor = OpenDefaultComponent(QtFourCC("scdi"), QtFourCC("imag"));
  if (!mCompressor) return false;
  UQtCompression::Apply(mCompressor, {mTrack.mFormat, mQuality, mFrameRate, mKeyFrameRate, mBitRate, mSettings});
  Rect bounds{0, 0, int16_t(mHeight), int16_t(mWidth)};
  return SCCompressSequenceBegin(mCompressor, mPixMap, &bounds, &mImageDescription) == noErr;
}

void CQtVideoTrackWriter::CloseCompression() {
  if (mCompressor) {
    SCCompressSequenceEnd(mCompressor);
    CloseComponent(mCompressor);
  }
  mCompressor = nullptr;
  mImageDescription = nullptr;  // the component's
}

bool CQtVideoTrackWriter::ReadSettings() {
  // Starts from the current values and copies them back just on success, so a failed read leaves
  // the writer's settings unchanged.
  CQtCompressionChoices choices{mTrack.mFormat, mQuality, mFrameRate, mKeyFrameRate, mBitRate, {}};
  if (!UQtCompression::Read(mCompressor, &choices)) return false;
  mTrack.mFormat = choices.codec;
  mQuality = choices.quality;
  mFrameRate = choices.frameRate;
  mKeyFrameRate = choices.keyFrameRate;
  mBitRate = choices.bitRate;
  mSettings = std::move(choices.state);
  return true;
}

bool CQtVideoTrackWriter::Write(const BYTE* data, LONG length, double start, double stop) {
  if (!mWorld || !data) return false;
  // With rows of 960 bytes and 240 lines a frame is 230400 bytes. A longer sample is accepted and
  // its extra bytes are ignored.
  const size_t frame = size_t(mRowBytes) * size_t(mHeight);
  if (length < 0 || size_t(length) < frame) return false;  // a short frame is refused, never read past
  SetGWorld(mWorld, nullptr);
  LockPixels(mPixMap);
  if (mTopDown) {
    std::memcpy(mBitmap.data(), data, frame);
  } else {
    // Bottom-up input is turned over: of 240 lines, row 0 of the buffer comes from source row 239
    // and row 239 from source row 0.
    for (int y = 0; y < mHeight; ++y)
      std::memcpy(&mBitmap[size_t(y) * size_t(mRowBytes)], data + size_t(mHeight - 1 - y) * size_t(mRowBytes),
                  size_t(mRowBytes));
  }
  Rect source;
  MacSetRect(&source, 0, 0, int16_t(mWidth), int16_t(mHeight));
  UnlockPixels(mPixMap);
  // The sequence begins with the first frame already in the buffer. It then stays open for the
  // following frames until Close.
  if (!mCompressor && !OpenCompression()) return false;
  Handle compressed = nullptr;
  int32_t size = 0;
  int16_t notSync = 0;
  // A frame that yields no data counts as a failure too, and so costs the whole movie.
  if (SCCompressSequenceFrame(mCompressor, mPixMap, &source, &compressed, &size, &notSync) != noErr || size <= 0)
    return false;
  // The compressed data and the image description belong to the component, so neither is disposed
  // of here. The sync result is passed on as the sample's flags, which marks the frames that
  // depend on others.
  return mTrack.AddSample(compressed, uint32_t(size), start, stop - start, notSync, mImageDescription);
}

// --- sound ---

CQtSoundTrackWriter::~CQtSoundTrackWriter() { Close(); }

bool CQtSoundTrackWriter::Open() {
  if (mSampleRate <= 0 || mSampleRate > 0xFFFF || mChannels <= 0 || mBits <= 0) return false;
  // With the sample rate as the media's scale, one time unit is one sample frame, so sound times
  // need no rounding between scales.
  if (!mTrack.OpenTrack(QtFourCC("soun"), 0, 0, 256, mSampleRate)) return false;
  const uint32_t rate = uint32_t(mSampleRate) << 16;
  // Input and output share rate, channels and bits; the converter changes just the encoding.
  const SoundComponentData input{0, QtFourCC("NONE"), mChannels, mBits, rate, 0, nullptr, 0};
  const SoundComponentData output{mOutputFlag ? 0 : 128, mTrack.mFormat, mChannels, mBits, rate, 0, nullptr, 0};
  CompressionInfo info{};
  bool ok = SoundConverterOpen(&input, &output, &mConverter) == noErr;
  Handle wave = nullptr;
  if (ok) {
    int16_t channels = mChannels;
    // Channels and bit rate are set before the conversion begins. Their results are not checked,
    // so a codec that refuses them carries on with its own values.
    SoundConverterSetInfo(mConverter, siCompressionChannels, &channels);
    int32_t bitRate = mBitRate;
    if (bitRate > 0) SoundConverterSetInfo(mConverter, siCompressionOutputBitRate, &bitRate);
    if (SoundConverterGetInfo(mConverter, siDecompressionParams, &wave) != noErr) wave = nullptr;
    ok = SoundConverterBeginConversion(mConverter) == noErr;
  }
  // When the converter cannot report its packet layout, the general figures for the format are
  // asked for instead.
  if (ok && SoundConverterGetInfo(mConverter, siCompressionFactor, &info) != noErr)
    ok = GetCompressionInfo(-1, mTrack.mFormat, mChannels, mBits, &info) == noErr;
  if (ok) {
    SoundDescriptionV1 d{};
    const int32_t waveSize = wave ? GetHandleSize(wave) : 0;
    // The decoder's parameters, if the codec gave some, follow the fixed structure directly, so
    // the size covers both parts.
    d.base.descSize = int32_t(sizeof d) + waveSize;
    d.base.dataFormat = mTrack.mFormat;
    d.base.dataRefIndex = 1;
    d.base.version = 1;
    d.base.numChannels = mChannels;
    d.base.sampleSize = mBits;
    d.base.compressionID = info.compressionID;
    d.base.sampleRate = rate;
    d.samplesPerPacket = info.samplesPerPacket;
    d.bytesPerPacket = info.bytesPerPacket;
    d.bytesPerFrame = uint32_t(info.bytesPerPacket) * uint32_t(mChannels);
    d.bytesPerSample = info.bytesPerSample;
    // At least 1, because this value multiplies sample counts and serves as a packet's duration;
    // zero would give empty additions.
    mSamplesPerPacket = std::max<uint32_t>(1, info.samplesPerPacket);
    mVariablePackets = info.compressionID == variableCompression;
    DisposeHandle(mTrack.mDescription);
    mTrack.mDescription = NewHandle(d.base.descSize);
    ok = mTrack.mDescription != nullptr;
    if (ok) {
      std::memcpy(*mTrack.mDescription, &d, sizeof d);
      if (waveSize) std::memcpy(*mTrack.mDescription + sizeof d, *wave, size_t(waveSize));
    }
  }
  DisposeHandle(wave);
  mWritten = 0;
  if (ok) return true;
  Close();
  return false;
}

void CQtSoundTrackWriter::Close() {
  // What the converter held back ends the track.
  if (mConverter && mTrack.mMedia) {
    uint32_t step = 0, inputBytes = 0, room = 0, frames = 0, bytes = 0;
    if (SoundConverterGetBufferSizes(mConverter, 0, &step, &inputBytes, &room) == noErr) {
      Handle out = NewHandle(int32_t(room));
      if (out && SoundConverterEndConversion(mConverter, *out, &frames, &bytes) == noErr && bytes > 0)
        AddConverted(out, bytes, frames);
      DisposeHandle(out);
    }
  }
  if (mConverter) SoundConverterClose(mConverter);
  mConverter = nullptr;
  DisposeHandle(mTrack.mDescription);
  mTrack.mDescription = nullptr;
  mTrack.CloseTrack();
}

// Converted sound into the media: a run of fixed-size packets as one
// addition, packets of their own sizes one by one. The first addition
// places the media at the first sample's time.
bool CQtSoundTrackWriter::AddConverted(Handle data, uint32_t bytes, uint32_t frames) {
  // The converter counts packets here, while the media counts samples: 10 packets of 64 samples
  // are added as 640 samples of one unit each.
  if (!mVariablePackets)
    return mTrack.AddSamples(data, 0, bytes, mStart, int32_t(mSamplesPerPacket * frames), 1, 0);
  SoundPacketSizes packets{0, nullptr};
  if (SoundConverterGetInfo(mConverter, siPacketSizes, &packets) != noErr) return false;
  uint32_t at = 0;
  // Each packet becomes one media sample lasting mSamplesPerPacket units. The check stops at a
  // size that would run past the converted bytes; packets added before that stay in the media.
  for (int32_t i = 0; i < packets.count; ++i) {
    if (at + packets.sizes[i] > bytes ||
        !mTrack.AddSamples(data, int32_t(at), packets.sizes[i], mStart, 1, TimeValue(mSamplesPerPacket), 0))
      return false;
    at += packets.sizes[i];
  }
  return true;
}

bool CQtSoundTrackWriter::Write(const BYTE* data, LONG length, double start) {
  if (!mConverter || !data || length < 0) return false;
  // For 16-bit stereo a frame is 16 * 2 / 8 = 4 bytes. A buffer of 4099 bytes thus gives 1024
  // frames and its last 3 bytes are left out; less than one frame succeeds without writing.
  const uint32_t bytesPerFrame = uint32_t(mBits) * uint32_t(mChannels) / 8;
  const uint32_t frames = uint32_t(length) / bytesPerFrame;
  if (frames == 0) return true;
  uint32_t step = 0, inputBytes = 0, room = 0;
  // The buffer is converted in a single call, so it is refused when the converter cannot take all
  // its frames at once.
  if (SoundConverterGetBufferSizes(mConverter, frames * bytesPerFrame, &step, &inputBytes, &room) != noErr ||
      step < frames)
    return false;
  // The converter may hold back the first buffers without giving output. Testing mWritten as well
  // as mAdded keeps a later buffer from replacing the start time of the first.
  if (!mTrack.mAdded && mWritten == 0) mStart = int64_t(double(mSampleRate) * start + 0.5);
  Handle out = NewHandle(int32_t(room));
  if (!out) return false;
  uint32_t gotFrames = 0, gotBytes = 0;
  bool ok = SoundConverterConvertBuffer(mConverter, data, frames, *out, &gotFrames, &gotBytes) == noErr;
  // No output is not an error: the converter is still gathering input, which comes out with a
  // later buffer or in Close.
  if (ok && gotBytes > 0) ok = AddConverted(out, gotBytes, gotFrames);
  DisposeHandle(out);
  mWritten += frames;
  return ok;
}

// --- the movie writer ---

CQtMovieWriter::~CQtMovieWriter() { Stop(); }

// 50 percent gives 512. 100 percent would give 1024, so it is capped at 1023, as is anything
// above.
CodecQ CQtMovieWriter::QualityOfPercent(BYTE percent) { return std::min<CodecQ>(1023, CodecQ(percent) * 1024 / 100); }

// Judges the colour format alone and depends on the order of the enumeration. The frame size is
// checked later, when the video track opens.
bool CQtMovieWriter::CanAcceptVideo(int, int, bool, double, EColorFormat color, double) {
  return color >= kColorRgb555 && color <= kColorRgb32;
}

// A null pointer or a zero length clears the stored block.
void CQtMovieWriter::SetCompressionSettings(const BYTE* bytes, size_t length) {
  if (bytes && length)
    mCompressionSettings.assign(bytes, bytes + length);
  else
    mCompressionSettings.clear();
}

bool CQtMovieWriter::WriteTags(CLookupList& tags) {
  if (!mMovie) return false;
  mediafilters::CQtMovieTagWriter().WriteTags(tags, mMovie);
  return true;
}

void CQtMovieWriter::ConfigureVideoTrack(CQtVideoTrackWriterBase* writer) {
  CQtMovieWriterBase::ConfigureVideoTrack(writer);
  // The cast holds because CreateVideoTrackWriter makes exactly this type; a change there must be
  // matched here.
  auto* video = static_cast<CQtVideoTrackWriter*>(writer);
  video->SetCodecType(mVideoCodec);
  video->SetKeyFrameRate(mKeyFrameRate);
  video->SetSettings(mCompressionSettings);
  video->SetSpatialQuality(QualityOfPercent(mQuality));
}

void CQtMovieWriter::ConfigureSoundTrack(CQtSoundTrackWriterBase* writer) {
  CQtMovieWriterBase::ConfigureSoundTrack(writer);
  auto* sound = static_cast<CQtSoundTrackWriter*>(writer);
  sound->SetAudioFormat(mAudioFormat);
  sound->SetOutputFlag(mSoundOutputFlag);
}

// The path reaches QuickTime whole or not at all (at most 255 bytes).
bool CQtMovieWriter::CreateMovie() {
  FSSpec location;
  if (!UQuickTimeUtils::MakeFSSpec(mPath, &location)) return false;
  // An existing file at the path is replaced, and no resource fork is made, which is why
  // CloseMovie stores the movie in the data fork.
  if (CreateMovieFile(&location, QtFourCC("OMQC"), smSystemScript,
                      createMovieFileDeleteCurFile | createMovieFileDontCreateResFile, &mFileRef, &mMovie) == noErr &&
      mMovie)
    return true;
  // HasMovie tests this handle, so both are cleared to let a failed creation look like no movie at
  // all.
  mFileRef = 0;
  mMovie = nullptr;
  return false;
}

bool CQtMovieWriter::CloseMovie(bool keep) {
  bool written = false;
  if (keep && mMovie) {
    int16_t id = movieInDataForkResID;
    // The movie resource is what makes the file playable. It is added while the file is still open
    // and the movie still exists, so closing and disposal come after.
    written = AddMovieResource(mMovie, mFileRef, &id, nullptr) == noErr;
  }
  if (mFileRef) CloseMovieFile(mFileRef);
  if (mMovie) DisposeMovie(mMovie);
  mFileRef = 0;
  mMovie = nullptr;
  return written;
}

CQtVideoTrackWriterBase* CQtMovieWriter::CreateVideoTrackWriter() {
  // Without memory this gives null instead of throwing, which Open treats as a failed track. The
  // writer borrows the movie handle; CloseMovie disposes of it.
  return new (std::nothrow) CQtVideoTrackWriter(mMovie);
}

CQtSoundTrackWriterBase* CQtMovieWriter::CreateSoundTrackWriter() {
  return new (std::nothrow) CQtSoundTrackWriter(mMovie);
}

}  // namespace exportfilters

/*
 * Turns pushed samples into pulled ones: streaming threads queue video frames and PCM, and an
 * exporter running on its own thread fetches them through callbacks. Each track is a bounded queue
 * with its own lock; the two queues know each other as peers, so that a sender held at its limit
 * gives way when the exporter is starved of the other track. The engine opens the exporter
 * component, creates the tracks, links them and only then starts the thread. Stopping goes the
 * other way: queues closed, thread joined, component closed, tags written, tracks deleted.
 */
#include "mediafilters/QtMovieExporter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "corekit/video/ColorSpace.h"
#include "graphengine/catalog/QuickTimeStart.h"
#include "graphengine/graph/Mp4TagWriter.h"
#include "mediafilters/QtMovieTags.h"

namespace mediafilters {
namespace {

using namespace std::chrono_literals;

// Adds a half and cuts off the fraction, which is rounding to nearest for values that are not
// negative: 1000 / 24 = 41.67 becomes 42.17 and gives 42.
int32_t Round(double value) { return static_cast<int32_t>(value + 0.5); }

// Copies bytes instead of assigning through a cast pointer, so the asker's storage needs no
// particular alignment. T decides how many bytes are written and must match the size the property
// is read back with; that is why callers name it explicitly.
template <class T>
void Put(void* value, T answer) {
  std::memcpy(value, &answer, sizeof(T));
}

}  // namespace

void FillSoundDescription(Handle description, int16_t channels, int16_t bits, int32_t sampleRate) {
  if (!description) return;
  auto* d = reinterpret_cast<SoundDescription*>(*description);
  std::memset(d, 0, sizeof(*d));
  d->descSize = 36;
  d->dataFormat = QtFourCC("sowt");
  d->numChannels = channels;
  d->sampleSize = bits;
  // A 16.16 fixed-point number with the whole hertz in the upper half: 44100 (0xAC44) becomes
  // 0xAC440000. The cast comes before the shift because that value does not fit a signed 32-bit
  // integer.
  d->sampleRate = uint32_t(sampleRate) << 16;
}

void FillImageDescription(Handle description, int16_t width, int16_t height, int32_t lineSize, EColorFormat color) {
  if (!description) return;
  auto* d = reinterpret_cast<ImageDescription*>(*description);
  std::memset(d, 0, sizeof(*d));
  d->idSize = 86;
  d->cType = QtFourCC("BGRA");
  d->spatialQuality = 512;
  d->width = width;
  d->height = height;
  d->hRes = d->vRes = 0x00480000;
  // Bytes of one whole frame, row padding included: 480 rows of 2560 bytes make 1228800.
  d->dataSize = height * lineSize;
  d->frameCount = 1;
  d->depth = int16_t(UColorSpace::GetPixelSize(color) * 8);
  // In QuickTime, -1 means that no colour table goes with the image.
  d->clutID = -1;
}

// The type given to Put is the width of each answer. A property that is not listed gets paramErr,
// with value left untouched.
OSErr AnswerSoundProperty(OSType property, void* value, int16_t channels, int16_t bits, int32_t sampleRate,
                          OSType codec) {
  switch (property) {
    case QtFourCC("cdec"):
      Put<int32_t>(value, 0);
      return noErr;
    case QtFourCC("cvbr"):
    case QtFourCC("ucfg"):
      Put<uint8_t>(value, 0);
      return noErr;
    case QtFourCC("drat"):
    case QtFourCC("sptl"):
    case QtFourCC("tprl"):
      return noErr;
    case QtFourCC("sscc"):
      Put<int16_t>(value, channels);
      return noErr;
    case QtFourCC("ssss"):
      Put<int16_t>(value, bits);
      return noErr;
    case QtFourCC("ssct"):
      Put<OSType>(value, codec);
      return noErr;
    case QtFourCC("ssir"):
    case QtFourCC("ssrt"):
      Put<uint32_t>(value, uint32_t(sampleRate) << 16);
      return noErr;
    default:
      return paramErr;
  }
}

// Lets go of an earlier sample first, so a reused buffer never loses a reference. The added
// reference keeps data valid, since it points into the sample's own memory. The limit on held
// samples is counted by the queue, not here.
void CQtSampleBuffer::Hold(IMediaSample* sample, const uint8_t* data, size_t size) {
  Drop();
  sample->AddRef();
  held = sample;
  heldData = data;
  heldSize = size;
}

// Clears the fields before Release, so the buffer no longer points at the sample while outside
// code runs. A second call does nothing, which lets the destructor call it whether or not the
// queue already has.
void CQtSampleBuffer::Drop() {
  if (!held) return;
  IMediaSample* sample = held;
  held = nullptr;
  heldData = nullptr;
  heldSize = 0;
  sample->Release();
}

// CQtSampleQueue

void CQtSampleQueue::OpenQueue() {
  // What was learned about the sending threads belongs to one run: with no sender known and no
  // joined mark, the peer's waiting logic starts afresh. The queue is made active last.
  mJoined = false;
  mSender = std::thread::id();
  mActive = true;
}

// The flag changes under the lock so that a thread which has just tested it is already waiting
// when the wake-ups come. Both sides are woken: senders give up, while the exporter still gets
// what is queued before it sees the end.
void CQtSampleQueue::CloseQueue() {
  {
    std::lock_guard lock(mLock);
    mActive = false;
  }
  mFill.notify_all();
  mSpace.notify_all();
}

// Call with mLock held, as both threads use the free list. The raw pointer belongs to the caller.
// A reused buffer keeps the capacity of its byte vector, which spares an allocation for samples of
// similar size.
CQtSampleBuffer* CQtSampleQueue::NewBuffer() {
  if (mFree.empty()) return new CQtSampleBuffer;
  CQtSampleBuffer* buffer = mFree.back().release();
  mFree.pop_back();
  return buffer;
}

void CQtSampleQueue::CopyData(CQtSampleBuffer& buffer, const BYTE* data, long length) {
  buffer.bytes.assign(data, data + length);
}

// Works in three steps: wait for room under the lock, fill the buffer without it so the exporter
// can go on taking, then append under the lock. Bytes are counted only in the last step, so the
// byte limit relies on one thread at a time sending to a queue.
bool CQtSampleQueue::Queue(const BYTE* data, long length, double start, double stop, IMediaSample* sample,
                           int mayHold) {
  if (!IsActive() || !data || length <= 0) return false;
  std::unique_ptr<CQtSampleBuffer> buffer;
  bool full = false;
  const std::thread::id sender = std::this_thread::get_id();
  // Recorded before any waiting, so the peer can tell which thread feeds this track even while
  // that thread is held up here.
  mSender = sender;
  {
    std::unique_lock lock(mLock);
    // Past the soft limit a sender waits for room unless the exporter waits
    // for the other track's data and that data cannot come while this
    // sender waits; the queue never holds more than kMaxQueuedBytes, and a
    // sender waits at most kReceiveWaitMs.
    const auto fits = [&] { return mQueuedBytes + size_t(length) <= kMaxQueuedBytes; };
    // With 10 samples queued another still passes, making 11; the next one waits. It passes anyway
    // if the peer is starving and is fed by this same thread, has had no sender yet, or was found
    // to be joined to this one.
    const auto goOn = [&] {
      return !mActive ||
             (fits() && (mFilled.size() <= size_t(kSoftLimit) || (PeerStarving() && !PeerSentApart(sender))));
    };
    // One deadline for the whole call, so that repeated short waits in the loop cannot add up to
    // more than 40 seconds.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReceiveWaitMs);
    while (!goOn() && std::chrono::steady_clock::now() < giveUp) {
      // Waits only 250 ms at a time here. If in that time the peer neither got data nor stopped
      // starving, mJoined is set; PeerSentApart then answers false and the loop ends by letting
      // this sample through.
      if (fits() && PeerStarving()) {
        // The other track's thread brings its data while this one waits,
        // unless it is held up behind this one.
        if (!mSpace.wait_for(lock, kJoinedWait, [&] { return goOn() || !PeerStarving(); })) mJoined = true;
      } else {
        // Also wakes when the peer begins to starve, so that the loop can change over to the short
        // wait above.
        mSpace.wait_until(lock, giveUp, [&] { return goOn() || (fits() && PeerStarving()); });
      }
    }
    // The soft limit only delays: after the deadline a sample that fits the byte limit is still
    // queued. Only a closed queue or a lack of bytes refuses it.
    if (!mActive || !fits()) return false;
    buffer.reset(NewBuffer());
  }
  // A sample kept by reference: one of the sender's buffers stays out until
  // the exporter is done with it, so only as many as the sender can spare.
  if (sample && mHeld.fetch_add(1) < mayHold) {
    buffer->Hold(sample, data, size_t(length));
  } else {
    // The count was raised before it was compared, so a refused hold gives it back: with mayHold 2
    // and two samples held, it goes to 3 and returns to 2. Without a sample the count was never
    // raised.
    if (sample) --mHeld;
    CopyData(*buffer, data, length);
  }
  buffer->start = start;
  buffer->duration = stop - start;
  {
    std::lock_guard lock(mLock);
    // The queue may have been closed while the bytes were copied. Only the count is put right
    // here; the buffer's destructor releases the sample itself.
    if (!mActive) {
      if (buffer->held) --mHeld;
      return false;
    }
    mQueuedBytes += buffer->Size();
    mFilled.push_back(std::move(buffer));
    full = mFilled.size() > size_t(kSoftLimit);
    // A copy of the size that the other track's gatherer can read without taking this lock. Every
    // change to mFilled has to update it.
    mWaiting = mFilled.size();
  }
  mFill.notify_one();
  // A gathering of the other track's first samples ends once this one is
  // full: under the other queue's lock, so that the gatherer either sees it
  // or is already waiting for the wake-up.
  if (full && mPeer) {
    { std::lock_guard peer(mPeer->mLock); }
    mPeer->mFill.notify_all();
  }
  return true;
}

// False means that waiting may be pointless, because the other track's data may depend on this
// sender going on. Once mJoined is set, the answer stays false until the queue is opened again.
bool CQtSampleQueue::PeerSentApart(std::thread::id sender) const {
  if (!mPeer || mJoined) return false;
  const std::thread::id other = mPeer->mSender;
  return other != std::thread::id() && other != sender;
}

// Each data request begins with this call: asking again means the previous answer has been used,
// and its pointer is no longer valid afterwards. The sample is released outside the lock, so the
// sender's allocator does not run while the queue is locked.
void CQtSampleQueue::ReturnHandedOut() {
  std::unique_ptr<CQtSampleBuffer> done;
  {
    std::lock_guard lock(mLock);
    done = std::move(mHandedOut);
  }
  if (!done) return;
  if (done->held) {
    done->Drop();
    --mHeld;
  }
  std::lock_guard lock(mLock);
  mFree.push_back(std::move(done));
}

// Wakes the peer's sender only on a real change. Call it without holding mLock: it takes the
// peer's lock, and no thread here holds both queues' locks at once.
void CQtSampleQueue::SetStarving(bool starving) {
  if (mStarving.exchange(starving) == starving || !mPeer) return;
  // Under the peer's lock, so that its sender either sees the change or is
  // already waiting for the wake-up.
  { std::lock_guard lock(mPeer->mLock); }
  mPeer->mSpace.notify_all();
}

// Not a starving: the other track's sender is not let past its soft limit
// for it, and the gathering ends when that sender waits for room.
void CQtSampleQueue::WaitForFilled(int count, std::chrono::milliseconds wait) {
  std::unique_lock lock(mLock);
  // The outcome is ignored on purpose: after a time-out the export simply starts with whatever has
  // been gathered.
  mFill.wait_for(lock, wait, [&] {
    return !mActive || mFilled.size() >= size_t(count) || (mPeer && mPeer->mWaiting > size_t(kSoftLimit));
  });
}

// Only the export thread may call this, and ReturnHandedOut must come first, because the
// handed-out slot has room for one buffer.
OSErr CQtSampleQueue::Take(int waitMs, CQtSampleBuffer** buffer) {
  std::unique_lock lock(mLock);
  if (mFilled.empty() && mActive) {
    lock.unlock();
    SetStarving(true);
    lock.lock();
    const bool came = mFill.wait_for(lock, std::chrono::milliseconds(waitMs),
                                     [&] { return !mFilled.empty() || !mActive; });
    lock.unlock();
    SetStarving(false);
    lock.lock();
    // Tests the queue again, since a sample may have arrived while the lock was released around
    // SetStarving. A stalled track is made inactive, so its later samples are refused at once.
    if (!came && mFilled.empty() && mActive) {
      mActive = false;
      return kTrackStalled;
    }
  }
  // Reached with an empty queue only after it was closed: the normal end of the track.
  if (mFilled.empty()) return eofErr;
  mHandedOut = std::move(mFilled.front());
  mFilled.pop_front();
  mWaiting = mFilled.size();
  // The handed-out buffer no longer counts against the byte limit; PutBackHandedOut adds its size
  // again.
  mQueuedBytes -= mHandedOut->Size();
  // Waking at 5 left lets a held sender add about six samples before it waits again. Above 48 MiB
  // queued, each take wakes it, because large samples may be held up by bytes and never by number.
  const bool room = mFilled.size() <= size_t(kResumeLevel) || mQueuedBytes > kMaxQueuedBytes / 2;
  lock.unlock();
  if (room) mSpace.notify_all();
  *buffer = mHandedOut.get();
  return noErr;
}

// Undoes Take: the buffer returns to the front, so the next Take yields the same sample and the
// order is kept. A sample held by reference stays held and counted.
void CQtSampleQueue::PutBackHandedOut() {
  std::lock_guard lock(mLock);
  if (!mHandedOut) return;
  mQueuedBytes += mHandedOut->Size();
  mFilled.push_front(std::move(mHandedOut));
  mWaiting = mFilled.size();
}

// CQtTrackDataSource

CQtTrackDataSource::CQtTrackDataSource(OSType trackType, OSType compressionSubtype)
    : mTrackType(trackType), mCompressionSubtype(compressionSubtype) {}

CQtTrackDataSource::~CQtTrackDataSource() { CloseSource(); }

bool CQtTrackDataSource::OpenSource(MovieExportComponent exporter, bool useComponentSettings) {
  mExporter = exporter;
  mUseComponentSettings = useComponentSettings;
  OpenQueue();
  if (!mCompressor) mCompressor = OpenDefaultComponent(QtFourCC("scdi"), mCompressionSubtype);
  return true;
}

void CQtTrackDataSource::CloseSource() {
  CloseQueue();
  if (mCompressor) CloseComponent(mCompressor);
  mCompressor = nullptr;
  DisposeHandle(mDescription);
  mDescription = nullptr;
}

// Allocates a zeroed handle of the size the track type needs and keeps it for later calls. It must
// have succeeded before the exporter is given the track.
bool CQtTrackDataSource::AllocateDescription() {
  if (!mDescription) mDescription = NewHandleClear(DescriptionSize());
  return mDescription != nullptr;
}

// refCon has to be the CQtTrackDataSource pointer that RunExport registered; a void pointer made
// from a derived type would not be sure to cast back correctly.
OSErr CQtTrackDataSource::DataProc(void* refCon, MovieExportGetDataParams* params) {
  return static_cast<CQtTrackDataSource*>(refCon)->GetData(params);
}

OSErr CQtTrackDataSource::PropertyProc(void* refCon, int32_t, OSType property, void* value) {
  return static_cast<CQtTrackDataSource*>(refCon)->GetProperty(property, value);
}

// Track exports

CQuickTimeTrackExport2::CQuickTimeTrackExport2(CQuickTimeExporter2* engine, OSType trackType, OSType compressionSubtype)
    : CQtTrackDataSource(trackType, compressionSubtype), mEngine(engine) {}

bool CQuickTimeTrackExport2::Open() { return OpenSource(mEngine->Exporter(), true); }

// Closes the queue only. The exporter may still be reading the description and the last buffer on
// its own thread, so these live until the track is destroyed, after that thread has been joined.
void CQuickTimeTrackExport2::Close() { CloseQueue(); }

// The end time moves on only for samples that were accepted.
bool CQuickTimeTrackExport2::Receive(const BYTE* data, long length, double start, double stop, IMediaSample* sample,
                                     int mayHold) {
  if (!Queue(data, length, start, stop, sample, mayHold)) return false;
  mLastEnd = stop;
  return true;
}

CQuickTimeAudioExport2::CQuickTimeAudioExport2(CQuickTimeExporter2* engine)
    : CQuickTimeTrackExport2(engine, QtFourCC("soun"), QtFourCC("soun")) {}

void CQuickTimeAudioExport2::SetFormat(int32_t sampleRate, int16_t channels, int16_t bits) {
  mSampleRate = sampleRate > 0 ? sampleRate : 44100;
  mChannels = channels > 0 ? channels : 2;
  mBits = bits > 0 ? bits : 16;
  // One time unit is one sample frame. GetData relies on this when it answers in frame numbers and
  // gives each sample a duration of 1.
  mTimeScale = mSampleRate;
}

void CQuickTimeAudioExport2::FillDescription() { FillSoundDescription(mDescription, mChannels, mBits, mSampleRate); }

OSErr CQuickTimeAudioExport2::GetData(MovieExportGetDataParams* params) {
  ReturnHandedOut();
  CQtSampleBuffer* buffer = nullptr;
  const OSErr taken = Take(mDataWaitMs, &buffer);
  if (taken != noErr) return taken;
  const int bytesPerFrame = mChannels * mBits / 8;
  // Seconds to the nearest frame number: 0.5 s at 44100 Hz is frame 22050.
  const auto startSample = static_cast<int64_t>(buffer->start * mSampleRate + 0.5);
  TimeValue actual = TimeValue(startSample);
  if (params->requestedTime < startSample) {
    // The sample starts later than asked: silence first, at most a second
    // per answer (the exporter asks again from where the silence ended).
    PutBackHandedOut();
    // Asked for frame 44100 when the sample starts at 110250, 66150 frames are missing: the first
    // answer brings 44100 of silence, the next 22050, and the third the sample that was put back.
    const int64_t missing = std::min<int64_t>(startSample - params->requestedTime, mSampleRate);
    std::unique_ptr<CQtSampleBuffer> silence;
    {
      std::lock_guard lock(mLock);
      silence.reset(NewBuffer());
    }
    // Zero bytes are silence in signed PCM. A second of 16-bit stereo at 44100 Hz takes 44100 * 4
    // = 176400 bytes.
    silence->bytes.assign(size_t(missing) * bytesPerFrame, 0);
    silence->start = double(params->requestedTime) / mSampleRate;
    silence->duration = double(missing) / mSampleRate;
    {
      std::lock_guard lock(mLock);
      // The slot has to own the silence, as the exporter reads it after this call returns. The
      // next request moves it to the free list like any other buffer.
      mHandedOut = std::move(silence);
      buffer = mHandedOut.get();
    }
    actual = params->requestedTime;
  }
  FillDescription();
  params->actualTime = actual;
  // Points straight into the queue's buffer, without a copy; it holds until the next data request.
  params->dataPtr = reinterpret_cast<Ptr>(const_cast<uint8_t*>(buffer->Data()));
  params->dataSize = int32_t(buffer->Size());
  params->desc = mDescription;
  params->descType = QtFourCC("soun");
  params->descSeed = 1;
  params->durationPerSample = 1;
  params->sampleFlags = 0;
  // The frame size can come out as 0, as for one channel of 4 bits (4 / 8), hence the test before
  // dividing.
  params->actualSampleCount = bytesPerFrame ? params->dataSize / bytesPerFrame : 0;
  return noErr;
}

// Tracks opened through Open use component settings, so they answer only the bit rate and, for two
// codecs, the variable-rate question. The full list of answers serves a track opened without those
// settings.
OSErr CQuickTimeAudioExport2::GetProperty(OSType property, void* value) {
  if (property == QtFourCC("brat") && mBitRate > 0) {  // the bitrate the compressed sound keeps to
    Put<uint32_t>(value, uint32_t(mBitRate));
    return noErr;
  }
  if (mUseComponentSettings) {
    if (property == QtFourCC("cvbr") && (mCodecType == QtFourCC("mp4a") || mCodecType == QtFourCC("Qclp"))) {
      Put<uint8_t>(value, 1);
      return noErr;
    }
    return paramErr;  // no standard compression component to ask
  }
  return AnswerSoundProperty(property, value, mChannels, mBits, mSampleRate, mCodecType);
}

CQuickTimeVideoExport2::CQuickTimeVideoExport2(CQuickTimeExporter2* engine)
    : CQuickTimeTrackExport2(engine, QtFourCC("vide"), QtFourCC("imag")) {}

void CQuickTimeVideoExport2::SetFormat(int16_t width, int16_t height, bool topDown, double frameRate, double aspect,
                                       EColorFormat color) {
  // The cached line size depends on width and colour format alone, so a new height or direction
  // keeps it.
  if (width != mWidth || color != mColor) mLineSize = 0;
  mWidth = width;
  mHeight = height;
  mTopDown = topDown;
  mFrameRate = frameRate;
  mAspect = aspect;
  mColor = color;
}

int32_t CQuickTimeVideoExport2::LineSize() {
  if (mLineSize == 0) mLineSize = UColorSpace::GetLineSize(mColor, uint16_t(mWidth));
  return mLineSize;
}

void CQuickTimeVideoExport2::FillDescription() {
  FillImageDescription(mDescription, mWidth, mHeight, LineSize(), mColor);
}

// Turns a bottom-up frame over while copying, so the exporter gets the top row first. Frames
// already top-down, of unknown line size, or shorter than the full image are copied as they are,
// since turning a short one would read past its end.
void CQuickTimeVideoExport2::CopyData(CQtSampleBuffer& buffer, const BYTE* data, long length) {
  const int32_t line = LineSize();
  if (mTopDown || line <= 0 || int64_t(line) * mHeight > length) {
    buffer.bytes.assign(data, data + length);
    return;
  }
  buffer.bytes.resize(size_t(length));
  // Of 480 rows, row 0 comes from source row 479 and row 479 from source row 0.
  for (int y = 0; y < mHeight; ++y)
    std::memcpy(&buffer.bytes[size_t(y) * line], data + size_t(mHeight - 1 - y) * line, size_t(line));
}

OSErr CQuickTimeVideoExport2::GetData(MovieExportGetDataParams* params) {
  ReturnHandedOut();
  CQtSampleBuffer* buffer = nullptr;
  const OSErr taken = Take(mDataWaitMs, &buffer);
  if (taken != noErr) return taken;
  // Times are in units of the track's scale: at 90000 a second, a frame starting at 1 s with a
  // duration of 0.04 s gives 90000 and 3600.
  params->actualTime = Round(buffer->start * mTimeScale);
  params->durationPerSample = Round(buffer->duration * mTimeScale);
  params->dataPtr = reinterpret_cast<Ptr>(const_cast<uint8_t*>(buffer->Data()));
  params->dataSize = int32_t(buffer->Size());
  params->desc = mDescription;
  params->descType = QtFourCC("vide");
  params->descSeed = 1;
  params->actualSampleCount = 1;
  params->sampleFlags = 0;
  return noErr;
}

OSErr CQuickTimeVideoExport2::GetProperty(OSType property, void* value) {
  // The standard compression component answers first (when there is one);
  // this runtime has none, so the track answers itself.
  const OSErr component = mCompressor ? paramErr : noErr;
  switch (property) {
    case QtFourCC("drat"): {
      DataRateParams rate{};
      // Bits to bytes per second: 8000000 becomes 1000000.
      rate.dataRate = mBitRate / 8;
      const bool device = mSubtype == QtFourCC("M4V ") || mSubtype == QtFourCC("M4VH") || mSubtype == QtFourCC("M4VP");
      if (device && StQuickTime::sVersion >= 0x07200000) rate.dataRate = 0x10000000;
      // Milliseconds per frame, 40 at 25 frames a second; an unknown rate gives 0 instead of a
      // division by zero.
      rate.frameDuration = mFrameRate > 0 ? Round(1000.0 / mFrameRate) : 0;
      rate.minSpatialQuality = rate.minTemporalQuality = mQuality;
      Put(value, rate);
      return noErr;
    }
    case QtFourCC("hegt"):
      Put<Fixed>(value, Long2Fix(mHeight));
      return noErr;
    case QtFourCC("wdth"):
      Put<Fixed>(value, Long2Fix(mWidth));
      return noErr;
    case QtFourCC("tmsc"):
      Put<Fixed>(value, Long2Fix(mTimeScale));
      return noErr;
    case QtFourCC("sptl"): {
      SCSpatialSettings spatial{};
      spatial.spatialQuality = mQuality;
      Put(value, spatial);
      return noErr;
    }
    case QtFourCC("tprl"): {
      SCTemporalSettings temporal{};
      temporal.temporalQuality = mQuality;
      temporal.frameRate = UQuickTimeUtils::DoubleToFixed(mFrameRate);
      Put(value, temporal);
      return noErr;
    }
    default:
      return component == noErr ? noErr : paramErr;
  }
}

// CQuickTimeExporter2

CQuickTimeExporter2::CQuickTimeExporter2() = default;

CQuickTimeExporter2::~CQuickTimeExporter2() {
  Stop();
  // Destroying a std::thread that is still joinable ends the program, so this catches a thread
  // that Stop had no reason to join.
  if (mThread.joinable()) mThread.join();
}

// Ends the track, not the export: frames already queued are still written before the exporter sees
// the end of data.
bool CQuickTimeExporter2::EndVideo() {
  mVideoEnded = true;
  if (mVideo) mVideo->CloseQueue();
  return true;
}

bool CQuickTimeExporter2::EndAudio() {
  mAudioEnded = true;
  if (mAudio) mAudio->CloseQueue();
  return true;
}

bool CQuickTimeExporter2::CanAcceptVideo(int, int, bool, double, EColorFormat color, double) {
  return color == kColorRgb32;
}

bool CQuickTimeExporter2::CanAcceptAudio(DWORD, WORD, WORD) { return true; }

void CQuickTimeExporter2::SetVideoFormat(int width, int height, bool topDown, double frameRate, EColorFormat color,
                                         double aspect) {
  mWidth = int16_t(width);
  mHeight = int16_t(height);
  mTopDown = topDown;
  mFrameRate = frameRate;
  mColor = color;
  mAspect = aspect;
  // Formats are stored first and passed on if a track exists. One set before Start reaches the
  // track when CreateTracks applies the settings again.
  ApplyVideoSettings();
}

void CQuickTimeExporter2::SetAudioFormat(DWORD sampleRate, WORD channels, WORD bits) {
  mSampleRate = int32_t(sampleRate);
  mChannels = int16_t(channels);
  mBits = int16_t(bits);
  ApplyAudioSettings();
}

bool CQuickTimeExporter2::WriteVideo(const BYTE* data, LONG length, double start, double stop) {
  return mVideo && mVideo->Receive(data, length, start, stop);
}

bool CQuickTimeExporter2::WriteVideoSample(IMediaSample* sample, int mayHold, const BYTE* data, LONG length,
                                           double start, double stop) {
  // A bottom-up frame is turned over into a copy; a top-down one can be kept.
  if (!mTopDown) sample = nullptr;
  return mVideo && mVideo->Receive(data, length, start, stop, sample, mayHold);
}

bool CQuickTimeExporter2::WriteAudio(const BYTE* data, LONG length, double start, double stop) {
  return mAudio && mAudio->Receive(data, length, start, stop);
}

void CQuickTimeExporter2::ApplyVideoSettings() {
  if (!mVideo) return;
  mVideo->SetFormat(mWidth, mHeight, mTopDown, mFrameRate, mAspect, mColor);
  mVideo->SetBitRate(mVideoBitRate);
  mVideo->SetQuality(UQuickTimeUtils::OmbrelleToQuickTimeQuality(mQuality));
}

void CQuickTimeExporter2::ApplyAudioSettings() {
  if (!mAudio) return;
  mAudio->SetFormat(mSampleRate, mChannels, mBits);
  mAudio->SetBitRate(mAudioBitRate);
}

int CQuickTimeExporter2::SetTags(const CLookupList& tags) {
  for (int i = 0; i < tags.GetLookupCount(); ++i)
    if (CTextPair* pair = tags.GetLookup(i)) mTags.AddLookup(pair->GetName(), pair->GetValue());
  return tags.GetLookupCount();
}

// Does nothing when the engine is already open. On failure Stop is called after the lock's scope
// has ended, because it takes the same non-recursive mutex.
bool CQuickTimeExporter2::Start() {
  {
    std::lock_guard lock(mEngineLock);
    if (IsOpen()) return true;
    if (Open() && CreateTracks() && StartThread()) return true;
  }
  Stop();
  return false;
}

// The output is not deleted here: the exporter replaces it only with a
// complete file.
bool CQuickTimeExporter2::Open() {
  mVideoEnded = mAudioEnded = mCancelled = mFinished = false;
  mResult = noErr;
  if (!UQuickTimeUtils::MakeFSSpec(mPath, &mSpec)) return false;
  // The flag stands in both the flags and the mask, so only components that can export from
  // procedures match.
  ComponentDescription looking{QtFourCC("spit"), mSubtype, mSubtype == QtFourCC("AIFF") ? QtFourCC("soun") : 0,
                               canMovieExportFromProcedures, canMovieExportFromProcedures};
  mExporter = OpenComponent(FindNextComponent(nullptr, &looking));
  if (!mExporter) return false;
  ApplySettings();
  return true;
}

bool CQuickTimeExporter2::CreateTracks() {
  bool ok = true;
  if (mHasVideo && mVideoAvailable) {
    ok = CreateVideoTrack();
    if (ok) {
      ApplyVideoSettings();
      mVideo->SetExporterSubtype(mSubtype);
      ok = mVideo->Open();
    }
  }
  if (ok && mHasAudio && mAudioAvailable) {
    ok = CreateAudioTrack();
    if (ok) {
      ApplyAudioSettings();
      ok = mAudio->Open();
    }
  }
  // Linked before the export thread starts, because mPeer is a plain pointer that this thread
  // reads without a lock.
  if (mVideo && mAudio) {
    mVideo->SetPeer(mAudio.get());
    mAudio->SetPeer(mVideo.get());
  }
  return ok && (mVideo || mAudio);
}

bool CQuickTimeExporter2::CreateVideoTrack() {
  mVideo = std::make_unique<CQuickTimeVideoExport2>(this);
  return true;
}

bool CQuickTimeExporter2::CreateAudioTrack() {
  mAudio = std::make_unique<CQuickTimeAudioExport2>(this);
  return true;
}

bool CQuickTimeExporter2::StartThread() {
  // Assigning to a std::thread that is still joinable ends the program, so a previous one is
  // joined first.
  if (mThread.joinable()) mThread.join();
  // Set before the thread exists; set afterwards, it could overwrite the false that a quick export
  // leaves at its end. If the thread cannot be created it is taken back, or Close would wait its
  // full time for nothing.
  mThreadRunning = true;
  try {
    mThread = std::thread([this] { RunExport(); });
  } catch (...) {
    mThreadRunning = false;
    return false;
  }
  return true;
}

void CQuickTimeExporter2::RunExport() {
  // Each track first gathers a few samples (at most kFirstSamplesWait each),
  // woken by every sample that comes.
  if (mWaitForData)
    for (CQtSampleQueue* queue :
         {static_cast<CQtSampleQueue*>(mVideo.get()), static_cast<CQtSampleQueue*>(mAudio.get())})
      if (queue) queue->WaitForFilled(kFirstSamples, kFirstSamplesWait);
  OSErr result = noErr;
  for (CQtTrackDataSource* track :
       {static_cast<CQtTrackDataSource*>(mAudio.get()), static_cast<CQtTrackDataSource*>(mVideo.get())}) {
    // A track without a description is left out, and the export goes on with the other one.
    if (!track || !track->AllocateDescription()) continue;
    track->FillDescription();
    int32_t id = 0;
    MovieExportAddDataSource(mExporter, track->TrackType(), track->Scale(), &id, CQtTrackDataSource::PropertyProc,
                             CQtTrackDataSource::DataProc, track);
  }
  AliasHandle alias = nullptr;
  result = NewAliasMinimal(&mSpec, &alias);
  if (result == noErr) result = OSErr(MovieExportFromProceduresToDataRef(mExporter, alias, QtFourCC("alis")));
  DisposeHandle(alias);
  // Stored before the broadcast, so a listener can already read the result. A cancelled export is
  // not announced.
  mResult = result;
  if (!mCancelled) {
    mFinished = result == noErr;
    // The thread still counts as running here: Stop called from within the broadcast would wait
    // for the very thread it is on.
    mBroadcaster.Broadcast(kQtExportFinishedMessage, nullptr, nullptr);
  }
  {
    // Changed under the lock so that Close cannot test the flag and then miss the wake-up.
    std::lock_guard lock(mDoneLock);
    mThreadRunning = false;
  }
  mDone.notify_all();
}

// An export that has already finished keeps that state when it is stopped.
void CQuickTimeExporter2::MarkCancelled() {
  if (!mFinished) mCancelled = true;
}

void CQuickTimeExporter2::CloseTracks() {
  if (mVideo) mVideo->Close();
  if (mAudio) mAudio->Close();
}

// The order matters: the thread uses the component until it ends, so it is joined before the
// component is closed, and tags go into the file only when the exporter no longer has it open.
void CQuickTimeExporter2::Close() {
  {
    std::unique_lock lock(mDoneLock);
    mDone.wait_for(lock, std::chrono::milliseconds(kStopWaitMs), [&] { return !mThreadRunning.load(); });
  }
  // The queues are closed: the exporter gets end of data at once and ends.
  if (mThread.joinable()) mThread.join();
  CloseComponent(mExporter);
  mExporter = nullptr;
  if (mResult != noErr) return;  // no file was written: no tags
  const bool mpeg4 = mSubtype == QtFourCC("mpg4") || mSubtype == QtFourCC("3gpp") || mSubtype == QtFourCC("M4V ") ||
                     mSubtype == QtFourCC("M4VH") || mSubtype == QtFourCC("M4VP");
  if (mpeg4) {
    CMp4TagWriter().WriteTags(mTags, mPath.c_str());
  } else if (mSubtype == QtFourCC("MooV") && mTags.GetLookupCount() > 0) {
    int16_t ref = 0;
    // If the file cannot be opened again, the finished movie stays as it is, without tags.
    if (OpenMovieFile(&mSpec, &ref, fsRdWrPerm) != noErr) return;
    Movie movie = nullptr;
    if (NewMovieFromFile(&movie, ref, nullptr, nullptr, newMovieActive, nullptr) == noErr) {
      CQtMovieTagWriter().WriteTags(mTags, movie);
      UpdateMovieResource(movie, ref, 0, nullptr);
      DisposeMovie(movie);
    }
    CloseMovieFile(ref);
  }
}

// Call only when the export thread has ended: the exporter holds pointers to the tracks, and each
// track points to the other.
void CQuickTimeExporter2::DeleteTracks() {
  mVideo.reset();
  mAudio.reset();
}

void CQuickTimeExporter2::Stop() {
  std::lock_guard lock(mEngineLock);
  // No exporter means no export thread either, so there is nothing to wait for. This covers a
  // failed Open and a repeated Stop.
  if (!mExporter) {
    DeleteTracks();
    return;
  }
  MarkCancelled();
  CloseTracks();
  Close();
  DeleteTracks();
}

// CQuickTimeSettingsExporter2

void CQuickTimeSettingsExporter2::ApplySettings() {
  // With nothing stored, the exporter keeps the settings it opened with.
  if (mSettings.empty()) return;
  Handle copy = NewHandle(int32_t(mSettings.size()));
  if (!copy) return;
  std::memcpy(*copy, mSettings.data(), mSettings.size());
  MovieExportSetSettingsFromAtomContainer(mExporter, copy);
  DisposeHandle(copy);
}

bool CQuickTimeSettingsExporter2::ShowSettingsDialog() {
  bool chosen = false;
  if (Start()) {
    // Starts as cancelled, so a dialog that never writes its answer does not count as a choice.
    Boolean cancelled = 1;
    if (MovieExportDoUserDialog(mExporter, nullptr, nullptr, 0, 0, &cancelled) == noErr && !cancelled) {
      QTAtomContainer settings = nullptr;
      if (MovieExportGetSettingsAsAtomContainer(mExporter, &settings) == noErr && settings) {
        // The bytes are copied out before the container is disposed of. They are kept unread, and
        // ApplySettings hands them to the exporter at the next Open.
        mSettings.assign(*settings, *settings + GetHandleSize(settings));
        QTDisposeAtomContainer(settings);
      }
      chosen = true;
    }
    Stop();
  }
  return chosen;
}

}  // namespace mediafilters

/*
 * Passes sound and pictures from the threads that call Receive to a QuickTime export component,
 * which pulls them through callbacks on a worker thread. Opening the engine finds the component
 * and lets its listed tracks register their procedures; starting it marks the tracks active and
 * runs the blocking export call. The component's requests arrive at static procedures that find
 * their track through refCon. Receive and GetData share the buffers under mLock: mFill announces
 * data or a state change, mEmpty announces room or a state change. Stopping deactivates the
 * tracks, which releases waiters, and then joins the worker.
 */
#include "mediafilters/QtBufferedExporter.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "corekit/video/ColorSpace.h"
#include "mediafilters/QtMovieExporter.h"

namespace mediafilters {
namespace {

using namespace std::chrono_literals;

// Copies bytes because the target is an untyped pointer. It writes sizeof(T) bytes, so T must be
// exactly the type the property calls for, which is why callers spell out Fixed.
template <class T>
void Put(void* value, T answer) {
  std::memcpy(value, &answer, sizeof(T));
}

}  // namespace

// CQuickTimeTrackExport

CQuickTimeTrackExport::~CQuickTimeTrackExport() { Close(); }

void CQuickTimeTrackExport::Close() {
  // The same procedures and refCon that were registered are handed back here, so the component has
  // to be still open when a track closes.
  if (mDataAdded && mEngine && mEngine->Exporter())
    MovieExportDisposeGetDataAndPropertiesProcs(mEngine->Exporter(), PropertyProc, DataProc, this);
  mDataAdded = false;
  DisposeHandle(mDescription);
  mDescription = nullptr;
  SetActive(false);
}

void CQuickTimeTrackExport::SetActive(bool active) {
  {
    // The flags are atomic, yet they change under the lock: otherwise a waiter could test its
    // condition, miss the notification and sleep out its whole time limit.
    std::lock_guard lock(mLock);
    mActive = active;
    mEnded = false;
  }
  mFill.notify_all();
  mEmpty.notify_all();
}

void CQuickTimeTrackExport::SetEnded() {
  {
    std::lock_guard lock(mLock);
    // Ending refuses further samples but leaves the buffered ones for GetData to deliver. An
    // inactive track stays unmarked.
    if (mActive) mEnded = true;
  }
  mFill.notify_all();
  mEmpty.notify_all();
}

bool CQuickTimeTrackExport::AddSource(OSType type, TimeScale scale) {
  if (!mEngine || !mEngine->Exporter()) return false;
  // Passing this as refCon is what lets the static procedures reach the object, so the track must
  // not move or die while registered.
  mDataAdded =
      MovieExportAddDataSource(mEngine->Exporter(), type, scale, &mTrackId, PropertyProc, DataProc, this) == noErr;
  return mDataAdded;
}

// Must be called without mLock held: the walk includes the calling track, whose WaitForData takes
// that same non-recursive mutex. Each wait is bounded, so a silent track delays the export but
// cannot hang it.
void CQuickTimeTrackExport::KeepInStep() {
  if (!mEngine || !mEngine->KeepInStep()) return;
  for (CQuickTimeTrackExport* track : mEngine->Tracks()) track->WaitForData();
}

OSErr CQuickTimeTrackExport::DataProc(void* refCon, MovieExportGetDataParams* params) {
  return static_cast<CQuickTimeTrackExport*>(refCon)->GetData(params);
}

OSErr CQuickTimeTrackExport::PropertyProc(void* refCon, int32_t, OSType property, void* value) {
  return static_cast<CQuickTimeTrackExport*>(refCon)->GetProperty(property, value);
}

// CQuickTimeAudioExport

CQuickTimeAudioExport::CQuickTimeAudioExport(int16_t channels, int16_t bits, int32_t sampleRate, BYTE flag,
                                             OSType codec)
    : CQuickTimeTrackExport(codec),
      mChannels(std::max<int16_t>(1, channels)),
      mBits(bits == 8 ? 8 : 16),
      mSampleRate(sampleRate > 0 ? sampleRate : 22050),
      mFlag(flag) {}

void CQuickTimeAudioExport::FillDescription() { FillSoundDescription(mDescription, mChannels, mBits, mSampleRate); }

bool CQuickTimeAudioExport::Open() {
  if (!mDescription) mDescription = NewHandleClear(36);
  if (!mDescription) return false;
  FillDescription();
  // A track that is already registered is not added again, so a repeated Open only refreshes the
  // description.
  return mDataAdded || AddSource(QtFourCC("soun"), mSampleRate);
}

// At most 108 s of sound wait; past that the streaming thread waits for room
// (bounded) and the sample is refused rather than queued beyond the bound.
bool CQuickTimeAudioExport::Receive(const BYTE* data, long length, double, double) {
  if (!data || length <= 0) return false;
  // For 16-bit stereo at 44100 Hz this is 108 * 176400 = 19051200 bytes.
  const size_t limit = size_t(108) * mChannels * mBits * mSampleRate / 8;
  std::unique_lock lock(mLock);
  const bool room = mEmpty.wait_for(lock, std::chrono::milliseconds(kReceiveWaitMs),
                                    [&] { return !mActive || mEnded || mReceived.size() + size_t(length) <= limit; });
  // The wait also succeeds when the track goes inactive or ends, so both flags are tested again
  // before anything is queued.
  if (!room || !mActive || mEnded) return false;
  mReceived.insert(mReceived.end(), data, data + length);
  lock.unlock();
  mFill.notify_all();
  return true;
}

// Takes mLock itself and reports nothing about why it returned; callers look at the buffer again
// under the lock.
void CQuickTimeAudioExport::WaitFor(size_t wanted, int budgetMs) {
  std::unique_lock lock(mLock);
  mFill.wait_for(lock, std::chrono::milliseconds(budgetMs),
                 [&] { return mReceived.size() >= wanted || !mActive || mEnded; });
}

void CQuickTimeAudioExport::WaitForData() { WaitFor(4, 500); }

OSErr CQuickTimeAudioExport::GetData(MovieExportGetDataParams* params) {
  const size_t frameBytes = size_t(mChannels) * mBits / 8;
  int32_t count = params->requestedSampleCount;
  // A missing or implausibly large request, above eight seconds, becomes half a second: 22050
  // frames at 44100 Hz.
  if (count <= 0 || count > 8 * mSampleRate) count = mSampleRate / 2;
  WaitFor(size_t(count) * frameBytes, kDataWaitMs);
  {
    std::lock_guard lock(mLock);
    // Only whole frames leave the buffer. With 4-byte frames and 10 bytes waiting, 8 are taken and
    // 2 stay for the next request.
    const size_t take = std::min(size_t(count) * frameBytes, mReceived.size()) / frameBytes * frameBytes;
    if (take == 0 || !mActive) {
      // Going inactive makes later Receive calls fail at once, and lets Stop count this track as
      // finished.
      mActive = false;
      mEnded = false;
      return eofErr;
    }
    // The exporter reads through a pointer after this method returns, so the bytes move to a
    // buffer that Receive never touches. They stay valid until the next request overwrites them.
    mEncoding.assign(mReceived.begin(), mReceived.begin() + long(take));
    mReceived.erase(mReceived.begin(), mReceived.begin() + long(take));
  }
  mEmpty.notify_all();
  FillDescription();
  params->actualTime = params->requestedTime;
  params->dataPtr = reinterpret_cast<Ptr>(mEncoding.data());
  params->dataSize = int32_t(mEncoding.size());
  params->desc = mDescription;
  params->descType = QtFourCC("soun");
  params->descSeed = 1;
  // The track's time scale is the sample rate, so one frame lasts one tick and 22050 frames at
  // 44100 Hz last half a second.
  params->durationPerSample = 1;
  params->sampleFlags = 0;
  params->actualSampleCount = int32_t(mEncoding.size() / frameBytes);
  KeepInStep();
  return noErr;
}

OSErr CQuickTimeAudioExport::GetProperty(OSType property, void* value) {
  return AnswerSoundProperty(property, value, mChannels, mBits, mSampleRate, mCodecType);
}

// CQuickTimeVideoExport

CQuickTimeVideoExport::CQuickTimeVideoExport(EColorFormat color, int16_t width, int16_t height, bool topDown,
                                             double frameRate, CodecQ quality, int32_t bitRate, OSType codec)
    : CQuickTimeTrackExport(codec),
      mColor(color),
      mWidth(width),
      mHeight(height),
      mTopDown(topDown),
      mFrameRate(frameRate),
      mQuality(quality),
      mBitRate(bitRate),
      mLineSize(UColorSpace::GetLineSize(color, uint16_t(width))) {}

void CQuickTimeVideoExport::FillDescription() {
  FillImageDescription(mDescription, mWidth, mHeight, mLineSize, mColor);
}

bool CQuickTimeVideoExport::Open() {
  if (!mDescription) mDescription = NewHandleClear(86);
  if (!mDescription) return false;
  FillDescription();
  // Ticks per second for the picture times; at 25 frames per second a picture lasts 3600 ticks.
  mScale = 90000;
  return mDataAdded || AddSource(QtFourCC("vide"), mScale);
}

void CQuickTimeVideoExport::Close() {
  {
    std::lock_guard lock(mLock);
    // Dropping the waiting picture keeps it from being delivered after a later reopening.
    mPending = -1;
  }
  CQuickTimeTrackExport::Close();
}

bool CQuickTimeVideoExport::Receive(const BYTE* data, long length, double start, double duration) {
  if (!data || length <= 0) return false;
  std::unique_lock lock(mLock);
  const bool room = mEmpty.wait_for(lock, std::chrono::milliseconds(kReceiveWaitMs),
                                    [&] { return !mActive || mEnded || mPending < 0; });
  if (!room || !mActive || mEnded) return false;
  // Picks the buffer the exporter is not reading: 1 while it holds 0, otherwise 0. This lets a new
  // picture be written while the last one is still being encoded.
  mPending = mHanded == 0 ? 1 : 0;
  std::vector<BYTE>& frame = mFrames[mPending];
  if (mTopDown || mLineSize <= 0 || long(mLineSize) * mHeight > length) {
    frame.assign(data, data + length);
  } else {
    frame.resize(size_t(length));
    for (int y = 0; y < mHeight; ++y)
      std::memcpy(&frame[size_t(y) * mLineSize], data + size_t(mHeight - 1 - y) * mLineSize, size_t(mLineSize));
  }
  mPendingStart = start;
  mPendingDuration = duration;
  lock.unlock();
  mFill.notify_all();
  return true;
}

void CQuickTimeVideoExport::WaitForData() {
  std::unique_lock lock(mLock);
  mFill.wait_for(lock, 2000ms, [&] { return mPending >= 0 || !mActive || mEnded; });
}

OSErr CQuickTimeVideoExport::GetData(MovieExportGetDataParams* params) {
  double start, duration;
  {
    std::unique_lock lock(mLock);
    mFill.wait_for(lock, std::chrono::milliseconds(kDataWaitMs), [&] { return mPending >= 0 || !mActive || mEnded; });
    // Only the absence of a picture ends the data; one that was already waiting is still delivered
    // after the track has ended.
    if (mPending < 0) {
      mActive = false;
      mEnded = false;
      return eofErr;
    }
    mHanded = mPending;
    mPending = -1;
    start = mPendingStart;
    duration = mPendingDuration;
  }
  mEmpty.notify_all();
  FillDescription();
  // Adding 0.5 rounds to the nearest tick: a start of 0.04 s and a duration of 0.04 s end at tick
  // 7200.
  const auto end = TimeValue((start + duration) * mScale + 0.5);
  // Each picture begins where the last one ended, so a gap in the input stretches the next
  // picture. With a previous end of 3600, a picture from 0.08 s to 0.12 s gets 7200 ticks.
  params->actualTime = mPreviousEnd;
  params->durationPerSample = std::max<TimeValue>(1, end - mPreviousEnd);
  // Repeated or backward times still advance by one tick, matching the minimum duration above.
  mPreviousEnd = std::max(end, mPreviousEnd + 1);
  params->dataPtr = reinterpret_cast<Ptr>(mFrames[mHanded].data());
  params->dataSize = int32_t(mFrames[mHanded].size());
  params->desc = mDescription;
  params->descType = QtFourCC("vide");
  params->descSeed = 1;
  params->actualSampleCount = 1;
  params->sampleFlags = 0;
  KeepInStep();
  return noErr;
}

OSErr CQuickTimeVideoExport::GetProperty(OSType property, void* value) {
  switch (property) {
    case QtFourCC("drat"): {
      DataRateParams rate{};
      rate.dataRate = mBitRate / 8;
      // Milliseconds per picture, rounded: 40 at 25 frames per second, and 0 when the rate is
      // unknown.
      rate.frameDuration = mFrameRate > 0 ? int32_t(1000 / mFrameRate + 0.5) : 0;
      rate.minSpatialQuality = rate.minTemporalQuality = mQuality;
      Put(value, rate);
      return noErr;
    }
    case QtFourCC("dura"):
    case QtFourCC("ucfg"):
      return noErr;
    case QtFourCC("hegt"):
      // Fixed is 16.16, so a height of 480 is answered as 0x01E00000.
      Put<Fixed>(value, Long2Fix(mHeight));
      return noErr;
    case QtFourCC("wdth"):
      Put<Fixed>(value, Long2Fix(mWidth));
      return noErr;
    case QtFourCC("tmsc"):
      Put<Fixed>(value, Long2Fix(mScale));
      return noErr;
    case QtFourCC("sptl"): {
      SCSpatialSettings spatial{mCodecType, nullptr, 0, mQuality};
      Put(value, spatial);
      return noErr;
    }
    case QtFourCC("tprl"): {
      SCTemporalSettings temporal{mQuality, UQuickTimeUtils::DoubleToFixed(mFrameRate),
                                  UQuickTimeUtils::GetKeyFrame(mFrameRate)};
      Put(value, temporal);
      return noErr;
    }
    default:
      return paramErr;
  }
}

// CQuickTimeExporter

CQuickTimeExporter::~CQuickTimeExporter() {
  // The worker calls into the tracks, so it is joined before they are deleted; the tracks in turn
  // need the component open to give back their procedures.
  Stop();
  for (CQuickTimeTrackExport* track : mTracks) delete track;
  mTracks.clear();
  if (mExporter) CloseComponent(mExporter);
}

bool CQuickTimeExporter::Open() {
  if (mExporter) return true;
  bool ok = UQuickTimeUtils::MakeFSSpec(mPath, &mSpec);
  if (ok) {
    // Zero in the third field matches any component; AIFF narrows it to sound. The flag is given
    // as both value and mask, so only components that can export from procedures are found.
    ComponentDescription looking{QtFourCC("spit"), mSubtype, mSubtype == QtFourCC("AIFF") ? QtFourCC("soun") : 0,
                                 canMovieExportFromProcedures, canMovieExportFromProcedures};
    mExporter = OpenComponent(FindNextComponent(nullptr, &looking));
    ok = mExporter != nullptr;
  }
  // Every listed track must open (not only the last one).
  for (CQuickTimeTrackExport* track : mTracks) {
    if (!ok) break;
    // AddSource fails without an engine, so the link is set before the track opens.
    track->SetEngine(this);
    ok = track->Open();
  }
  if (!ok) {
    Stop();
    // A failed open destroys the tracks, so pointers that callers kept from AddTrack are dead
    // afterwards.
    for (CQuickTimeTrackExport* track : mTracks) delete track;
    mTracks.clear();
  }
  return ok;
}

void CQuickTimeExporter::Start() {
  std::lock_guard lock(mLock);
  if (mRunning || !mExporter) return;
  // A finished thread stays joinable, and assigning over a joinable std::thread terminates the
  // program.
  if (mThread.joinable()) mThread.join();
  for (CQuickTimeTrackExport* track : mTracks) {
    track->SetSubtype(mSubtype);
    // Tracks become active before the worker exists; otherwise its first data request could find
    // an inactive track and report the end.
    track->SetActive(true);
  }
  {
    std::lock_guard done(mDoneLock);
    mRunning = true;
  }
  mResult = noErr;
  mThread = std::thread([this] {
    AliasHandle alias = nullptr;
    OSErr result = NewAliasMinimal(&mSpec, &alias);
    // Blocks until the export is over; the data and property requests arrive during this call.
    if (result == noErr) result = OSErr(MovieExportFromProceduresToDataRef(mExporter, alias, QtFourCC("alis")));
    DisposeHandle(alias);
    // Stored before mRunning is cleared, so whoever sees the export finished reads its final
    // result.
    mResult = result;
    std::lock_guard done(mDoneLock);
    mRunning = false;
    mDone.notify_all();
  });
}

// A stop after every track's end lets the exporter take what is buffered
// first; otherwise the data requests end at once and the exporter finishes
// with what it has. Then the thread is joined.
void CQuickTimeExporter::Stop() {
  // all_of is true for an empty list, hence the separate test that there are tracks.
  const bool ended = !mTracks.empty() && std::all_of(mTracks.begin(), mTracks.end(), [](CQuickTimeTrackExport* t) {
    return !t->IsActive() || t->IsEnded();
  });
  if (ended) {
    std::unique_lock done(mDoneLock);
    mDone.wait_for(done, std::chrono::milliseconds(kStopWaitMs), [&] { return !mRunning.load(); });
  }
  // Wakes requests and Receive calls still waiting, without which the join could last until their
  // time limits.
  for (CQuickTimeTrackExport* track : mTracks) track->SetActive(false);
  if (mThread.joinable()) mThread.join();
}

void CQuickTimeExporter::AddTrack(CQuickTimeTrackExport* track) { mTracks.push_back(track); }

// Takes the track off the list without deleting it, so the caller owns it again.
void CQuickTimeExporter::RemoveTrack(CQuickTimeTrackExport* track) { std::erase(mTracks, track); }

void CQuickTimeExporter::ShowSettingsDialog() {
  if (!Open()) return;
  Boolean cancelled = 1;
  MovieExportDoUserDialog(mExporter, nullptr, nullptr, 0, 0, &cancelled);
}

}  // namespace mediafilters

/*
 * Exports incoming samples to a QuickTime file through a movie export component that pulls its
 * data. Receive copies each sample into a buffer and queues it on its track; the component,
 * running on the export thread, calls back into GetData, which takes the buffers out in order and
 * describes them. Open finds the component and registers the tracks' callbacks, Start launches the
 * thread, End lets a track finish, and Close stops everything, waits for the thread and deletes
 * the tracks. Each track guards its buffer lists with mLock and two conditions: mFilledOne wakes
 * the export side, mTakenOne the receiving side.
 */
#include "graphengine/control/QuickTimeDirectExport.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "corekit/video/ColorSpace.h"
#include "graphengine/catalog/QuickTimeStart.h"

namespace {

int32_t Round(double value) { return int32_t(std::lround(value)); }

// Copies exactly sizeof(T) bytes to an untyped address, whatever its alignment. T therefore has to
// be the type the property calls for, which is why callers name it where deduction would pick
// another.
template <typename T>
void Put(void* to, const T& value) {
  std::memcpy(to, &value, sizeof value);
}

}  // namespace

// --- CQtSampleHandle, CThirdPartyEncoder ---

void CQtSampleHandle::Clear() {
  CHandle::Clear();
  mStart = mDuration = 0;
}

void CThirdPartyEncoder::SetFilePath(const char* path) {
  const std::string text = path ? path : "";
  // mPathRefused tells a path that is too long from no path at all. Both leave mFilePath empty,
  // but Open fails on the first, while without a path it can succeed and Start then declines.
  mPathRefused = text.size() >= kPathLimit;
  mFilePath = mPathRefused ? std::string() : text;
}

bool CThirdPartyEncoder::GetFilePath(char* buffer, size_t size) const {
  // The terminating zero needs room too: a path of 10 bytes takes a buffer of at least 11. On
  // false the buffer is left untouched.
  if (!buffer || size <= mFilePath.size()) return false;
  std::memcpy(buffer, mFilePath.c_str(), mFilePath.size() + 1);
  return true;
}

// --- the export thread ---

void CQuickTimeDirectExportThread::ExecuteSelf(LONG) {
  CQuickTimeDirectExporter* exporter = mExporter;
  if (!exporter) return;
  // In safe mode the export begins once the tracks have their first buffers, or when that wait
  // runs out.
  if (mSafeMode) exporter->WaitForReceiving();
  AliasHandle alias = nullptr;
  OSErr result = NewAliasMinimal(&exporter->GetFileSpec(), &alias);
  // The export call keeps this thread until the export is over and calls GetDataProc and
  // GetPropertyProc meanwhile. If the alias cannot be made, its error becomes the result.
  if (result == noErr)
    result = OSErr(MovieExportFromProceduresToDataRef(exporter->GetMovieExporter(), alias, QtFourCC("alis")));
  DisposeHandle(alias);
  // The result is stored before EndExport, so whoever that call wakes finds it in place. After
  // EndExport the exporter may be closed and must not be used here.
  exporter->SetExportResult(result);
  exporter->EndExport();
}

// --- tracks ---

CQuickTimeDirectTrackExport::~CQuickTimeDirectTrackExport() {
  ResetBuffers();
  // The buffer last handed to the exporter is in neither list, so ResetBuffers does not reach it.
  if (mCurrent) delete mCurrent;
  mCurrent = nullptr;
}

void CQuickTimeDirectTrackExport::SetMovieExporter(CQuickTimeDirectExporter* exporter, OSType fileType) {
  mExporter = exporter;
  mFileType = fileType;
}

// Copies the export component's settings into this track's own compressor, which later answers
// GetProperty. Does nothing while either of them is absent.
void CQuickTimeDirectTrackExport::SetSettings() {
  if (!mExporter || !mExporter->GetMovieExporter() || !mCompressor) return;
  QTAtomContainer settings = nullptr;
  if (MovieExportGetSettingsAsAtomContainer(mExporter->GetMovieExporter(), &settings) == noErr && settings)
    SCSetSettingsFromAtomContainer(mCompressor, settings);
  QTDisposeAtomContainer(settings);
}

bool CQuickTimeDirectTrackExport::Open() { return true; }

void CQuickTimeDirectTrackExport::Close() {
  // The callbacks are given back through the component, so it must still be open here. Clearing
  // both pointers afterwards lets Close run again, as it does when CloseTracks closes a track and
  // its destructor follows.
  if ((mGetProperty || mGetData) && mExporter && mExporter->GetMovieExporter())
    MovieExportDisposeGetDataAndPropertiesProcs(mExporter->GetMovieExporter(), mGetProperty, mGetData, this);
  mGetProperty = nullptr;
  mGetData = nullptr;
  ResetBuffers();
}

void CQuickTimeDirectTrackExport::Start() {
  mStarted = true;
  mEnded = false;
}

// Wakes the waiting export side but keeps the queue: buffers already filled are still handed out
// before GetEncodeBuffer reports the end. A track that is not started is left alone.
void CQuickTimeDirectTrackExport::Stop() {
  std::lock_guard lock(mLock);
  if (!mStarted) return;
  mStarted = false;
  mEnded = false;
  mFilledOne.notify_all();
}

void CQuickTimeDirectTrackExport::End() {
  std::lock_guard lock(mLock);
  if (!mStarted) return;
  // Unlike Stop, this leaves mStarted set: the track counts as running until the export side has
  // emptied the queue and GetData clears both flags.
  mEnded = true;
  mFilledOne.notify_all();
}

int CQuickTimeDirectTrackExport::FilledCount() {
  std::lock_guard lock(mLock);
  return mFilled.GetItemCount();
}

void CQuickTimeDirectTrackExport::WaitForReceiving() {
  std::unique_lock lock(mLock);
  // The outcome of the wait is ignored on purpose: after the timeout the export goes ahead with
  // what there is.
  mFilledOne.wait_for(lock, std::chrono::milliseconds(kFirstBuffersWaitMs),
                      [&] { return !mStarted || mEnded || mFilled.GetItemCount() >= kFirstBuffers; });
}

// Waits for room while more than kMaxFilled buffers are queued (at most
// kReceiveWaitMs); null when the queue stayed full.
CQtSampleHandle* CQuickTimeDirectTrackExport::GetReceiveBuffer() {
  std::unique_lock lock(mLock);
  // A queue of exactly kMaxFilled still lets a caller through, so with one receiving thread it can
  // grow to kMaxFilled + 1. The buffer returned is in no list and belongs to the caller until
  // SettleReceiveBuffer queues it.
  if (!mTakenOne.wait_for(lock, std::chrono::milliseconds(mReceiveWaitMs),
                          [&] { return mFilled.GetItemCount() <= kMaxFilled; }))
    return nullptr;
  const int free = mFree.GetItemCount();
  if (free > 0) {
    auto* buffer = static_cast<CQtSampleHandle*>(mFree.GetAt(free - 1));
    mFree.RemoveAt(free - 1);
    return buffer;
  }
  return new (std::nothrow) CQtSampleHandle;
}

// The copy is made between two short locks, so a large frame does not hold up the export thread.
// False means that the sample was empty or that no buffer could be had; it is then not queued.
bool CQuickTimeDirectTrackExport::Receive(const BYTE* data, LONG size, double start, double duration) {
  if (!data || size <= 0) return false;
  CQtSampleHandle* buffer = GetReceiveBuffer();
  if (!buffer) return false;
  CopyData(buffer, data, size, start, duration);
  SettleReceiveBuffer(buffer);
  return true;
}

void CQuickTimeDirectTrackExport::CopyData(CQtSampleHandle* buffer, const BYTE* data, LONG size, double start,
                                           double duration) {
  if (!buffer || !data) return;
  // Clear also zeroes the start and duration, so both are set after it.
  buffer->Clear();
  buffer->Append(data, ULONG(size));
  buffer->SetStart(start);
  buffer->SetDuration(duration);
}

void CQuickTimeDirectTrackExport::SettleReceiveBuffer(CQtSampleHandle* buffer) {
  std::lock_guard lock(mLock);
  mFilled.Add(buffer);
  mFilledOne.notify_all();
}

bool CQuickTimeDirectTrackExport::GetEncodeBuffer(uint16_t timeoutMs) {
  std::unique_lock lock(mLock);
  // The exporter reads straight from mCurrent's memory after GetData returns. The buffer may
  // therefore be reused no sooner than the next request, which is the moment it moves to the free
  // list.
  if (mCurrent) {
    mFree.Add(mCurrent);
    mCurrent = nullptr;
  }
  mFilledOne.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                      [&] { return mFilled.GetItemCount() > 0 || !mStarted || mEnded; });
  // The queue decides, not the outcome of the wait: after Stop or End the remaining buffers still
  // go out. An empty queue means the end of the track, and so does a timeout.
  if (mFilled.GetItemCount() == 0) return false;
  mCurrent = static_cast<CQtSampleHandle*>(mFilled.GetAt(0));
  // Taking from the front keeps the order in which the samples were received.
  mFilled.RemoveAt(0);
  mTakenOne.notify_all();
  return true;
}

// Returns the current buffer to the head of the queue, so that the next request gets it again, and
// makes a spare one current for the caller to fill. The spare has to be mCurrent because its
// memory must last until the next request. Null when no memory is left; the buffer put back stays
// queued.
CQtSampleHandle* CQuickTimeDirectTrackExport::PutBackCurrent() {
  std::lock_guard lock(mLock);
  if (mCurrent) mFilled.Add(mCurrent, 0);
  const int free = mFree.GetItemCount();
  if (free > 0) {
    mCurrent = static_cast<CQtSampleHandle*>(mFree.GetAt(0));
    mFree.RemoveAt(0);
  } else {
    mCurrent = new (std::nothrow) CQtSampleHandle;
  }
  return mCurrent;
}

void CQuickTimeDirectTrackExport::ResetBuffers() {
  std::lock_guard lock(mLock);
  for (CPointerList* list : {&mFilled, &mFree}) {
    for (int i = 0; i < list->GetItemCount(); ++i) delete static_cast<CQtSampleHandle*>(list->GetAt(i));
    list->RemoveAll();
  }
  // The queue is empty now, so a receiver waiting for room can go on.
  mTakenOne.notify_all();
}

bool CQuickTimeDirectTrackExport::AddDataSource(OSType mediaType, TimeScale scale) {
  // Both pointers are kept because Close has to give back the same ones. The track passes itself
  // as the reference, so its address must stay valid until then.
  mGetProperty = GetPropertyProc;
  mGetData = GetDataProc;
  MovieExportComponent exporter = mExporter ? mExporter->GetMovieExporter() : nullptr;
  return exporter &&
         MovieExportAddDataSource(exporter, mediaType, scale, &mTrackId, mGetProperty, mGetData, this) == noErr;
}

OSErr CQuickTimeDirectTrackExport::GetDataProc(void* refCon, MovieExportGetDataParams* params) {
  // refCon is the track that AddDataSource registered; the virtual call leads to the audio or
  // video version.
  return static_cast<CQuickTimeDirectTrackExport*>(refCon)->GetData(params);
}

OSErr CQuickTimeDirectTrackExport::GetPropertyProc(void* refCon, int32_t, OSType property, void* value) {
  return static_cast<CQuickTimeDirectTrackExport*>(refCon)->GetProperty(property, value);
}

// --- audio ---

CQuickTimeDirectAudioExport::CQuickTimeDirectAudioExport() {
  mCompressor = OpenDefaultComponent(QtFourCC("scdi"), QtFourCC("soun"));
}

CQuickTimeDirectAudioExport::~CQuickTimeDirectAudioExport() {
  // Close has to run at this level: the base destructor frees buffers, but neither the description
  // nor the registered callbacks.
  CQuickTimeDirectAudioExport::Close();
  if (mCompressor) CloseComponent(mCompressor);
}

OSType CQuickTimeDirectAudioExport::GetCompressionType() {
  OSType type = 0;
  if (!mCompressor || SCGetInfo(mCompressor, QtFourCC("ssct"), &type) != noErr) return 0;
  return type;
}

void CQuickTimeDirectAudioExport::SyncDescription() {
  if (!mDescription) return;
  SoundDescription d{};
  d.descSize = sizeof d;
  // 'twos' stands for signed samples with the high byte first.
  d.dataFormat = QtFourCC("twos");
  d.numChannels = int16_t(mChannels);
  d.sampleSize = int16_t(mBits);
  // An unsigned 16.16 number: rates of 65536 and more do not fit (Open refuses them).
  d.sampleRate = mSampleRate << 16;
  // The struct must not outgrow the 36 bytes Open allocates. GetData fills the description again
  // for each buffer, so it follows later changes of the fields.
  std::memcpy(*mDescription, &d, sizeof d);
}

bool CQuickTimeDirectAudioExport::Open() {
  if (!CQuickTimeDirectTrackExport::Open()) return false;
  if (mSampleRate == 0 || mSampleRate > 0xFFFF || mChannels == 0 || mBits == 0) return false;
  if (!mDescription) mDescription = NewHandleClear(36);
  if (!mDescription) return false;
  SyncDescription();
  // With the sample rate as time scale, one time unit is one sample frame, which GetData relies on
  // when it gives times and a duration of 1 per sample.
  return AddDataSource(QtFourCC("soun"), TimeScale(mSampleRate));
}

void CQuickTimeDirectAudioExport::Close() {
  // The callbacks go first, since GetData hands out mDescription.
  CQuickTimeDirectTrackExport::Close();
  DisposeHandle(mDescription);
  mDescription = nullptr;
}

OSErr CQuickTimeDirectAudioExport::GetData(MovieExportGetDataParams* params) {
  if (!GetEncodeBuffer(kEncodeWaitMs)) {
    // Once both flags are clear, a later End or Stop on this track has nothing to do.
    mStarted = mEnded = false;
    return eofErr;
  }
  SyncDescription();
  CQtSampleHandle* buffer = mCurrent;
  // A start of 0.5 seconds at 48000 Hz becomes frame 24000. If the exporter asks for frame 23000,
  // it gets 1000 frames of silence stamped 23000, and its following request finds the real buffer
  // at the head of the queue.
  const int64_t first = std::llround(buffer->GetStart() * mSampleRate);
  TimeValue actual = TimeValue(first);
  if (first > params->requestedTime) {
    // A gap: silence up to the buffer's start, the buffer on the next request.
    buffer = PutBackCurrent();
    if (!buffer) return memFullErr;
    const ULONG bytes = GetEncodeSize(uint32_t(first - params->requestedTime));
    buffer->Clear();
    buffer->Allocate(bytes, false);
    std::memset(buffer->GetBuffer(), 0, bytes);
    buffer->SetSize(bytes);
    actual = params->requestedTime;
  }
  params->actualTime = actual;
  params->dataPtr = reinterpret_cast<Ptr>(buffer->GetBuffer());
  params->dataSize = int32_t(buffer->GetSize());
  params->desc = mDescription;
  params->descType = QtFourCC("soun");
  params->descSeed = 1;
  // A frame is counted in bits: 16 bits in 2 channels make 32, so 4096 bytes hold 4096 * 8 / 32 =
  // 1024 frames. The 64-bit product keeps large buffers from overflowing.
  const uint32_t frame = uint32_t(mBits) * mChannels;
  params->actualSampleCount = frame ? int32_t(uint64_t(params->dataSize) * 8 / frame) : 0;
  params->durationPerSample = 1;
  params->sampleFlags = 0;
  return noErr;
}

OSErr CQuickTimeDirectAudioExport::GetProperty(OSType property, void* value) {
  const OSType type = GetCompressionType();
  // For these two compression types the answer is a single byte set to 1, without asking the
  // compressor. Other requests let the compressor write into value itself.
  if (property == QtFourCC("cvbr") && (type == QtFourCC("mp4a") || type == QtFourCC("Qclp"))) {
    Put<uint8_t>(value, 1);
    return noErr;
  }
  return mCompressor ? OSErr(SCGetInfo(mCompressor, property, value)) : paramErr;
}

// --- video ---

CQuickTimeDirectVideoExport::CQuickTimeDirectVideoExport() {
  mCompressor = OpenDefaultComponent(QtFourCC("scdi"), QtFourCC("imag"));
}

CQuickTimeDirectVideoExport::~CQuickTimeDirectVideoExport() {
  CQuickTimeDirectVideoExport::Close();
  if (mCompressor) CloseComponent(mCompressor);
}

int16_t CQuickTimeDirectVideoExport::LineSize() const { return UColorSpace::GetLineSize(mColor, mWidth); }

void CQuickTimeDirectVideoExport::SyncDescription() {
  if (!mDescription) return;
  ImageDescription d{};
  d.idSize = sizeof d;
  d.cType = 0x42475241;  // 'BGRA'
  d.spatialQuality = 512;
  d.width = int16_t(mWidth);
  d.height = int16_t(mHeight);
  // Resolutions are 16.16 fixed-point numbers, so this is 72.
  d.hRes = d.vRes = 0x480000;
  d.dataSize = int32_t(mHeight) * LineSize();
  d.frameCount = 1;
  d.depth = int16_t(UColorSpace::GetPixelSize(mColor) * 8);
  d.clutID = -1;
  std::memcpy(*mDescription, &d, sizeof d);
}

bool CQuickTimeDirectVideoExport::Open() {
  if (!CQuickTimeDirectTrackExport::Open()) return false;
  if (!mDescription) mDescription = NewHandleClear(86);
  if (!mDescription) return false;
  SyncDescription();
  // The scale has to be known before the source is registered with it.
  CalculateTimeScale();
  AddDataSource(QtFourCC("vide"), mTimeScale);
  return true;  // whether or not the exporter took the source
}

void CQuickTimeDirectVideoExport::Close() {
  CQuickTimeDirectTrackExport::Close();
  DisposeHandle(mDescription);
  mDescription = nullptr;
}

// Bottom-up frames are turned over (height rows of the line size); a frame
// shorter than that is kept as it came.
void CQuickTimeDirectVideoExport::CopyData(CQtSampleHandle* buffer, const BYTE* data, LONG size, double start,
                                           double duration) {
  if (!buffer || !data) return;
  buffer->SetStart(start);
  buffer->SetDuration(duration);
  const size_t line = size_t(std::max<int16_t>(0, LineSize()));
  if (mTopDown || line == 0 || line * mHeight > size_t(size)) {
    buffer->Clear();
    // Clear has just zeroed the times set above, so they are set again.
    buffer->SetStart(start);
    buffer->SetDuration(duration);
    buffer->Append(data, ULONG(size));
    return;
  }
  buffer->Allocate(ULONG(size), false);
  buffer->SetSize(ULONG(size));
  // With 3 rows of 4 bytes, row 0 is read from offset 8, row 1 from 4 and row 2 from 0.
  for (size_t y = 0; y < mHeight; ++y)
    std::memcpy(buffer->GetPtr(ULONG(y * line)), data + (mHeight - 1 - y) * line, line);
}

OSErr CQuickTimeDirectVideoExport::GetData(MovieExportGetDataParams* params) {
  if (!GetEncodeBuffer(kEncodeWaitMs)) {
    mStarted = mEnded = false;
    return eofErr;
  }
  SyncDescription();
  params->actualTime = Round(mCurrent->GetStart() * 90000);
  params->dataPtr = reinterpret_cast<Ptr>(mCurrent->GetBuffer());
  params->dataSize = int32_t(mCurrent->GetSize());
  params->desc = mDescription;
  params->descType = QtFourCC("vide");
  params->descSeed = 1;
  // One request carries one frame. Its data is not copied: the pointer leads into mCurrent, which
  // stays as it is until the next request.
  params->actualSampleCount = 1;
  params->durationPerSample = Round(mCurrent->GetDuration() * 90000);
  params->sampleFlags = 0;
  return noErr;
}

OSErr CQuickTimeDirectVideoExport::GetProperty(OSType property, void* value) {
  // The compressor is asked first because the structures below start from its answer and replace
  // some fields. When it has none, value is not read and they start from zeros; they are still
  // written, though the result is then paramErr.
  const OSErr component = mCompressor ? OSErr(SCGetInfo(mCompressor, property, value)) : paramErr;
  const OSErr result = component == noErr ? noErr : paramErr;
  switch (property) {
    case QtFourCC("wdth"):
      Put<Fixed>(value, Long2Fix(mWidth));
      return noErr;
    case QtFourCC("hegt"):
      Put<Fixed>(value, Long2Fix(mHeight));
      return noErr;
    case QtFourCC("tmsc"):
      Put<Fixed>(value, Long2Fix(mTimeScale));
      return noErr;
    case QtFourCC("drat"): {
      DataRateParams rate{};
      if (component == noErr) std::memcpy(&rate, value, sizeof rate);
      // The rate is in bytes per second and the frame duration in milliseconds: 8000000 bits give
      // 1000000, and 25 frames per second give 40.
      rate.dataRate = int32_t(mBitrate / 8);
      // No frame rate yet: no frame duration.
      rate.frameDuration = mFrameRate > 0 ? Round(1000.0 / mFrameRate) : 0;
      rate.minSpatialQuality = rate.minTemporalQuality = mQuality;
      Put(value, rate);
      return result;
    }
    case QtFourCC("sptl"): {
      SCSpatialSettings spatial{};
      if (component == noErr) std::memcpy(&spatial, value, sizeof spatial);
      spatial.spatialQuality = mQuality;
      Put(value, spatial);
      return result;
    }
    case QtFourCC("tprl"): {
      SCTemporalSettings temporal{};
      if (component == noErr) std::memcpy(&temporal, value, sizeof temporal);
      temporal.temporalQuality = mQuality;
      // Frame rates travel as 16.16 fixed-point numbers: 25 becomes 0x190000.
      temporal.frameRate = UQuickTimeUtils::DoubleToFixed(mFrameRate);
      Put(value, temporal);
      return result;
    }
    default:
      return result;
  }
}

// --- the exporter ---

CQuickTimeDirectExporter::CQuickTimeDirectExporter() { mThread.SetExporter(this); }

CQuickTimeDirectExporter::~CQuickTimeDirectExporter() { Close(); }

// The exporter takes ownership: CloseTracks deletes the track, so it must come from new. Null is
// ignored.
void CQuickTimeDirectExporter::AddTrack(CQuickTimeDirectTrackExport* track) {
  if (!track) return;
  mTracks.Add(track);
  SetTrackSettings(track);
}

// Hands the track back to the caller; it is neither closed nor deleted.
void CQuickTimeDirectExporter::RemoveTrack(CQuickTimeDirectTrackExport* track) { mTracks.Remove(track); }

CQuickTimeDirectTrackExport* CQuickTimeDirectExporter::GetTrack(int index) const {
  return static_cast<CQuickTimeDirectTrackExport*>(mTracks.GetAt(index));
}

void CQuickTimeDirectExporter::SetTrackSettings(CQuickTimeDirectTrackExport* track) { track->SetMovieSettings(); }

bool CQuickTimeDirectExporter::Open() {
  if (mExporter) return true;
  mHasFileSpec = false;
  // The whole path or nothing (QuickTime takes 255 bytes); the file is not
  // deleted here: a complete export replaces it.
  if (mPathRefused || (!mFilePath.empty() && !UQuickTimeUtils::MakeFSSpec(mFilePath, &mFileSpec))) {
    // Close deletes the tracks as well, so after a failed Open the caller's track pointers are
    // dead and new tracks have to be added.
    Close();
    return false;
  }
  mHasFileSpec = !mFilePath.empty();
  // The same flag is given as value and mask, so the search accepts components that can export
  // from procedures. An audio-only export also asks for the 'soun' variant.
  ComponentDescription looking{QtFourCC("spit"), mFileType, IsAudioOnly() ? QtFourCC("soun") : 0,
                               canMovieExportFromProcedures, canMovieExportFromProcedures};
  mExporter = OpenComponent(FindNextComponent(nullptr, &looking));
  ReallySetSettings();
  if (OpenTracks() && mExporter) return true;
  Close();
  return false;
}

bool CQuickTimeDirectExporter::OpenTracks() {
  bool result = true;
  for (int i = 0; i < GetTrackCount(); ++i) {
    CQuickTimeDirectTrackExport* track = GetTrack(i);
    track->SetMovieExporter(this, mFileType);
    result = track->Open();
  }
  return result;
}

void CQuickTimeDirectExporter::Close() {
  // The order matters. Stop makes the callbacks run dry, and the thread has to be gone before the
  // buffers it reads are freed. The tracks are closed while the component is still open, because
  // they give their callbacks back through it.
  Stop();
  WaitForThreadEnd();
  CloseTracks();
  if (mExporter) CloseComponent(mExporter);
  mExporter = nullptr;
}

void CQuickTimeDirectExporter::CloseTracks() {
  for (int i = 0; i < GetTrackCount(); ++i) {
    CQuickTimeDirectTrackExport* track = GetTrack(i);
    track->Close();
    delete track;
  }
  mTracks.RemoveAll();
}

void CQuickTimeDirectExporter::SetSettings(const BYTE* bytes, ULONG length) {
  // The bytes are kept even without an open exporter; Open applies them. Null or no bytes empties
  // the store, and an exporter already open keeps the settings it has.
  mSettings.Clear();
  if (bytes && length) mSettings.Append(bytes, length);
  ReallySetSettings();
}

void CQuickTimeDirectExporter::ReallySetSettings() {
  if (!mExporter || mSettings.GetSize() == 0) return;
  Handle copy = NewHandle(int32_t(mSettings.GetSize()));
  if (!copy) return;
  std::memcpy(*copy, mSettings.GetBuffer(), mSettings.GetSize());
  MovieExportSetSettingsFromAtomContainer(mExporter, copy);
  DisposeHandle(copy);
  // The tracks read their settings from the exporter, so they follow once it has taken the new
  // ones.
  for (int i = 0; i < GetTrackCount(); ++i) GetTrack(i)->SetMovieSettings();
}

void CQuickTimeDirectExporter::ReallyGetSettings() {
  // Without an exporter the stored bytes stay, so GetSettings returns what SetSettings was given.
  if (!mExporter) return;
  mSettings.Clear();
  QTAtomContainer settings = nullptr;
  if (MovieExportGetSettingsAsAtomContainer(mExporter, &settings) == noErr && settings && GetHandleSize(settings) > 0)
    mSettings.Append(*settings, ULONG(GetHandleSize(settings)));
  QTDisposeAtomContainer(settings);
}

void CQuickTimeDirectExporter::GetSettings(CHandle& settings) {
  ReallyGetSettings();
  settings = mSettings;
}

// Asks the exporter afresh and leaves mSettings alone, so the length can differ from that of the
// stored bytes.
ULONG CQuickTimeDirectExporter::GetSettingsLength() {
  if (!mExporter) return 0;
  QTAtomContainer settings = nullptr;
  ULONG length = 0;
  if (MovieExportGetSettingsAsAtomContainer(mExporter, &settings) == noErr && settings)
    length = ULONG(GetHandleSize(settings));
  QTDisposeAtomContainer(settings);
  return length;
}

bool CQuickTimeDirectExporter::DoDialog() {
  if (!Open()) return false;
  // Starting from 1 counts the dialog as cancelled unless the component says otherwise. The
  // exporter stays open after a cancel.
  Boolean cancelled = 1;
  if (MovieExportDoUserDialog(mExporter, nullptr, nullptr, 0, 0, &cancelled) != noErr || cancelled) return false;
  for (int i = 0; i < GetTrackCount(); ++i) GetTrack(i)->SetMovieSettings();
  return true;
}

// Needs an open exporter with a file.
bool CQuickTimeDirectExporter::Start() {
  mStartLock.Lock();
  bool started = false;
  if (!mThread.IsRunning() && mExporter && mHasFileSpec) {
    // The tracks start before the thread: an empty track that is not started answers its first
    // request with the end of data.
    for (int i = 0; i < GetTrackCount(); ++i) GetTrack(i)->Start();
    mResult = noErr;
    mThread.SetSafeMode(mSafeMode);
    {
      std::lock_guard lock(mEndLock);
      // Set before Execute, since a short export can call EndExport before Execute returns.
      // Setting it afterwards would leave it true for good, and WaitForThreadEnd would never
      // return.
      mExporting = true;
    }
    started = mThread.Execute(0);
    if (!started) {
      for (int i = 0; i < GetTrackCount(); ++i) GetTrack(i)->Stop();
      // No thread will report the end in this case, so it is done here.
      EndExport();
    }
  }
  mStartLock.Unlock();
  return started;
}

void CQuickTimeDirectExporter::Stop() {
  for (int i = 0; i < GetTrackCount(); ++i) GetTrack(i)->Stop();
  // This wait is limited to kStopWaitMs, so Stop can return while the export is still running;
  // Close goes on to wait without a limit.
  WaitForStop();
}

void CQuickTimeDirectExporter::EndExport() {
  std::lock_guard lock(mEndLock);
  mExporting = false;
  mExportEnded.notify_all();
}

void CQuickTimeDirectExporter::WaitForStop() {
  std::unique_lock lock(mEndLock);
  mExportEnded.wait_for(lock, std::chrono::milliseconds(kStopWaitMs), [&] { return !mExporting; });
}

// The tracks are stopped: each request is answered at once, so the export
// ends; the tracks are not touched before it has. Past its end the thread
// only closes its handle.
void CQuickTimeDirectExporter::WaitForThreadEnd() {
  {
    std::unique_lock lock(mEndLock);
    mExportEnded.wait(lock, [&] { return !mExporting; });
  }
  while (mThread.IsRunning()) std::this_thread::yield();
}

void CQuickTimeDirectExporter::WaitForReceiving() {
  // The tracks are waited for one after another, so the limits add up: with two tracks the export
  // can start as late as twice kFirstBuffersWaitMs.
  for (int i = 0; i < GetTrackCount(); ++i) GetTrack(i)->WaitForReceiving();
}

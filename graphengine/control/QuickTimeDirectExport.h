// The QuickTime direct export: a movie exporter component driven from
// procedures. Each track (CQuickTimeDirectAudioExport, CQuickTimeDirectVideoExport)
// queues what a producer hands it (Receive) until the exporter, on the
// export thread, asks for it (GetData). The same objects serve the
// exporter's settings: open an exporter for a file type, give it a settings
// block, show its dialog and read the block back.
//
// Ownership: the exporter owns its tracks (Close deletes them) and its
// export thread. Threads: the caller's thread opens, sets, starts, stops and
// closes; a producer's thread calls Receive; QuickTime calls GetData and
// GetProperty on the export thread. A track's lists and current buffer
// change only under its lock.
//
// Bounds: a track queues at most kMaxFilled buffers; a producer past that
// waits for room at most kReceiveWaitMs, then the sample is refused
// (Receive false). The exporter waits at most 10 s for a buffer, then the
// track answers end of data. Stop waits at most 2 s for the export thread;
// Close waits for the thread to end (a stopped track answers at once)
// before any track is deleted. Each track wakes its consumer with an event
// of its own, and every wait ends on the event it waits for (a buffer
// queued or taken, a track stopped, the export's end), never on a poll.
//
// The target is replaced only by a complete export (the runtime writes a
// temporary file and renames it): an existing file is not deleted first, and
// a failed export leaves it as it was; GetExportResult tells how the last
// export ended.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

#include "corekit/persist/Handle.h"
#include "corekit/persist/PointerList.h"
#include "corekit/video/ColorFormat.h"
#include "platform/quicktime/QuickTime.h"
#include "winkit/OmCriticalSection.h"
#include "winkit/SimpleWorkerThread.h"

class CQuickTimeDirectExporter;

class CQtSampleHandle : public CHandle {
 public:
  void SetStart(double seconds) { mStart = seconds; }
  void SetDuration(double seconds) { mDuration = seconds; }
  double GetStart() const { return mStart; }
  double GetDuration() const { return mDuration; }
  double GetEnd() const { return mStart + mDuration; }
  void Clear() override;

 private:
  double mStart = 0;
  double mDuration = 0;
};

class CThirdPartyEncoder {
 public:
  static constexpr size_t kPathLimit = 1024;  // bytes, terminator included

  virtual ~CThirdPartyEncoder() = default;
  // A path of kPathLimit bytes or more is refused (and remembered as such:
  // Open then fails); it is never cut short.
  virtual void SetFilePath(const char* path);
  // Copies the path into `buffer` of `size` bytes (false when it does not fit).
  virtual bool GetFilePath(char* buffer, size_t size) const;
  virtual bool Open() = 0;
  virtual void Close() = 0;

 protected:
  std::string mFilePath;
  bool mPathRefused = false;
};

class CQuickTimeDirectExportThread : public CSimpleWorkerThread {
 public:
  void SetSafeMode(bool safe) { mSafeMode = safe; }
  bool GetSafeMode() const { return mSafeMode; }
  // The export of the exporter passed as the parameter's object.
  void SetExporter(CQuickTimeDirectExporter* exporter) { mExporter = exporter; }
  void ExecuteSelf(LONG parameter) override;

 private:
  CQuickTimeDirectExporter* mExporter = nullptr;
  bool mSafeMode = false;
};

class CQuickTimeDirectTrackExport {
 public:
  static constexpr int kMaxFilled = 50;
  static constexpr int kReceiveWaitMs = 10000;
  static constexpr int kEncodeWaitMs = 10000;
  // In safe mode the export first lets each track gather this many buffers.
  static constexpr int kFirstBuffers = 8;
  static constexpr int kFirstBuffersWaitMs = 4000;

  CQuickTimeDirectTrackExport() = default;
  CQuickTimeDirectTrackExport(const CQuickTimeDirectTrackExport&) = delete;
  CQuickTimeDirectTrackExport& operator=(const CQuickTimeDirectTrackExport&) = delete;
  virtual ~CQuickTimeDirectTrackExport();

  void SetMovieExporter(CQuickTimeDirectExporter* exporter, OSType fileType);
  // The exporter's settings handed to the track's compression component.
  void SetSettings();
  void SetMovieSettings() { SetSettings(); }
  virtual bool IsOpen() const { return mGetProperty && mGetData; }
  virtual bool Open();
  virtual void Close();

  void Start();
  void Stop();
  void End();
  bool IsStopped() const { return !mStarted.load(); }

  // Producer side: false when the data is null or the queue stayed full.
  // Sound comes as the sound description gives it: signed big-endian ('twos').
  virtual bool Receive(const BYTE* data, LONG size, double start, double duration);
  // Waits (at most kFirstBuffersWaitMs) until kFirstBuffers buffers are
  // queued or the track stopped or ended.
  virtual void WaitForReceiving();
  int FilledCount();
  int32_t TrackId() const { return mTrackId; }
  // How long a producer waits for room (kReceiveWaitMs unless set).
  void SetReceiveWait(int milliseconds) { mReceiveWaitMs = milliseconds; }

 protected:
  CQtSampleHandle* GetReceiveBuffer();
  virtual void CopyData(CQtSampleHandle* buffer, const BYTE* data, LONG size, double start, double duration);
  void SettleReceiveBuffer(CQtSampleHandle* buffer);
  // Consumer side: the next buffer as the current one, waiting while the
  // track runs; false when none came.
  bool GetEncodeBuffer(uint16_t timeoutMs);
  void ResetBuffers();
  // The current buffer back at the front, a new silent current one instead.
  CQtSampleHandle* PutBackCurrent();
  bool AddDataSource(OSType mediaType, TimeScale scale);

  static OSErr GetDataProc(void* refCon, MovieExportGetDataParams* params);
  static OSErr GetPropertyProc(void* refCon, int32_t trackId, OSType property, void* value);
  virtual OSErr GetData(MovieExportGetDataParams* params) = 0;
  virtual OSErr GetProperty(OSType property, void* value) = 0;

  CQuickTimeDirectExporter* mExporter = nullptr;
  OSType mFileType = 0;
  MovieExportGetPropertyUPP mGetProperty = nullptr;
  MovieExportGetDataUPP mGetData = nullptr;
  ComponentInstance mCompressor = nullptr;
  int32_t mTrackId = 0;
  int mReceiveWaitMs = kReceiveWaitMs;
  std::atomic<bool> mStarted{false}, mEnded{false};
  std::mutex mLock;                               // guards the lists and the current buffer
  std::condition_variable mFilledOne, mTakenOne;  // the fill event, and room made
  CPointerList mFilled;
  CPointerList mFree;
  CQtSampleHandle* mCurrent = nullptr;
};

class CQuickTimeDirectAudioExport : public CQuickTimeDirectTrackExport {
 public:
  CQuickTimeDirectAudioExport();
  ~CQuickTimeDirectAudioExport() override;
  void SetChannelCount(uint16_t channels) { mChannels = channels; }
  void SetSampleRate(uint32_t rate) { mSampleRate = rate; }
  void SetBitsPerSample(uint16_t bits) { mBits = bits; }
  void SetBitrate(uint32_t bitrate) { mBitrate = bitrate; }
  uint32_t GetEncodeSize(uint32_t samples) const { return uint32_t(uint64_t(mBits) * mChannels * samples / 8); }
  OSType GetCompressionType();

  bool Open() override;
  void Close() override;

 protected:
  OSErr GetData(MovieExportGetDataParams* params) override;
  OSErr GetProperty(OSType property, void* value) override;

 private:
  void SyncDescription();
  uint16_t mChannels = 2;
  uint32_t mSampleRate = 22050;
  uint16_t mBits = 16;
  uint32_t mBitrate = 128000;
  Handle mDescription = nullptr;
};

class CQuickTimeDirectVideoExport : public CQuickTimeDirectTrackExport {
 public:
  CQuickTimeDirectVideoExport();
  ~CQuickTimeDirectVideoExport() override;
  void SetColor(EColorFormat color) { mColor = color; }
  void SetWidth(uint16_t width) { mWidth = width; }
  void SetHeight(uint16_t height) { mHeight = height; }
  void SetFrameRate(double rate) { mFrameRate = rate; }
  void SetBitrate(uint32_t bitrate) { mBitrate = bitrate; }
  void SetQuality(uint8_t quality) { mQuality = quality; }
  void SetTopDown(bool topDown) { mTopDown = topDown; }
  static bool SupportColor(EColorFormat color) { return color >= 100 && color <= 107; }

  bool Open() override;
  void Close() override;

 protected:
  void CopyData(CQtSampleHandle* buffer, const BYTE* data, LONG size, double start, double duration) override;
  OSErr GetData(MovieExportGetDataParams* params) override;
  OSErr GetProperty(OSType property, void* value) override;

 private:
  void CalculateTimeScale() { mTimeScale = 90000; }
  void SyncDescription();
  int16_t LineSize() const;
  EColorFormat mColor = kColorArgb32;
  uint16_t mWidth = 0, mHeight = 0;
  double mFrameRate = 0;
  bool mTopDown = true;
  uint32_t mBitrate = 256000;
  uint8_t mQuality = 100;
  int32_t mTimeScale = 90000;
  Handle mDescription = nullptr;
};

class CQuickTimeDirectExporter : public CThirdPartyEncoder {
 public:
  CQuickTimeDirectExporter();
  ~CQuickTimeDirectExporter() override;

  void SetFileType(OSType type) { mFileType = type; }
  OSType GetFileType() const { return mFileType; }
  void SetSafeMode(bool safe) { mSafeMode = safe; }
  bool IsAudioOnly() const { return mFileType == QtFourCC("AIFF"); }

  // The track is owned from now on.
  void AddTrack(CQuickTimeDirectTrackExport* track);
  void RemoveTrack(CQuickTimeDirectTrackExport* track);
  int GetTrackCount() const { return mTracks.GetItemCount(); }
  CQuickTimeDirectTrackExport* GetTrack(int index) const;

  bool Open() override;
  bool IsOpen() const { return mExporter != nullptr; }
  // Stops, waits for the export thread, closes and deletes the tracks and
  // closes the exporter.
  void Close() override;

  void SetSettings(const BYTE* bytes, ULONG length);
  void GetSettings(CHandle& settings);
  ULONG GetSettingsLength();
  // False on an error or when the user cancels (the settings stay).
  bool DoDialog();

  bool Start();
  void Stop();
  bool IsStopped() const { return !mThread.IsRunning(); }
  // Waits at most kStopWaitMs for the export thread's work to end.
  void WaitForStop();
  static constexpr int kStopWaitMs = 2000;
  void WaitForReceiving();
  // noErr once an export wrote its whole file.
  OSErr GetExportResult() const { return mResult.load(); }

  const FSSpec& GetFileSpec() const { return mFileSpec; }
  MovieExportComponent GetMovieExporter() const { return mExporter; }
  void SetExportResult(OSErr result) { mResult = result; }
  // The export thread's work is over (or never started).
  void EndExport();

 private:
  void ReallySetSettings();
  void ReallyGetSettings();
  bool OpenTracks();
  void CloseTracks();
  void SetTrackSettings(CQuickTimeDirectTrackExport* track);
  void WaitForThreadEnd();

  OSType mFileType = QtFourCC("MooV");
  MovieExportComponent mExporter = nullptr;
  CHandle mSettings;
  FSSpec mFileSpec{};
  bool mHasFileSpec = false;
  COmCriticalSection mStartLock;
  CQuickTimeDirectExportThread mThread;
  CPointerList mTracks;
  bool mSafeMode = false;
  std::atomic<OSErr> mResult{noErr};
  std::mutex mEndLock;
  std::condition_variable mExportEnded;
  bool mExporting = false;  // guarded by mEndLock
};

// The export engine of the QuickTime export filter with configurable input
// pins (QT AIF Export): a movie exporter on a worker thread pulls the tracks
// through data procedures. The sound track is one continuous PCM stream
// (at most 108 s buffered), the video track holds one waiting picture in a
// pair of frame buffers. Each track adds its data source when its pin first
// needs it; the engine writes no tags and sends no end message (the filter
// learns of the end when it stops).
//
// Bounds: a streaming thread waits at most kReceiveWaitMs for room (the
// sample is then refused, never queued past the bound); a data request
// waits at most kDataWaitMs for data (then end of data). Threads: streaming
// threads call Receive, the export thread the procedures; they meet under
// each track's lock and its two condition variables (fill and empty).
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "corekit/video/ColorFormat.h"
#include "graphengine/catalog/QuickTimeStart.h"
#include "mediafilters/QtPathHolder.h"
#include "platform/quicktime/QuickTime.h"
#include "platform/win32/types.h"

namespace mediafilters {

class CQuickTimeExporter;

class CQuickTimeTrackExport {
 public:
  static constexpr int kReceiveWaitMs = 30000;
  static constexpr int kDataWaitMs = 10000;

  explicit CQuickTimeTrackExport(OSType codec) : mCodecType(codec) {}
  virtual ~CQuickTimeTrackExport();
  CQuickTimeTrackExport(const CQuickTimeTrackExport&) = delete;
  CQuickTimeTrackExport& operator=(const CQuickTimeTrackExport&) = delete;

  void SetEngine(CQuickTimeExporter* engine) { mEngine = engine; }
  bool HasProcedures() const { return mDataAdded; }
  virtual bool Open() = 0;
  virtual void Close();
  virtual void SetSubtype(OSType) {}
  // False: the track is not taking samples (inactive, ended, or full).
  virtual bool Receive(const BYTE* data, long length, double start, double duration) = 0;
  virtual void WaitForData() = 0;
  void SetActive(bool active);
  void SetEnded();
  bool IsActive() const { return mActive.load(); }
  bool IsEnded() const { return mEnded.load(); }

  static OSErr DataProc(void* refCon, MovieExportGetDataParams* params);
  static OSErr PropertyProc(void* refCon, int32_t trackID, OSType property, void* value);
  virtual OSErr GetData(MovieExportGetDataParams* params) = 0;
  virtual OSErr GetProperty(OSType property, void* value) = 0;

 protected:
  bool AddSource(OSType type, TimeScale scale);
  void KeepInStep();

  CQuickTimeExporter* mEngine = nullptr;
  int32_t mTrackId = 0;
  OSType mCodecType;
  std::atomic<bool> mActive{false}, mEnded{false};
  bool mDataAdded = false;
  std::mutex mLock;
  std::condition_variable mFill, mEmpty;
  Handle mDescription = nullptr;
};

class CQuickTimeAudioExport final : public CQuickTimeTrackExport {
 public:
  CQuickTimeAudioExport(int16_t channels, int16_t bits, int32_t sampleRate, BYTE flag, OSType codec);
  bool Open() override;
  bool Receive(const BYTE* data, long length, double start, double duration) override;
  void WaitForData() override;
  OSErr GetData(MovieExportGetDataParams* params) override;
  OSErr GetProperty(OSType property, void* value) override;

 private:
  // Waits until `wanted` bytes wait or the track ended; false after the budget.
  void WaitFor(size_t wanted, int budgetMs);
  void FillDescription();
  int16_t mChannels;
  int16_t mBits;
  int32_t mSampleRate;
  BYTE mFlag;
  std::vector<BYTE> mReceived;
  std::vector<BYTE> mEncoding;
};

class CQuickTimeVideoExport final : public CQuickTimeTrackExport {
 public:
  CQuickTimeVideoExport(EColorFormat color, int16_t width, int16_t height, bool topDown, double frameRate,
                        CodecQ quality, int32_t bitRate, OSType codec);
  bool Open() override;
  void Close() override;
  bool Receive(const BYTE* data, long length, double start, double duration) override;
  void WaitForData() override;
  OSErr GetData(MovieExportGetDataParams* params) override;
  OSErr GetProperty(OSType property, void* value) override;

 private:
  void FillDescription();
  EColorFormat mColor;
  int16_t mWidth, mHeight;
  bool mTopDown;
  double mFrameRate;
  CodecQ mQuality;
  int32_t mBitRate;
  int32_t mLineSize;
  TimeScale mScale = 90000;
  TimeValue mPreviousEnd = 0;
  std::vector<BYTE> mFrames[2];
  int mPending = -1;  // the waiting frame, or none
  int mHanded = -1;   // the frame with the exporter
  double mPendingStart = 0, mPendingDuration = 0;
};

class CQuickTimeExporter : public CQtPathHolder {
 public:
  CQuickTimeExporter() = default;
  ~CQuickTimeExporter() override;

  virtual bool Open();
  virtual void Close() {}
  void Start();
  // When every track has ended, waits (at most kStopWaitMs) for the export
  // to write what is buffered; then every track inactive and the thread joined.
  void Stop();
  static constexpr int kStopWaitMs = 60000;
  void AddTrack(CQuickTimeTrackExport* track);
  void RemoveTrack(CQuickTimeTrackExport* track);
  bool IsOpen() const { return mExporter != nullptr; }
  OSType GetExporterSubtype() const { return mSubtype; }
  void SetExporterSubtype(OSType subtype) { mSubtype = subtype; }
  void SetWaitForData(bool wait) { mKeepInStep = wait; }
  bool KeepInStep() const { return mKeepInStep; }
  void ShowSettingsDialog();
  MovieExportComponent Exporter() const { return mExporter; }
  const std::vector<CQuickTimeTrackExport*>& Tracks() const { return mTracks; }
  // The result of the last export (noErr: the file is complete).
  OSErr Result() const { return mResult.load(); }

 private:
  StQuickTime mQuickTime;
  OSType mSubtype = 0;
  MovieExportComponent mExporter = nullptr;
  FSSpec mSpec{};
  std::mutex mLock;
  std::thread mThread;
  std::atomic<bool> mRunning{false};
  std::mutex mDoneLock;  // the export's end is told under it
  std::condition_variable mDone;
  std::vector<CQuickTimeTrackExport*> mTracks;  // owned
  bool mKeepInStep = false;
  std::atomic<OSErr> mResult{noErr};
};

}  // namespace mediafilters

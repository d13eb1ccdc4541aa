// The movie export engine of the export filters: raw video frames and PCM
// that the filter's pins receive are queued per track, and an export thread
// runs a QuickTime movie exporter that pulls them back through one data
// source (a data and a property procedure) per track. When the exporter has
// written the file, the engine writes the graph's tags into it and
// broadcasts kQtExportFinishedMessage; the filter then reports its pins
// finished, or the export's failure.
//
// Owned by its filter, created on first use. Threads: the pins' streaming
// threads call WriteVideo/WriteAudio (they only queue); the export thread
// runs the exporter and the procedures and broadcasts the end; the graph's
// thread calls everything else. Start and Stop hold the engine lock; the
// export thread never takes it.
//
// Bounds: a queue holds at most kMaxQueuedBytes (a streaming thread past it
// waits, at most kReceiveWait, then the sample is refused); a data procedure
// waits at most kDataWait for a sample: a track that brings nothing for that
// long fails the export (no file is left), while a track that ended answers
// end of data. Stop waits at most kStopWait for the export thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "corekit/persist/Broadcaster.h"
#include "corekit/persist/TagMaps.h"
#include "corekit/video/ColorFormat.h"
#include "mediafilters/QtPassThroughFilter.h"
#include "platform/quicktime/QuickTime.h"

namespace mediafilters {

inline constexpr LONG kQtExportFinishedMessage = 803485;

// What both export engines hand their exporter: the sound description
// (36 bytes, 'sowt'), the image description (86 bytes, 'BGRA', 72 dpi), and
// a sound track's answers to the exporter's property questions. A null
// handle is left alone.
void FillSoundDescription(Handle description, int16_t channels, int16_t bits, int32_t sampleRate);
void FillImageDescription(Handle description, int16_t width, int16_t height, int32_t lineSize, EColorFormat color);
OSErr AnswerSoundProperty(OSType property, void* value, int16_t channels, int16_t bits, int32_t sampleRate,
                          OSType codec);

class CQuickTimeExporter2;

// A sample's bytes: a copy, or the sender's sample itself, kept by reference
// (its buffer goes back to the sender's allocator when this buffer is freed).
struct CQtSampleBuffer {
  CQtSampleBuffer() = default;
  ~CQtSampleBuffer() { Drop(); }
  CQtSampleBuffer(const CQtSampleBuffer&) = delete;
  CQtSampleBuffer& operator=(const CQtSampleBuffer&) = delete;
  const uint8_t* Data() const { return held ? heldData : bytes.data(); }
  size_t Size() const { return held ? heldSize : bytes.size(); }
  void Hold(IMediaSample* sample, const uint8_t* data, size_t size);
  // Lets the held sample go.
  void Drop();

  std::vector<uint8_t> bytes;
  double start = 0;
  double duration = 0;
  IMediaSample* held = nullptr;
  const uint8_t* heldData = nullptr;
  size_t heldSize = 0;
};

// One track's queue between a streaming thread and the export thread.
class CQtSampleQueue {
 public:
  static constexpr size_t kMaxQueuedBytes = size_t(96) << 20;
  // More waiting: the sender waits for the exporter to take one, unless the
  // exporter waits for the other track's data and that data can come only
  // after this track's next sample: when one thread sends both tracks (a
  // demultiplexer's), or when the other track's thread is held up behind
  // this one (joined upstream, through a bounded buffer), which is taken to
  // be so once the exporter has starved for kJoinedWait with this sender held.
  static constexpr int kSoftLimit = 10;
  // A sender held at the soft limit is woken once the exporter has taken
  // the queue down to this (or while it holds more than half its bytes), so
  // that it queues several samples a wake-up instead of one.
  static constexpr int kResumeLevel = kSoftLimit / 2;
  static constexpr std::chrono::milliseconds kJoinedWait{250};
  static constexpr int kReceiveWaitMs = 40000;
  static constexpr int kDataWaitMs = 40000;

  virtual ~CQtSampleQueue() = default;
  void OpenQueue();
  // Inactive: the data procedure answers end of data once the queue is empty.
  void CloseQueue();
  bool IsActive() const { return mActive.load(); }
  // Streaming thread: false when the queue is inactive or stays full. With a
  // `sample` (whose bytes `data` are) and while fewer than `mayHold` samples
  // are held, the queue keeps the sample by reference instead of a copy.
  bool Queue(const BYTE* data, long length, double start, double stop, IMediaSample* sample = nullptr,
             int mayHold = 0);
  // Samples held by reference now (queued or handed out).
  int Held() const { return mHeld.load(); }
  // How long a data request waits for a sample (kDataWaitMs unless set).
  void SetDataWait(int milliseconds) { mDataWaitMs = milliseconds; }
  // The other track of the same export (or none).
  void SetPeer(CQtSampleQueue* peer) { mPeer = peer; }
  // Export thread: waits until `count` samples are queued, the queue is
  // closed, the other track's queue is past its soft limit, or `wait` has
  // passed; woken by each sample queued here and by the other queue's filling.
  void WaitForFilled(int count, std::chrono::milliseconds wait);

 protected:
  virtual void CopyData(CQtSampleBuffer& buffer, const BYTE* data, long length);
  // Export thread: the next buffer (kept as the handed-out one), eofErr when
  // the queue was closed and is empty, or kTrackStalled after kDataWaitMs.
  OSErr Take(int waitMs, CQtSampleBuffer** buffer);
  void PutBackHandedOut();
  CQtSampleBuffer* NewBuffer();
  void ReturnHandedOut();
  // Whether the exporter waits for this queue's data; the peer's sender
  // hears of it.
  void SetStarving(bool starving);
  bool PeerStarving() const { return mPeer && mPeer->mStarving.load(); }
  // Whether the other track's samples come from a thread of their own, not
  // held up by `sender`: unknown until the other track has had one.
  bool PeerSentApart(std::thread::id sender) const;

  std::mutex mLock;
  std::condition_variable mFill;   // the "Fill Event"
  std::condition_variable mSpace;  // a buffer was taken
  std::deque<std::unique_ptr<CQtSampleBuffer>> mFilled;
  std::vector<std::unique_ptr<CQtSampleBuffer>> mFree;
  std::unique_ptr<CQtSampleBuffer> mHandedOut;
  size_t mQueuedBytes = 0;
  std::atomic<bool> mActive{false};
  std::atomic<bool> mStarving{false};
  std::atomic<std::thread::id> mSender{};  // the thread that queued last
  std::atomic<size_t> mWaiting{0};         // mFilled's size, for the other track's gatherer
  std::atomic<bool> mJoined{false};        // this sender holds the other track's up
  std::atomic<int> mHeld{0};               // buffers holding a sample by reference
  CQtSampleQueue* mPeer = nullptr;
  int mDataWaitMs = kDataWaitMs;
};

inline constexpr OSErr kTrackStalled = -2019;  // no sample came in time

// A track as the exporter sees it: its data source.
class CQtTrackDataSource : public CQtSampleQueue {
 public:
  CQtTrackDataSource(OSType trackType, OSType compressionSubtype);
  ~CQtTrackDataSource() override;

  bool OpenSource(MovieExportComponent exporter, bool useComponentSettings);
  void CloseSource();
  OSType TrackType() const { return mTrackType; }
  TimeScale Scale() const { return mTimeScale; }
  virtual int32_t DescriptionSize() const = 0;
  virtual void FillDescription() = 0;
  Handle Description() { return mDescription; }
  bool AllocateDescription();
  void SetFixedCodecType(OSType codec) { mCodecType = codec; }

  static OSErr DataProc(void* refCon, MovieExportGetDataParams* params);
  static OSErr PropertyProc(void* refCon, int32_t trackID, OSType property, void* value);
  virtual OSErr GetData(MovieExportGetDataParams* params) = 0;
  virtual OSErr GetProperty(OSType property, void* value) = 0;

 protected:
  MovieExportComponent mExporter = nullptr;
  OSType mTrackType;
  OSType mCompressionSubtype;
  ComponentInstance mCompressor = nullptr;  // the standard compression component, when there is one
  TimeScale mTimeScale = 90000;
  Handle mDescription = nullptr;
  bool mUseComponentSettings = false;
  OSType mCodecType = 0;
};

class CQuickTimeTrackExport2 : public CQtTrackDataSource {
 public:
  CQuickTimeTrackExport2(CQuickTimeExporter2* engine, OSType trackType, OSType compressionSubtype);
  virtual bool Open();
  bool IsActiveTrack() const { return IsActive(); }
  virtual void Close();
  virtual bool Receive(const BYTE* data, long length, double start, double stop, IMediaSample* sample = nullptr,
                       int mayHold = 0);
  void SetBitRate(int32_t bitsPerSecond) { mBitRate = bitsPerSecond; }
  double LastEnd() const { return mLastEnd; }

 protected:
  CQuickTimeExporter2* mEngine;
  int32_t mBitRate = 0;
  std::atomic<double> mLastEnd{0};
};

class CQuickTimeAudioExport2 : public CQuickTimeTrackExport2 {
 public:
  explicit CQuickTimeAudioExport2(CQuickTimeExporter2* engine);
  void SetFormat(int32_t sampleRate, int16_t channels, int16_t bits);
  int32_t DescriptionSize() const override { return 36; }
  void FillDescription() override;
  OSErr GetData(MovieExportGetDataParams* params) override;
  OSErr GetProperty(OSType property, void* value) override;

 private:
  int32_t mSampleRate = 44100;
  int16_t mChannels = 2;
  int16_t mBits = 16;
};

class CQuickTimeVideoExport2 : public CQuickTimeTrackExport2 {
 public:
  explicit CQuickTimeVideoExport2(CQuickTimeExporter2* engine);
  void SetFormat(int16_t width, int16_t height, bool topDown, double frameRate, double aspect, EColorFormat color);
  void SetQuality(CodecQ quality) { mQuality = quality; }
  void SetExporterSubtype(OSType subtype) { mSubtype = subtype; }
  int32_t DescriptionSize() const override { return 86; }
  void FillDescription() override;
  OSErr GetData(MovieExportGetDataParams* params) override;
  OSErr GetProperty(OSType property, void* value) override;

 protected:
  void CopyData(CQtSampleBuffer& buffer, const BYTE* data, long length) override;

 private:
  int32_t LineSize();
  int16_t mWidth = 0, mHeight = 0;
  bool mTopDown = true;
  double mFrameRate = 25;
  double mAspect = 0;
  EColorFormat mColor = kColorRgb32;
  int32_t mLineSize = 0;  // 0: to be computed
  CodecQ mQuality = 768;
  OSType mSubtype = 0;
};

// The engine: the settings the pass-through filter gives, the exporter
// component, the export thread and the tags.
class CQuickTimeExporter2 : public CQuickTimeExportBase2 {
 public:
  static constexpr int kStopWaitMs = 60000;
  // Waiting for data, the export first lets each track gather this many samples.
  static constexpr int kFirstSamples = 8;
  static constexpr std::chrono::milliseconds kFirstSamplesWait{4000};

  CQuickTimeExporter2();
  ~CQuickTimeExporter2() override;
  CQuickTimeExporter2(const CQuickTimeExporter2&) = delete;
  CQuickTimeExporter2& operator=(const CQuickTimeExporter2&) = delete;

  void SetHasVideo(bool has) override { mHasVideo = has; }
  void SetHasAudio(bool has) override { mHasAudio = has; }
  // A path longer than the exporter takes (255 bytes) makes Start fail.
  void SetPath(const char* path) override { mPath = path ? path : ""; }
  // RGB32 only.
  bool CanAcceptVideo(int width, int height, bool topDown, double frameRate, EColorFormat color,
                      double aspect) override;
  bool CanAcceptAudio(DWORD samplesPerSecond, WORD channels, WORD bits) override;
  void SetVideoFormat(int width, int height, bool topDown, double frameRate, EColorFormat color,
                      double aspect) override;
  void SetAudioFormat(DWORD samplesPerSecond, WORD channels, WORD bits) override;
  bool WriteVideo(const BYTE* data, LONG length, double start, double stop) override;
  bool WriteVideoSample(IMediaSample* sample, int mayHold, const BYTE* data, LONG length, double start,
                        double stop) override;
  bool KeepsSamples() const override { return true; }
  bool WriteAudio(const BYTE* data, LONG length, double start, double stop) override;
  virtual void ApplyVideoSettings();
  virtual void ApplyAudioSettings();
  const std::string& Path() const { return mPath; }

  CBroadcaster& Broadcaster() { return mBroadcaster; }
  OSType GetExporterSubtype() const { return mSubtype; }
  void SetExporterSubtype(OSType subtype) { mSubtype = subtype; }
  void SetWaitForData(bool wait) { mWaitForData = wait; }

  bool Start() override;
  void Stop() override;
  bool EndVideo() override;
  bool EndAudio() override;
  int SetTags(const CLookupList& tags) override;
  virtual bool Open();
  virtual bool CreateTracks();
  virtual bool StartThread();
  virtual bool IsOpen() { return mExporter != nullptr; }
  virtual void MarkCancelled();
  virtual void CloseTracks();
  virtual void Close();
  virtual void DeleteTracks();
  virtual bool CreateVideoTrack();
  virtual bool CreateAudioTrack();

  MovieExportComponent Exporter() const { return mExporter; }
  // The result of the last export: noErr once the file is complete.
  OSErr Result() const { return mResult.load(); }
  bool Finished() const { return mFinished.load(); }
  bool Cancelled() const { return mCancelled.load(); }

 protected:
  // Applies the stored settings to a newly opened exporter.
  virtual void ApplySettings() {}
  void RunExport();  // the export thread

  std::string mPath;
  bool mVideoAvailable = true, mAudioAvailable = true;
  bool mHasVideo = true, mHasAudio = true;
  std::unique_ptr<CQuickTimeVideoExport2> mVideo;
  std::unique_ptr<CQuickTimeAudioExport2> mAudio;
  int16_t mWidth = 0, mHeight = 0;
  bool mTopDown = true;
  double mFrameRate = 0, mAspect = 0;
  EColorFormat mColor = kColorNone;
  int32_t mSampleRate = 0;
  int16_t mChannels = 0, mBits = 0;
  std::mutex mEngineLock;

  CBroadcaster mBroadcaster;
  OSType mSubtype = 0;
  bool mWaitForData = false;
  MovieExportComponent mExporter = nullptr;
  FSSpec mSpec{};
  std::thread mThread;
  std::atomic<bool> mThreadRunning{false};
  std::mutex mDoneLock;
  std::condition_variable mDone;
  CLookupList mTags;
  std::atomic<bool> mVideoEnded{false}, mAudioEnded{false}, mCancelled{false}, mFinished{false};
  std::atomic<OSErr> mResult{noErr};
};

// With the exporter's settings kept as a block of bytes.
class CQuickTimeSettingsExporter2 : public CQuickTimeExporter2 {
 public:
  void SetSettings(const BYTE* bytes, size_t length) { mSettings.assign(bytes, bytes + length); }
  const std::vector<uint8_t>& Settings() const { return mSettings; }
  // Starts the engine, asks the exporter's dialog, keeps the chosen settings
  // unless the user cancelled, stops. True unless cancelled.
  bool ShowSettingsDialog();

 protected:
  void ApplySettings() override;

 private:
  std::vector<uint8_t> mSettings;
};

}  // namespace mediafilters

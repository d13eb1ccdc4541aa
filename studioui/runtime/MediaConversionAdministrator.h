// The administrators that write one media file. The media writer
// administrator holds the description of what is written and hands every
// setting of it to a file output set when the graph is connected; the media
// conversion administrator turns one input file into one output file, by
// copying it on a worker thread when it already fits, or through a graph,
// exported through QuickTime afterwards for the formats that need it.
//
// The end of an item is announced once: 1002 when the output is complete,
// 1005 (with the error text) when the item failed — a stall that is not
// retried, a retry that cannot start, a copy that did not copy everything,
// an export that failed or was cancelled, a source that shrank while it was
// read, an output that is not in place. GetFailure names the cause of a
// failed item (also of one that failed to start). The input is never touched: an
// output that is the input file is refused before anything runs, and only an
// output this run wrote is deleted before a retry.
#pragma once

#include <sys/types.h>

#include "datakit/PersistPath.h"
#include "graphengine/control/DirectShowAdministrator.h"
#include "graphengine/control/SimpleQtExportThread.h"
#include "graphengine/graph/GraphMonitor.h"
#include "mediamodel/AspectRatioInfo2.h"
#include "mediamodel/MediaFile2.h"
#include "mediamodel/MediaOutput2.h"
#include "uikit/threads/Timer.h"
#include "uikit/transfer/FileCopy.h"
#include "winkit/WindowsProgressAction.h"

class CFileOutputFilters2;
struct COutputSettings;
class CFormatType;

// Why an item did not end converted, as far as it is known; each has the
// line text of the loop's summary.
enum class EConversionFailure {
  kNone,
  kUnknown,     // "the conversion failed"
  kUnreadable,  // the source cannot be opened or decoded, or its read ended early
  kVanished,    // the source was there when it was probed and is gone now
  kNoSpace,     // a write to the output volume found no space
  kFolder,      // any other refused write or rename in the output folder
  kNoEncoder,   // the rule's encoder or writer is missing or refuses the format
  kCancelled,   // the user cancelled the run
  kSkipped,     // the user skipped the item
};

// The summary's text of a cause ("the file could not be read", ...).
const char* ConversionFailureText(EConversionFailure failure);
// The cause a system error stands for (a full disk, a refused write, a
// failed read); kUnknown for the others.
EConversionFailure ConversionFailureOf(HRESULT code);

class CMediaWriterAdministrator2 : public CDirectShowAdministrator2 {
 public:
  CMediaWriterAdministrator2() = default;

  // The setters copy: later changes to the caller's objects do not reach a
  // running administrator.
  void SetMediaOutput(const CMediaOutput2& output) { mMediaOutput = output; }
  void SetSaveFile(const CSaveFile2& file) { mSaveFile = file; }
  void SetAspectRatio(const CAspectRatioInfo2& ratio) { mAspectRatio = ratio; }
  void SetFilePrompter(CReplacePrompter* prompter) { mFilePrompter = prompter; }
  CMediaOutput2& GetMediaOutput() { return mMediaOutput; }
  CSaveFile2& GetSaveFile() { return mSaveFile; }
  CAspectRatioInfo2& GetAspectRatio() { return mAspectRatio; }
  bool GetRecording() const { return mRecording; }
  void SetRecording(bool recording) { mRecording = recording; }

  virtual bool WantsVideo() { return mMediaOutput.GetWantsVideo(); }
  virtual bool WantsAudio() { return mMediaOutput.GetWantsAudio(); }
  // The output set's measured bitrate; 0 while there is none.
  ULONG GetBitrate();

  // A file output set handed the output's settings (FillOutputSettings) at once.
  bool CreateProcessingOutputFilters() override;
  CFileOutputFilters2* GetFileOutputFilters() const;
  // The output's settings from the media output, the save file and the
  // aspect ratio; subclasses add what their input and format tell.
  virtual void FillOutputSettings(COutputSettings& settings);

 protected:
  bool mRecording = false;
  CAspectRatioInfo2 mAspectRatio;
  CMediaOutput2 mMediaOutput;
  CSaveFile2 mSaveFile;
  CReplacePrompter* mFilePrompter = nullptr;
};

class CMediaConversionAdministrator2 : public CMediaWriterAdministrator2, public CWindowsProgressAction {
 public:
  static constexpr const char* kSameFileText =
      "You are trying to convert %s to the same file name. Please change your output file location.";
  static constexpr const char* kCopyFailedText = "The file could not be copied.";
  static constexpr const char* kExportFailedText = "The QuickTime export did not complete.";
  static constexpr const char* kStalledText = "The conversion stopped making progress.";
  static constexpr const char* kRetryFailedText = "The conversion could not be restarted.";
  static constexpr const char* kSourceCutText = "The source file was cut while it was read.";
  static constexpr const char* kOutputMissingText = "The converted file is not in place.";
  static constexpr const char* kAbortedText = "Unknown Error. Task aborted.";
  static constexpr DWORD kAsfTimeOut = 30;
  static constexpr DWORD kTimeOut = 60;
  static constexpr double kRetryShare = 0.95;
  static constexpr double kEarlyEndProgress = 0.95;
  static constexpr DWORD kRetryPause = 1000;
  // A drive whose free space cannot be read counts as this many bytes free.
  static constexpr LONGLONG kUnknownFreeSpace = 4294967296LL;
  // The stall watchdog's own period.
  static constexpr DWORD kWatchPeriod = 1000;

  CMediaConversionAdministrator2();
  ~CMediaConversionAdministrator2() override;

  // Per item, before CreateAndPlay.
  void SetMediaFile(const CMediaFile2& file);
  void SetDuration(const CDuration& duration);
  void SetCopyFile(bool copy) { mCopyFile = copy; }
  // The size the source had when the item's read began, in an earlier
  // attempt at it: a source that is smaller now was cut while it was read.
  // Until the next SetMediaFile; without it, the size at CreateAndPlay.
  void SetSourceSizeAtStart(LONGLONG size) { mSourceSizeAtStart = size; }
  // The input was converted already (ahead of its turn) into this file:
  // CreateAndPlay makes the checks a conversion of the input makes (the
  // source is there, the estimate fits, the output is not the source) and
  // then copies that file into place instead of converting. Until the next
  // SetMediaFile; "" converts.
  void SetConvertedFile(const CString& path) { mConvertedFile = path; }
  CMediaFile2& GetMediaFile() { return mInputFile; }
  bool GetRetry() const { return mRetry; }
  // The cause of the current item's failure; kNone while it has not failed.
  EConversionFailure GetFailure() const;
  // Deletes the output this item wrote (never the input, never a file that
  // was there before), unless the item ended converted: a skipped or
  // cancelled item leaves nothing under its final name.
  void DiscardOutput();

  // Whether the item as set may start: its source is there, the output is
  // not the source and the output's volume has room (for a conversion, for
  // the estimate); else false with the failure noted. CreateAndPlay begins
  // with these checks.
  bool CanStart();
  bool CreateAndPlay() override;
  void StopAndRelease() override;
  // Also forgets an end of the item still to be taken: the next item is
  // never ended by what its predecessor left pending.
  void Release() override;
  bool Create() override;
  bool CreateInputFilters() override;
  bool CreateProcessingOutputFilters() override;
  // Adds the input's declared format, crop and turn, the thumbnail and the
  // double buffers or PSP thumbnail of their formats.
  void FillOutputSettings(COutputSettings& settings) override;
  bool ConnectInput() override;
  bool ConnectOutput() override;
  bool Play() override;
  bool Stop() override;
  void ReachStop() override;
  void Reset() override;
  bool WantsVideo() override;
  bool WantsAudio() override;
  virtual CString GetThumbnailFilePath();
  virtual double GetConversionPosition();
  virtual void StopWithError();
  void NormalStop();

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool IsBusy() const override { return mWaiting > 0 || CMediaWriterAdministrator2::IsBusy(); }
  char* GetText() override;
  double GetProgress() override;
  double GetGraphProgress();

  // The output folder's drive must have strictly more free bytes than the need.
  bool HasEnoughSpace(LONGLONG bytes);
  // False (with the message box) when the output would be the input file.
  bool CheckFilePath();
  // Whether the two paths name one existing file (same device and inode), or
  // are equal ignoring letter case.
  static bool IsSameFile(const char* first, const char* second);
  // Bytes the output is expected to take: the estimate, else the input's size.
  LONGLONG GetNeededSpace();

  ULONG GetConversionTime() const;
  CFormatType* GetCurrentFormat();
  // Whether the output is a movie the QuickTime engine writes.
  bool WrittenByQuickTime() const;
  CString GetTempFilePath() const;
  CString GetFinalFilePath() const;
  CString GetPspThumbnailFilePath();
  void StartQtExport(ULONG tag);
  void StopQtExport();
  void StopFileCopy();

  CFileCopyThread& GetCopyThread() { return mCopyThread; }
  CSimpleQtExportThread& GetExportThread() { return mExportThread; }
  CGraphMonitor& GetGraphMonitor() { return mGraphMonitor; }

 protected:
  // Called once per item, from a timer tick on the user-interface thread.
  void FinishWorker();
  void Finish(bool ok, const char* errorText, EConversionFailure failure = EConversionFailure::kUnknown);
  void SetFailure(EConversionFailure failure);
  // The cause of a failed copy, from what its job saw.
  EConversionFailure CopyFailure() const;
  // A source that is now shorter than when its item started was cut while
  // it was read.
  bool SourceShrank();
  void SetupPspOptions(COutputSettings& settings);
  // Free bytes on the volume of the folder; -1 when unknown.
  virtual LONGLONG GetFreeSpace(const char* folder);
  bool IsPostProcessed();
  bool InputIsAsfReader() const;
  // Notes what lies at the output path before this run writes it: a retry
  // deletes only what this run wrote.
  void RememberPriorOutput();
  // Deletes the file at the path when this run wrote it.
  void DeleteWritten(const CString& written);
  bool ExportWritten();
  // The graph's own start and state, which the watchdog follows; tests of
  // the watchdog stand in for the graph here.
  virtual bool PlayGraph();
  virtual bool IsGraphPlaying();

 private:
  // A one-shot or periodic tick that calls back into the administrator.
  class CTick : public CTimer {
   public:
    CTick(CMediaConversionAdministrator2* owner, void (CMediaConversionAdministrator2::*call)(), bool once)
        : mOwner(owner), mCall(call), mOnce(once) {}
    void OnTimer() override {
      if (mOnce) Deactivate();
      (mOwner->*mCall)();
    }

   private:
    CMediaConversionAdministrator2* mOwner;
    void (CMediaConversionAdministrator2::*mCall)();
    bool mOnce;
  };
  // Cancels the watchdog and every end still to be taken.
  void ForgetPendingEnds();
  // The item is a copy into place: of its source, or of the file its
  // input was converted into.
  bool Copies() const { return mCopyFile || !mConvertedFile.IsEmpty(); }
  // Copies the file to the output.
  bool StartCopy(const CString& from);
  void OnWatch();
  void OnWorkerEnded();
  void OnStalled();
  void OnGraphEnded();

  CMediaFile2 mInputFile;
  CDuration mDuration;
  CGraphMonitor mGraphMonitor;
  bool mRetry = false;
  bool mCopyFile = false;
  CString mConvertedFile;
  DWORD mStopTime = 0;
  CFormatType* mFormatType = nullptr;
  ESplitterType mFormatTypeOf = kSplitterNone;
  CSimpleQtExportThread mExportThread;
  CFileCopyThread mCopyThread;
  // Whether this run wrote the current output (so a retry may delete it).
  bool mPriorExists = false;
  dev_t mPriorDevice = 0;
  ino_t mPriorInode = 0;
  // A worker thread's end waiting to be taken; the end of an item taken.
  bool mWorkerEnded = false;
  bool mFinished = false;
  EConversionFailure mFailure = EConversionFailure::kNone;
  LONGLONG mSourceSize = -1;
  LONGLONG mSourceSizeAtStart = -1;
  // A filter aborted the graph: the item fails once the abort's notification
  // has returned.
  bool mAbortPending = false;
  bool mSucceeded = false;
  // Waits for a stopping worker under way (they serve the message queue).
  int mWaiting = 0;
  CTick mWatch;
  // A worker's and a graph's end are taken right after their announcement
  // has returned.
  CPostedCall mWorkerEnd;
  CTick mStallTick;
  CPostedCall mGraphEnd;
};

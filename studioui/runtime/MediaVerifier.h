// Probing files before they join a conversion list: a worker thread opens
// each file with the probe graph and reads its filters, duration, tracks and
// tags; the verifier sorts the results into accepted and failed files by
// what its caller wants (audio, video, video with audio), hands the accepted
// ones to its listeners with kMediaFilesAddedMessage and shows the failed
// ones with their diagnosis.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "corekit/persist/Broadcaster.h"
#include "corekit/persist/PersistList.h"
#include "corekit/persist/PointerList.h"
#include "platform/mfc/CString.h"
#include "studioui/runtime/MediaDiagnosis.h"
#include "uikit/dialogs/ProgressDialogs.h"
#include "uikit/threads/WorkerThread.h"

class CFileCheckAdministrator2;
class CMediaFile2;
class CFilePrompter;

// p = the verifier (then the list that took the files), q = null.
constexpr LONG kMediaFilesAddedMessage = 5548341;

class UApplyMediaFile {
 public:
  // Copies a built probe into the media file: path, filters, duration,
  // tracks and tags.
  static void ApplyMediaFile(CMediaFile2* file, CFileCheckAdministrator2* administrator);
};

// The loop the probe threads share: each input path in order, while no
// stop was asked, with "Checking " and the file name as progress text.
// A subclass may check several paths at once (SetCheckWidth), each on a
// thread of its own; the results still come in input order.
class CFileListCheckThread : public CWorkerThread {
 public:
  CFileListCheckThread();
  ~CFileListCheckThread() override;

  // The thread owns the paths and the results until they are taken.
  void AddInput(const char* path);
  int GetInputCount() const { return mInputs.GetItemCount(); }
  CPointerList& GetOutputs() { return mOutputs; }
  void DeleteInputs();
  // The results are deleted by the subclass, which knows their type.
  virtual void DeleteOutputs() = 0;

  void ExecuteSelf(LONG parameter) override;
  double GetProgress() override;
  char* GetText() override;

  // Paths checked at once (at most the number of inputs); 1 checks them one
  // after another on the worker thread.
  void SetCheckWidth(int width) { mCheckWidth = width < 1 ? 1 : width; }
  int GetCheckWidth() const { return mCheckWidth; }

 protected:
  // One path, on the worker thread.
  virtual void CheckPath(const char* path) = 0;
  // With a width above 1: the result of one path, on any of the checking
  // threads, and its hand-over to the outputs, back in input order on the
  // worker thread. Results the run did not reach are null.
  virtual void* CheckApart(const char* /*path*/) { return nullptr; }
  virtual void TakeResult(void* /*result*/) {}
  // Around the work of each checking thread started beside the worker
  // thread: whether it began, and its end.
  virtual bool BeginCheckingThread() { return false; }
  virtual void EndCheckingThread(bool /*begun*/) {}
  CPointerList mOutputs;  // in input order

 private:
  void CheckOneAfterAnother();
  void CheckSideBySide(int width);
  void NoteChecking(const CString& path);
  int mCheckWidth = 1;
  CPointerList mInputs;    // CPath*
  std::mutex mStatusLock;  // the status text is written on the checking threads
  CString mStatus;
  std::atomic<int> mDone{0};
};

class CMediaFileCheckThread : public CFileListCheckThread {
 public:
  // Probes one media file whose path is set; the default opens it with the
  // probe graph (protected "m4p" files and files whose ID3v2 tag claims to
  // reach past their end are not opened at all).
  using Probe = std::function<void(CMediaFile2& file)>;
  static void ProbeWithGraph(CMediaFile2& file);

  // Paths probed at once unless set otherwise: one per processor, at most this.
  static constexpr int kMaxProbeWidth = 8;

  CMediaFileCheckThread();
  ~CMediaFileCheckThread() override;
  // A probe set here may run on several threads at once (SetCheckWidth).
  void SetProbe(Probe probe) { mProbe = std::move(probe); }
  void DeleteOutputs() override;
  // The results that were given by a path their media file cannot hold
  // (UMediaDiagnosis::HasUnusableName), with that path; they are not probed.
  const UMediaDiagnosis::TGivenPaths& GetGivenPaths() const { return mGivenPaths; }
  // With the thread's COM initialisation around the loop.
  void ExecuteSelf(LONG parameter) override;

 protected:
  // Every path ends as a media file, one that could not be probed without
  // tracks.
  void CheckPath(const char* path) override;
  void* CheckApart(const char* path) override;
  void TakeResult(void* result) override;
  bool BeginCheckingThread() override;
  void EndCheckingThread(bool begun) override;

 private:
  struct Probed;
  Probed* ProbePath(const char* path);
  Probe mProbe;
  UMediaDiagnosis::TGivenPaths mGivenPaths;
};

// Opens each picture; the ones that open become slides (CSlideInfo2) with
// their size, the others are dropped without a report.
class CImageFileCheckThread : public CFileListCheckThread {
 public:
  ~CImageFileCheckThread() override;
  void DeleteOutputs() override;

 protected:
  void CheckPath(const char* path) override;
};

class CMediaVerifier : public CListener, public CBroadcaster {
 public:
  CMediaVerifier(bool addAudio, bool addVideo, bool requireAudio);
  ~CMediaVerifier() override;

  virtual void Reset();
  virtual void FinishAdd();
  virtual void PopulateMediaList() {}
  virtual void PromptFailedFiles() {}

  void SetAddAudio(bool on) { mAddAudio = on; }
  bool GetAddAudio() const { return mAddAudio; }
  void SetAddVideo(bool on) { mAddVideo = on; }
  bool GetAddVideo() const { return mAddVideo; }
  void SetRequireAudio(bool on) { mRequireAudio = on; }
  bool GetRequireAudio() const { return mRequireAudio; }
  // Accepted files (CMediaFile2*) in input order, owned until taken.
  CPointerList& GetMediaList() { return mMediaList; }
  // Rejected files, the last rejected first.
  CPersistList& GetFailList() { return mFailList; }
  CProgressDialog2& GetProgressDialog() { return mProgress; }

 protected:
  CPointerList mMediaList;
  CPersistList mFailList;
  CProgressDialog2 mProgress;
  bool mAddAudio;
  bool mAddVideo;
  bool mRequireAudio;
};

class CMediaFileVerifier : public CMediaVerifier {
 public:
  // Folders dropped are unwound this deep at most.
  static constexpr int kMaxUnwindDepth = 32;
  static constexpr const char* kProgressTitle = "Adding files...";

  CMediaFileVerifier(bool addAudio, bool addVideo, bool requireAudio, bool dialog);
  ~CMediaFileVerifier() override;

  // Paths are CString*, the caller's. An empty list still runs the probe;
  // a null one does nothing.
  void AddFiles(CPointerList* paths);
  void AddFile(const char* path);
  // The open dialog; cancelling it does nothing.
  void Add();
  void FillFilePrompter(CFilePrompter& prompter);
  // Dropped names: files go in, folders are unwound.
  void AddFiles(const std::vector<std::string>& dropped);
  // Adds the file, or every file below the folder, without following
  // symbolic links; true when the path itself was a file that was added.
  static bool Unwind(const char* path, std::vector<std::string>& files, int depth = 0);

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  void Reset() override;
  void FinishAdd() override;
  void PopulateMediaList() override;
  void PromptFailedFiles() override;

  CMediaFileCheckThread& GetThread() { return mThread; }
  bool GetDialog() const { return mDialog; }

 protected:
  // Whether a probed file fits what is wanted.
  virtual bool Accept(CMediaFile2& file);
  void Start();

  CMediaFileCheckThread mThread;
  bool mDialog;
};

// Accepts a file with exactly one audio track and one video track, or two
// video tracks (two views) while that is allowed.
class C3dMediaFileVerifier : public CMediaFileVerifier {
 public:
  C3dMediaFileVerifier();
  void SetAccept3ddv(bool on) { mAccept3ddv = on; }
  bool GetAccept3ddv() const { return mAccept3ddv; }

 protected:
  bool Accept(CMediaFile2& file) override;

 private:
  bool mAccept3ddv = true;
};

// p = the picture verifier, q = null.
constexpr LONG kPicturesAddedMessage = 5548342;

// Probes pictures for the picture list: the open dialog with the picture
// types, dropped files and folders; the pictures that open are handed on
// with kPicturesAddedMessage in input order.
class CImageFileVerifier : public CListener, public CBroadcaster {
 public:
  CImageFileVerifier();
  ~CImageFileVerifier() override;

  void Add();
  void AddFiles(const std::vector<std::string>& dropped);
  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  // CSlideInfo2* pictures during the hand-over.
  CPointerList& GetOutputs() { return mOutputs; }
  CImageFileCheckThread& GetThread() { return mThread; }

 private:
  void Start();
  void DeleteOutputs();

  CPointerList mOutputs;
  CProgressDialog2 mProgress;
  CImageFileCheckThread mThread;
};

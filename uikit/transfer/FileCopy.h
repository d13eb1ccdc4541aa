// Copying files on a worker thread: a job copies one byte range of one source
// file in blocks; the copy thread runs its jobs in order; the revolving copier
// queues files handed in one at a time in front of one copy thread.
#pragma once

#include <atomic>
#include <deque>
#include <string>
#include <utility>

#include "corekit/persist/PointerList.h"
#include "platform/mfc/CString.h"
#include "uikit/threads/WorkerThread.h"
#include "uikit/transfer/FileReplace.h"
#include "winkit/MultiFile.h"
#include "winkit/OmCriticalSection.h"

class CFileCopyJob {
 public:
  static constexpr ULONG kBlockSize = 2097152;

  CFileCopyJob();
  CFileCopyJob(const CFileCopyJob&) = delete;
  CFileCopyJob& operator=(const CFileCopyJob&) = delete;
  virtual ~CFileCopyJob();
  // "Copying <file name>..."
  virtual CString GetText();

  // The source becomes the one file; the range is the whole file.
  void SetFromFilePath(const char* path);
  CMultiFile& GetFromFile() { return mSource; }
  void SetToFilePath(const char* path) { mTarget = path; }
  const CString& GetToFilePath() const { return mTarget; }
  void SetFileOption(EFileReplace option) { mOption = option; }
  EFileReplace GetFileOption() const { return mOption; }
  void SetStart(__int64 start) { mStart = start; }
  __int64 GetStart() const { return mStart; }
  void SetEnd(__int64 end) { mEnd = end; }
  __int64 GetEnd() const { return mEnd; }
  __int64 GetLength() const { return mEnd - mStart; }
  // Bytes done so far; equal to GetLength only after a complete copy.
  __int64 GetDone() const { return mDone.load() - mStart; }
  void Cancel() { mCanceled = true; }
  bool IsCanceled() const { return mCanceled.load(); }
  // The source is a file of the program's own that is not needed after the
  // copy: on the target's volume it is moved into place instead of copied
  // (the target then gets the same bytes and the same mode as by a copy).
  void SetMayMove(bool mayMove) { mMayMove = mayMove; }

  // Copies the range to the target, asking the prompter when the target
  // exists and the option says so. The data goes to a new file beside the
  // target, which replaces the target only when it is complete; a failed or
  // cancelled copy leaves no partial file and the old target untouched. True
  // when the whole range is at the target; false also when the target was
  // skipped (the user said no, no free name).
  bool Copy(CReplacePrompter* prompter);
  // The path the last Copy wrote (or would have written); "" when skipped.
  const CString& GetCopiedPath() const { return mCopiedPath; }
  // Why the last Copy failed: the source could not be read to the end of
  // its range (gone, cut short, a read error), or the errno of the refused
  // write (ENOSPC also when the free space was short); false and 0 when it
  // did not fail that way.
  bool GetReadFailed() const { return mReadFailed; }
  int GetWriteError() const { return mWriteError; }

 protected:
  // Free bytes for the user on the volume of the folder, -1 when unknown.
  virtual LONGLONG GetFreeSpace(const char* folder);

 private:
  bool CopyTo(const char* target);
  // Renames the one source file to the target; false (the source as it was)
  // when it is on another volume or the rename is refused.
  bool MoveTo(const char* target);

  CMultiFile mSource;
  __int64 mStart;
  __int64 mEnd;
  CString mTarget;
  std::atomic<bool> mCanceled;
  EFileReplace mOption;
  std::atomic<__int64> mDone;
  CString mCopiedPath;
  bool mReadFailed = false;
  int mWriteError = 0;
  bool mMayMove = false;
  // The one file SetFromFilePath gave.
  std::string mFromPath;
};

class CFileCopyThread : public CWorkerThread {
 public:
  CFileCopyThread();
  ~CFileCopyThread() override;

  // The questions about existing targets go to this prompter on the
  // dispatcher's (user-interface) thread; without one they are answered no.
  void SetPrompter(CReplacePrompter* prompter) { mPrompter = prompter; }
  CReplacePrompter* GetPrompter() const { return mPrompter; }

  void AddJob(const char* from, const char* to, EFileReplace option);
  // The thread owns the job from then on.
  void AddJob(CFileCopyJob* job);
  void Reset();
  int GetJobCount() const { return mJobs.GetItemCount(); }
  CFileCopyJob* GetJob(int index) const { return static_cast<CFileCopyJob*>(mJobs.GetAt(index)); }
  CFileCopyJob* GetCurrentJob() const { return mCurrent.load(); }
  // Jobs of the last run that did not copy completely.
  int GetFailedCount() const { return mFailed.load(); }

  bool PrepareSelf(LONG parameter) override;
  void ExecuteSelf(LONG parameter) override;
  void Cancel() override;
  char* GetText() override;
  double GetProgress() override;
  void UpdateSelf() override;

 private:
  class CPrompterBridge;
  // On the worker thread: the question answered on the dispatcher's thread.
  bool AskOnInterfaceThread(const char* question, bool offerAll);

  CReplacePrompter* mPrompter = nullptr;
  CPointerList mJobs;
  std::atomic<CFileCopyJob*> mCurrent;
  std::atomic<int> mFailed;
  // A question waiting for UpdateSelf.
  const char* mQuestion = nullptr;
  bool mOfferAll = false;
  bool mAnswer = false;
};

class CFileRevolvingCopier : public CListener {
 public:
  CFileRevolvingCopier();
  // A running copy is cancelled and waited for.
  ~CFileRevolvingCopier() override;

  // While a copy runs the pair waits; otherwise it is copied at once (asking
  // before replacing). Each finished copy starts the next waiting pair.
  void AddFile(const char* from, const char* to);
  // Drops the waiting pairs, cancels the copy and waits, serving the messages
  // sent to this thread, until the copy thread has finished.
  void Cancel();
  int GetPendingCount();
  CFileCopyThread& GetThread() { return mThread; }

  bool ListenToMessage(LONG message, const void* p, const void* q) override;

 private:
  void StartCopy(const CString& from, const CString& to);

  COmCriticalSection mSafe;
  std::deque<std::pair<CString, CString>> mPending;
  CFileCopyThread mThread;
};

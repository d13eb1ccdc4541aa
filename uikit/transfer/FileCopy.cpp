/*
 * Copies byte ranges of files in the background, one job after another. ExecuteSelf calls Copy on
 * each job, which settles the target path, tries a rename when that is allowed and otherwise
 * writes blocks to a new file that is committed at the end. A question about an existing target
 * crosses to the interface thread through the bridge and the mQuestion and mAnswer fields while
 * the worker waits. The revolving copier reuses one thread object and starts its next waiting pair
 * from the finish broadcast.
 */
#include "uikit/transfer/FileCopy.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "corekit/persist/StringBuffer.h"
#include "platform/win32/files.h"
#include "platform/win32/handles.h"
#include "platform/win32/message_queue.h"
#include "winkit/DirectoryUtils.h"
#include "winkit/FileUtils.h"

namespace {

bool AllZero(const unsigned char* bytes, size_t n) {
  static const unsigned char kZeros[4096] = {};
  while (n > 0) {
    // Compares in pieces of at most 4096 bytes: 10000 bytes are checked as 4096, 4096 and 1808.
    size_t part = std::min(n, sizeof kZeros);
    if (std::memcmp(bytes, kZeros, part) != 0) return false;
    bytes += part;
    n -= part;
  }
  return true;
}

}  // namespace

// ------------------------------------------------------------------ job

CFileCopyJob::CFileCopyJob() : mStart(0), mEnd(0), mCanceled(false), mOption(kFileReplaceOverwrite), mDone(0) {}

CFileCopyJob::~CFileCopyJob() = default;

CString CFileCopyJob::GetText() {
  CMultiFileSegment* segment = mSource.GetSegment(0);
  CString name = segment != nullptr ? segment->GetText() : "";
  return "Copying " + name + "...";
}

void CFileCopyJob::SetFromFilePath(const char* path) {
  mSource.Reset();
  mSource.Add(path);
  mFromPath = path ? path : "";
  mStart = 0;
  // Setting the path resets the range, so SetStart and SetEnd have effect only when called after
  // it.
  mEnd = UFileUtils::GetFileSize(path);
}

LONGLONG CFileCopyJob::GetFreeSpace(const char* folder) { return UDirectoryUtils::GetFreeDiskSpace(folder); }

bool CFileCopyJob::Copy(CReplacePrompter* prompter) {
  mCanceled = false;
  mDone = mStart;
  mCopiedPath = UFileReplace::GetFilePath(prompter, mTarget, mOption);
  if (mCopiedPath.IsEmpty()) return false;
  // A new name beside an existing target was reserved as an empty file.
  bool reserved = mCopiedPath != mTarget && UFileUtils::FileExist(mCopiedPath);
  UDirectoryUtils::EstablishPath(mCopiedPath);
  // A refused move is not a failure of the job: the copy is tried next and resets both error
  // fields.
  bool ok = (mMayMove && MoveTo(mCopiedPath)) || CopyTo(mCopiedPath);
  // Nothing of a failed copy is in place.
  if (!ok) {
    mDone = mStart;
    // Only a reserved file that is still empty is deleted; one that has content by now is left
    // alone.
    if (reserved && UFileUtils::GetFileSize(mCopiedPath) == 0) UFileUtils::DeleteFileA(mCopiedPath);
  }
  return ok;
}

bool CFileCopyJob::MoveTo(const char* target) {
  mReadFailed = false;
  mWriteError = 0;
  if (mCanceled || mFromPath.empty() || mSource.GetSegment(1) != nullptr || mStart != 0) return false;
  const std::string& from = mFromPath;
  struct stat source {};
  // A rename takes the whole file, so the range must be the whole file too: with 5000 bytes and a
  // range of 0 to 3000 the job is copied instead.
  if (::stat(from.c_str(), &source) != 0 || !S_ISREG(source.st_mode) || source.st_size != mEnd) return false;
  // A target the user may not write is not replaced; an existing one keeps
  // its mode, as a copy keeps it.
  struct stat old {};
  if (::stat(target, &old) == 0) {
    // A rename needs write access to the folder, not to the old file, so without this test a
    // read-only target would be replaced.
    if (::access(target, W_OK) != 0) return false;
    if ((old.st_mode & 07777) != (source.st_mode & 07777) && ::chmod(from.c_str(), old.st_mode & 07777) != 0)
      return false;
  }
  if (::rename(from.c_str(), target) != 0) return false;
  mDone = mEnd;
  return true;
}

bool CFileCopyJob::CopyTo(const char* target) {
  mReadFailed = false;
  mWriteError = 0;
  if (mEnd < mStart || mStart < 0) return false;
  // The new file needs room for the whole range: the old target goes only
  // after the new one is complete.
  LONGLONG freeBytes = GetFreeSpace(UFileUtils::GetPathOnly(target));
  // Needs more free space than the length: 1000 bytes with exactly 1000 free are refused. An
  // unknown amount (-1) or an empty range passes.
  if (freeBytes >= 0 && freeBytes <= GetLength() && GetLength() > 0) {
    mWriteError = ENOSPC;
    return false;
  }
  if (!mSource.Open(false)) {
    mReadFailed = true;
    return false;
  }
  if (GetLength() > 0 && mSource.SeekFromBegin(mStart) != mStart) {
    mSource.Close();
    mReadFailed = true;
    return false;
  }
  win32::AtomicFile out;
  if (!out.Open(target)) {
    mSource.Close();
    mWriteError = out.Error();
    return false;
  }
  std::unique_ptr<unsigned char[]> buffer(new unsigned char[kBlockSize]);
  bool ok = true;
  bool holes = false;
  __int64 done = mStart;
  while (!mCanceled && done < mEnd) {
    // A range of 5000000 bytes is read as 2097152, 2097152 and 805696.
    ULONG n = static_cast<ULONG>(std::min<__int64>(mEnd - done, kBlockSize));
    ULONG got = mSource.Read(buffer.get(), n);
    if (got > 0) {
      // Blocks of zeros stay holes, so that sparse files copy as such.
      bool zeros = AllZero(buffer.get(), got);
      ok = zeros ? out.Skip(got) : out.Write(buffer.get(), got);
      holes = holes || zeros;
    }
    if (!ok) break;
    done += got;
    mDone = done;
    if (got < n) break;  // the source ended early
  }
  mSource.Close();
  // A short source counts as a read failure: if 3000000 bytes are expected and the data ends at
  // 2500000, the second read comes up short and done stays below mEnd. A refused write has cleared
  // ok and does not count here.
  if (ok && !mCanceled && done != mEnd) mReadFailed = true;
  ok = ok && !mCanceled && done == mEnd;
  // A skipped block at the very end writes nothing, so the length has to be set explicitly.
  if (ok && holes) ok = out.SetSize(mEnd - mStart);
  if (ok) ok = out.Commit();
  if (!ok && !mReadFailed && !mCanceled) mWriteError = out.Error() ? out.Error() : EIO;
  out.Abandon();
  return ok;
}

// --------------------------------------------------------------- thread

// Hands the job's questions to the dispatcher's thread.
class CFileCopyThread::CPrompterBridge : public CReplacePrompter {
 public:
  explicit CPrompterBridge(CFileCopyThread* thread) : mThread(thread) {}
  bool Prompt(const char* question, bool offerAll) override {
    return mThread->AskOnInterfaceThread(question, offerAll);
  }
  void Reset() override {}

 private:
  CFileCopyThread* mThread;
};

// The object outlives each run, which lets the revolving copier hold it as a member and execute it
// again.
CFileCopyThread::CFileCopyThread() : mCurrent(nullptr), mFailed(0) { mAutoDelete = false; }

CFileCopyThread::~CFileCopyThread() { Reset(); }

void CFileCopyThread::AddJob(const char* from, const char* to, EFileReplace option) {
  auto* job = new CFileCopyJob;
  job->SetFromFilePath(from);
  job->SetToFilePath(to);
  job->SetFileOption(option);
  AddJob(job);
}

void CFileCopyThread::AddJob(CFileCopyJob* job) {
  if (job != nullptr) mJobs.Add(job);
}

void CFileCopyThread::Reset() {
  // Not to be called during a run, since ExecuteSelf and mCurrent hold plain pointers to these
  // jobs.
  for (int i = 0; i < mJobs.GetItemCount(); ++i) delete GetJob(i);
  mJobs.RemoveAll();
  mCurrent = nullptr;
}

bool CFileCopyThread::PrepareSelf(LONG) {
  // An answer given for all files holds for one run; the prompter belongs to
  // this (the user-interface) thread.
  if (mPrompter != nullptr) mPrompter->Reset();
  mFailed = 0;
  return true;
}

void CFileCopyThread::ExecuteSelf(LONG) {
  CPrompterBridge bridge(this);
  for (int i = 0; i < mJobs.GetItemCount() && !IsCanceled(); ++i) {
    CFileCopyJob* job = GetJob(i);
    mCurrent = job;
    // A skipped target counts as failed as well; jobs not reached after a cancel do not.
    if (!job->Copy(&bridge)) ++mFailed;
  }
  mCurrent = nullptr;
}

void CFileCopyThread::Cancel() {
  // Both flags are needed: the thread's stops the loop from taking another job, the job's ends its
  // block loop.
  CWorkerThread::Cancel();
  CFileCopyJob* job = mCurrent.load();
  if (job != nullptr) job->Cancel();
}

char* CFileCopyThread::GetText() {
  CFileCopyJob* job = mCurrent.load();
  return UStringBuffer::Text(job != nullptr ? job->GetText().c_str() : "");
}

double CFileCopyThread::GetProgress() {
  CFileCopyJob* current = mCurrent.load();
  __int64 total = 0;
  for (int i = 0; i < mJobs.GetItemCount(); ++i) total += GetJob(i)->GetLength();
  if (total <= 0) return 0;
  __int64 sum = 0;
  for (int i = 0; i < mJobs.GetItemCount(); ++i) {
    // Jobs before the current one count in full. With lengths 100, 300 and 100 and 150 bytes done
    // of the second, the result is 250 / 500 = 0.5. Without a current job all lengths are added,
    // which gives 1.
    CFileCopyJob* job = GetJob(i);
    if (job == current) {
      sum += job->GetDone();
      break;
    }
    sum += job->GetLength();
  }
  return static_cast<double>(sum) / static_cast<double>(total);
}

bool CFileCopyThread::AskOnInterfaceThread(const char* question, bool offerAll) {
  if (mPrompter == nullptr || GetDispatcher() == nullptr) return false;
  mQuestion = question;
  mOfferAll = offerAll;
  mAnswer = false;
  Update();  // returns once UpdateSelf has run on the dispatcher's thread
  // Cleared so that a later Update without a question does not prompt again.
  mQuestion = nullptr;
  return mAnswer;
}

void CFileCopyThread::UpdateSelf() {
  if (mQuestion != nullptr && mPrompter != nullptr) mAnswer = mPrompter->Prompt(mQuestion, mOfferAll);
  CWorkerThread::UpdateSelf();
}

// ------------------------------------------------------------ revolving

CFileRevolvingCopier::CFileRevolvingCopier() { mThread.AddListener(this); }

CFileRevolvingCopier::~CFileRevolvingCopier() {
  // A running copy would outlive its object: it is stopped first.
  if (mThread.IsRunning()) Cancel();
  mThread.RemoveListener(this);
}

void CFileRevolvingCopier::AddFile(const char* from, const char* to) {
  if (from == nullptr || to == nullptr) return;
  {
    COmSingleLock lock(mSafe, true);
    if (mThread.IsRunning()) {
      mPending.emplace_back(from, to);
      return;
    }
  }
  StartCopy(from, to);
}

void CFileRevolvingCopier::StartCopy(const CString& from, const CString& to) {
  mThread.Reset();
  mThread.AddJob(from, to, kFileReplaceAsk);
  mThread.Execute(0);
}

void CFileRevolvingCopier::Cancel() {
  {
    COmSingleLock lock(mSafe, true);
    // Emptied before the cancel, so that the finish broadcast finds no pair to start.
    mPending.clear();
  }
  mThread.Cancel();
  // The worker's Finish waits until the window's thread has handled its message. A plain wait on
  // that thread would block both for good.
  win32::WaitServingSentMessages([this] { return !mThread.IsRunning(); }, INFINITE);
}

int CFileRevolvingCopier::GetPendingCount() {
  COmSingleLock lock(mSafe, true);
  return static_cast<int>(mPending.size());
}

bool CFileRevolvingCopier::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message != kWorkerThreadFinishedMessage || p != &mThread) return CListener::ListenToMessage(message, p, q);
  std::pair<CString, CString> next;
  {
    COmSingleLock lock(mSafe, true);
    if (mPending.empty()) return true;
    next = std::move(mPending.front());
    mPending.pop_front();
  }
  // The finished run has already cleared its handle, so the same thread object can drop its old
  // jobs and execute again from inside the broadcast.
  StartCopy(next.first, next.second);
  return true;
}

/*
 * Performs one HTTP transfer per run: Download fetches the address block by block into a file that
 * is committed only when complete, and Reset then releases whatever is left. The counters and the
 * result are atomic because other threads may read them during the run; the address, path and
 * limits are not, so they must be set before it starts.
 */
#include "uikit/transfer/HttpDownload.h"

#include <algorithm>

#include "corekit/persist/StringBuffer.h"
#include "platform/mfc/inet.h"
#include "platform/win32/files.h"
#include "uikit/transfer/WebXml.h"

CHttpDownloadThread::CHttpDownloadThread() : mLength(0), mDone(0), mOk(true) { mAutoDelete = false; }

CHttpDownloadThread::~CHttpDownloadThread() { Reset(); }

void CHttpDownloadThread::Reset() {
  if (mHttpFile) mHttpFile->Close();
  mHttpFile.reset();
  mOutFile.reset();  // an unfinished file is removed
  mLength = 0;
  mDone = 0;
}

void CHttpDownloadThread::ExecuteSelf(LONG) {
  mDone = 0;
  mOk = true;
  mOk = Download();
  // Length and done return to 0 here, so after a run only IsOk tells the outcome.
  Reset();
}

bool CHttpDownloadThread::Download() {
  CInternetSession session(kWebAgent, 1, INTERNET_OPEN_TYPE_PRECONFIG);
  // The limits are capped because a ULONG above 0x7FFFFFFF would turn negative as a LONG.
  session.SetTimeouts(session.GetConnectTimeout(), static_cast<LONG>(std::min<ULONG>(mSpeedWindow, 0x7FFFFFFF)));
  session.SetSpeedFloor(static_cast<LONG>(std::min<ULONG>(mSpeedFloor, 0x7FFFFFFF)));
  session.SetTimeLimit(static_cast<LONG>(std::min<ULONG>(mTimeLimit, 0x7FFFFFFF)));
  session.SetAbortCheck([this] { return IsCanceled(); });
  session.SetSizeLimit(mSizeLimit);
  session.SetAllowedHosts(mAllowedHosts);
  mHttpFile.reset(session.OpenURL(mUrl));
  DWORD status = 0;
  if (!mHttpFile || !mHttpFile->QueryInfoStatusCode(status) || status < 200 || status >= 300) return false;
  LONGLONG length = mHttpFile->GetContentLength();
  bool known = length >= 0;
  mLength = known ? static_cast<ULONGLONG>(length) : 0;
  mOutFile = std::make_unique<win32::AtomicFile>();
  if (!mOutFile->Open(static_cast<LPCSTR>(mOutPath))) return false;

  char buffer[kBlockSize];
  ULONGLONG done = 0;
  bool complete = false;
  while (!IsCanceled()) {
    if (known && done >= static_cast<ULONGLONG>(length)) {
      complete = true;
      break;
    }
    // A length of 20000 is read as 8192, 8192 and 3616 bytes, so with a known length any short
    // read means a broken transfer.
    UINT n =
        known ? static_cast<UINT>(std::min<ULONGLONG>(static_cast<ULONGLONG>(length) - done, kBlockSize)) : kBlockSize;
    UINT got = mHttpFile->Read(buffer, n);
    if (got > 0 && !mOutFile->Write(buffer, got)) break;
    done += got;
    mDone = done;
    if (got < n) {
      // Short: the end of an answer without length, or a broken transfer.
      complete = !known && !mHttpFile->HasFailed();
      break;
    }
  }
  // A cancel that comes after the last block still discards the file.
  if (complete && !IsCanceled()) return mOutFile->Commit();
  mOutFile->Abandon();
  return false;
}

char* CHttpDownloadThread::GetText() {
  int slash = mUrl.ReverseFind('/');
  CString name = slash >= 0 ? mUrl.Mid(slash + 1) : mUrl;
  return UStringBuffer::Text(("Downloading " + name + "...").c_str());
}

double CHttpDownloadThread::GetProgress() {
  ULONGLONG length = mLength.load();
  return length == 0 ? 0.0 : static_cast<double>(mDone.load()) / static_cast<double>(length);
}

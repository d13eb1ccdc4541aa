// Downloading one address into one file on a worker thread, with a text and
// progress for a progress dialog.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/CString.h"
#include "uikit/threads/WorkerThread.h"

class CHttpFile;
namespace win32 {
class AtomicFile;
}

class CHttpDownloadThread : public CWorkerThread {
 public:
  static constexpr UINT kBlockSize = 8192;

  CHttpDownloadThread();
  ~CHttpDownloadThread() override;

  void SetUrl(const char* url) { mUrl = url; }
  const CString& GetUrl() const { return mUrl; }
  void SetOutPath(const char* path) { mOutPath = path; }
  const CString& GetOutPath() const { return mOutPath; }
  // Closes what a run left open; length and done become 0.
  void Reset();

  // Limits of a run: a download that gets fewer than floor bytes a second,
  // averaged over window seconds, has stalled; one that takes longer than
  // the time limit (0: none) as a whole has failed. A cancel ends a run
  // within a fraction of a second, also while the server sends nothing.
  static constexpr ULONG kDefaultSpeedFloor = 512;  // bytes a second
  static constexpr ULONG kDefaultSpeedWindow = 60;  // seconds
  static constexpr ULONG kDefaultTimeLimit = 7200;  // seconds
  void SetSpeedFloor(ULONG bytesPerSecond, ULONG windowSeconds) {
    mSpeedFloor = bytesPerSecond;
    mSpeedWindow = windowSeconds;
  }
  void SetTimeLimit(ULONG seconds) { mTimeLimit = seconds; }
  // Bytes the answer may hold: a larger one fails as soon as that is known.
  static constexpr ULONGLONG kDefaultSizeLimit = 1ULL << 30;
  void SetSizeLimit(ULONGLONG bytes) { mSizeLimit = bytes; }
  // The hosts the address and every redirect must go to, over https://
  // only; empty: any http:// or https:// address.
  void SetAllowedHosts(std::vector<std::string> hosts) { mAllowedHosts = std::move(hosts); }
  const std::vector<std::string>& GetAllowedHosts() const { return mAllowedHosts; }

  // The download. The data goes to a new file beside the output path, which
  // replaces the output only when the whole answer arrived; an answer without
  // a length is complete when the server ends it properly.
  void ExecuteSelf(LONG parameter) override;
  // The last run received and wrote the whole content.
  bool IsOk() const { return mOk.load(); }
  // "Downloading <last part of the address>..."
  char* GetText() override;
  // done / length; 0 while the length is not known.
  double GetProgress() override;
  ULONGLONG GetLength() const { return mLength.load(); }
  ULONGLONG GetDone() const { return mDone.load(); }

 private:
  bool Download();

  CString mUrl;
  CString mOutPath;
  std::unique_ptr<CHttpFile> mHttpFile;
  std::unique_ptr<win32::AtomicFile> mOutFile;
  std::atomic<ULONGLONG> mLength;
  std::atomic<ULONGLONG> mDone;
  std::atomic<bool> mOk;
  ULONG mSpeedFloor = kDefaultSpeedFloor;
  ULONG mSpeedWindow = kDefaultSpeedWindow;
  ULONG mTimeLimit = kDefaultTimeLimit;
  ULONGLONG mSizeLimit = kDefaultSizeLimit;
  std::vector<std::string> mAllowedHosts;
};

// The local file a transfer writes: created new beside its final path, it
// replaces the final file only when the transfer completed.
#pragma once

#include <string>

class CTransferFile {
 public:
  CTransferFile() = default;
  CTransferFile(const CTransferFile&) = delete;
  CTransferFile& operator=(const CTransferFile&) = delete;
  // An unfinished file is removed.
  ~CTransferFile();

  // A new, exclusive file next to finalPath; false when none can be made.
  // The file takes the permissions of an existing final file.
  bool Create(const char* finalPath);
  bool IsOpen() const { return mFd >= 0; }
  // All bytes, or false (disk full, write error).
  bool Write(const void* bytes, size_t length);
  // Leaves a hole of length bytes (the file grows when SetSize follows).
  bool Skip(size_t length);
  bool SetSize(long long size);
  // complete: the data is flushed and the file renamed over the final path;
  // otherwise, or when that fails, it is removed. True when it is in place.
  bool Finish(bool complete);

 private:
  int mFd = -1;
  std::string mTempPath;
  std::string mFinalPath;
};

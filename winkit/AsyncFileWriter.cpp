/*
 * Writes the controller's blocks to a file with pwrite. WriteData hands bytes to the base class,
 * and ReallyWriteData puts each block at mNextOffset and reports it consumed. mFailed carries a
 * failed block back to WriteData, and mPosition grows only when the whole call succeeded.
 */
#include "winkit/AsyncFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// A buffer that remembers where in the file its block goes.
class CFileBuffer : public CDataBuffer {
 public:
  uint64_t mOffset = 0;
};

// pwrite may write less than asked, so the loop moves on by the bytes written until none remain;
// an interrupted call is simply repeated.
bool WriteAll(int fd, const unsigned char* bytes, size_t length, uint64_t offset) {
  while (length > 0) {
    ssize_t n = pwrite(fd, bytes, length, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += n;
    length -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

}  // namespace

CAsyncFileWriter::CAsyncFileWriter()
    : mFilePath{}, mCreateNew(true), mFile(-1), mPosition(0), mNextOffset(0), mFailed(false) {}

CAsyncFileWriter::~CAsyncFileWriter() { Release(); }

void CAsyncFileWriter::SetFilePath(const char* path, bool createNew) {
  std::strncpy(mFilePath, path != nullptr ? path : "", MAX_PATH - 1);
  mFilePath[MAX_PATH - 1] = '\0';
  mCreateNew = createNew;
}

void CAsyncFileWriter::GetFilePath(char* destination) const {
  if (destination != nullptr) std::memcpy(destination, mFilePath, MAX_PATH);
}

bool CAsyncFileWriter::Create() {
  SetBuffers(new CFileBuffer, new CFileBuffer);
  return true;
}

bool CAsyncFileWriter::IsOpen() { return mFile >= 0; }

bool CAsyncFileWriter::OpenSelf() {
  if (mFilePath[0] == '\0') return false;
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (mCreateNew ? O_TRUNC : 0);
  int fd = open(mFilePath, flags, 0644);
  if (fd < 0) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    close(fd);
    return false;
  }
  mFile = fd;
  // O_TRUNC has already acted, so a new file starts at 0, while an existing file of 500 bytes
  // being continued starts at 500.
  mPosition = mNextOffset = static_cast<uint64_t>(st.st_size);
  mFailed = false;
  return true;
}

void CAsyncFileWriter::CloseSelf() {
  close(mFile);
  mFile = -1;
}

bool CAsyncFileWriter::WriteData(const void* bytes, DWORD length) {
  mFailed = false;
  bool ok = CBufferController::WriteData(bytes, length) && !mFailed;
  if (ok) mPosition += length;
  return ok;
}

bool CAsyncFileWriter::ReallyWriteData(CDataBuffer* buffer) {
  // The cast holds because Create supplies CFileBuffer objects for both buffers.
  auto* block = static_cast<CFileBuffer*>(buffer);
  block->mOffset = mNextOffset;
  CBufferController::ReallyWriteData(buffer);
  bool written = mFile >= 0 && WriteAll(mFile, buffer->GetBuffer(), buffer->GetBufferSize(), block->mOffset);
  if (written) {
    // Advances only after success, so the block after a failed one is given the same offset.
    mNextOffset += buffer->GetBufferSize();
  } else {
    mFailed = true;
  }
  ReachEnd();  // the write is complete
  return written;
}

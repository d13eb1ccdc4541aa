/*
 * Joins several files into one logical file by giving each segment a start position equal to the
 * total length of those before it. Open sets these positions and makes the first segment current;
 * seeks then pick the segment through FindSegment, and reads and writes run on from the current
 * one. The range class shifts positions in its FindSegment override, so the inherited seeking
 * works inside the window. Segment lengths are taken at Open and are not refreshed afterwards.
 */
#include "winkit/MultiFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "corekit/persist/StringBuffer.h"

// ------------------------------------------------------------------ segment

CMultiFileSegment::~CMultiFileSegment() { Close(); }

void CMultiFileSegment::SetFilePath(const char* path) {
  mPath = path ? std::string(path).substr(0, MAX_PATH - 1) : std::string();
}

bool CMultiFileSegment::Open(bool write) {
  Close();
  mFd = ::open(mPath.c_str(), (write ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (mFd < 0) return false;
  struct stat st {};
  // A directory can also be opened for reading, so the type is checked: only a regular file's size
  // can serve as the segment length.
  if (::fstat(mFd, &st) != 0 || !S_ISREG(st.st_mode)) {
    Close();
    return false;
  }
  mLength = static_cast<ULONGLONG>(st.st_size);
  mPhysical = 0;  // a new handle starts at the file's beginning
  return true;
}

// May be called repeatedly, as the descriptor is set to -1. Length and position keep their last
// values.
void CMultiFileSegment::Close() {
  if (mFd >= 0) ::close(mFd);
  mFd = -1;
}

ULONGLONG CMultiFileSegment::Seek(ULONGLONG position) {
  if (mFd < 0) return mPhysical;
  off_t at = ::lseek(mFd, static_cast<off_t>(position), SEEK_SET);
  // A failed seek leaves the recorded position where it was, in step with the descriptor.
  if (at >= 0) mPhysical = static_cast<ULONGLONG>(at);
  return mPhysical;
}

ULONG CMultiFileSegment::Read(void* bytes, ULONG length) {
  if (mFd < 0 || !bytes) return 0;
  ULONG done = 0;
  // One read call may deliver less than asked, so the loop goes on until the length is reached,
  // the file ends or an error other than an interruption occurs.
  while (done < length) {
    ssize_t n = ::read(mFd, static_cast<char*>(bytes) + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<ULONG>(n);
  }
  mPhysical += done;
  return done;
}

ULONG CMultiFileSegment::Write(const void* bytes, ULONG length) {
  if (mFd < 0 || !bytes || mPhysical >= mLength) return 0;
  // Cuts the write at the segment's end: at position 90 of 100, a request for 20 bytes writes 10,
  // and CMultiFile::Write puts the rest into the next segment.
  ULONG room = static_cast<ULONG>(std::min<ULONGLONG>(length, mLength - mPhysical));
  ULONG done = 0;
  while (done < room) {
    ssize_t n = ::write(mFd, static_cast<const char*>(bytes) + done, room - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<ULONG>(n);
  }
  mPhysical += done;
  return done;
}

// The name after the last slash (the file helpers' rule; kept here so that the
// filter module compiles this file without them).
char* CMultiFileSegment::GetText() const {
  const size_t slash = mPath.rfind('/');
  return UStringBuffer::Text(slash == std::string::npos ? mPath.c_str() : mPath.c_str() + slash + 1);
}

// --------------------------------------------------------------- multi-file

CMultiFile::CMultiFile() = default;

CMultiFile::~CMultiFile() {
  // Not the virtual Reset: a derived part is gone by now.
  CMultiFile::Reset();
}

CMultiFileSegment* CMultiFile::GetSegment(int index) const {
  return static_cast<CMultiFileSegment*>(mSegments.GetAt(index));
}

void CMultiFile::Add(const char* path) {
  auto* s = new CMultiFileSegment;
  s->SetFilePath(path);
  mSegments.Add(s);
}

void CMultiFile::Reset() {
  for (int i = 0; i < mSegments.GetItemCount(); ++i) delete GetSegment(i);
  mSegments.RemoveAll();
  // The current segment was deleted above, so the pointer must not outlive it.
  mCurrent = nullptr;
  mSize = 0;
}

bool CMultiFile::Open(bool write) {
  if (mSegments.GetItemCount() == 0) return false;
  // Segments behind one that fails stay closed, also on a second Open.
  Close();
  mSize = 0;
  bool ok = true;
  for (int i = 0; i < mSegments.GetItemCount(); ++i) {
    CMultiFileSegment* s = GetSegment(i);
    // Files of 100 and 50 bytes get the starts 0 and 100, and mSize ends at 150. After a failure
    // mSize covers only the segments opened before it.
    s->SetStartPosition(mSize);
    if (!s->Open(write)) {
      ok = false;
      break;
    }
    mSize += s->GetFileLength();
  }
  mCurrent = GetSegment(0);
  return ok;
}

void CMultiFile::Close() {
  for (int i = 0; i < mSegments.GetItemCount(); ++i) GetSegment(i)->Close();
  mCurrent = nullptr;
}

LONGLONG CMultiFile::Seek(LONGLONG offset, ULONG origin) {
  switch (origin) {
    case 0:
      return SeekFromBegin(offset);
    case 1:
      return SeekFromCurrent(offset);
    case 2:
      return SeekFromEnd(offset);
    default:
      return 0;
  }
}

LONGLONG CMultiFile::SeekFromBegin(LONGLONG position) {
  ULONGLONG inner = 0;
  // The end itself lies in no segment: with 150 bytes, position 150 gives 0 and leaves none
  // current, so reads and writes do nothing until the next successful seek.
  mCurrent = position < 0 ? nullptr : FindSegment(static_cast<ULONGLONG>(position), inner);
  if (!mCurrent) return 0;
  mCurrent->Seek(inner);
  return position;
}

LONGLONG CMultiFile::SeekFromCurrent(LONGLONG offset) {
  return SeekFromBegin(static_cast<LONGLONG>(GetPhysicalPosition()) + offset);
}

// The offset counts backwards and is subtracted: with 150 bytes, offset 10 goes to 140.
LONGLONG CMultiFile::SeekFromEnd(LONGLONG offset) { return SeekFromBegin(static_cast<LONGLONG>(mSize) - offset); }

// Runs step(segment, bytes done so far, bytes left) across segment borders. With files of 100 and
// 50 bytes, 30 bytes from position 90 take 10 from the first and 20 from the second. A transfer
// that ends exactly at a border leaves the earlier segment current; the next call moves on.
template <typename Step>
ULONG CMultiFile::transfer(ULONG length, Step step) {
  if (!mCurrent) return 0;
  ULONG done = 0;
  for (;;) {
    done += step(mCurrent, done, length - done);
    if (done >= length) break;
    int index = mSegments.GetIndex(mCurrent);
    if (index < 0 || index + 1 >= mSegments.GetItemCount()) break;
    mCurrent = GetSegment(index + 1);
    if (!mCurrent->IsOpen()) break;
    // Earlier use may have left this segment's descriptor anywhere, so it is rewound before going
    // on.
    mCurrent->Seek(0);
  }
  return done;
}

ULONG CMultiFile::Read(void* bytes, ULONG length) {
  if (!bytes) return 0;
  return transfer(
      length, [bytes](CMultiFileSegment* s, ULONG at, ULONG n) { return s->Read(static_cast<char*>(bytes) + at, n); });
}

ULONG CMultiFile::Write(const void* bytes, ULONG length) {
  if (!bytes) return 0;
  return transfer(length, [bytes](CMultiFileSegment* s, ULONG at, ULONG n) {
    return s->Write(static_cast<const char*>(bytes) + at, n);
  });
}

// Adds the lengths before the current segment to the position inside it. With no current segment
// the result is the total length.
ULONGLONG CMultiFile::GetPhysicalPosition() const {
  ULONGLONG sum = 0;
  for (int i = 0; i < mSegments.GetItemCount(); ++i) {
    CMultiFileSegment* s = GetSegment(i);
    if (s == mCurrent) return sum + s->GetPhysicalPosition();
    sum += s->GetFileLength();
  }
  return sum;
}

ULONGLONG CMultiFile::GetSize() const {
  ULONGLONG sum = 0;
  for (int i = 0; i < mSegments.GetItemCount(); ++i) sum += GetSegment(i)->GetFileLength();
  return sum;
}

CMultiFileSegment* CMultiFile::FindSegment(ULONGLONG position, ULONGLONG& inner) const {
  for (int i = 0; i < mSegments.GetItemCount(); ++i) {
    CMultiFileSegment* s = GetSegment(i);
    if (!s->IsOpen()) continue;
    ULONGLONG start = s->GetStartPosition();
    // The end is exclusive, so position 100 after a 100-byte file belongs to the next segment at
    // inner 0, and an empty segment is never chosen.
    if (start <= position && position < start + s->GetFileLength()) {
      inner = position - start;
      return s;
    }
  }
  return nullptr;
}

char* CMultiFile::GetText() const { return mCurrent ? mCurrent->GetText() : UStringBuffer::Text(""); }

// -------------------------------------------------------------------- range

void CMultiFileRange::Reset() {
  CMultiFile::Reset();
  mStart = mEnd = 0;
}

bool CMultiFileRange::Open(bool write) {
  bool ok = CMultiFile::Open(write);
  // The base class starts at the first file's beginning; this moves to the window's start. The
  // start must therefore be set before Open, or a seek must follow it.
  SeekFromBegin(0);
  return ok;
}

void CMultiFileRange::Close() { CMultiFile::Close(); }

LONGLONG CMultiFileRange::Seek(LONGLONG offset, ULONG origin) { return CMultiFile::Seek(offset, origin); }

LONGLONG CMultiFileRange::SeekFromCurrent(LONGLONG offset) {
  // The physical position counts from the first file, so the start is taken off: at 130 with start
  // 120, offset 5 seeks to 15 in the window.
  return SeekFromBegin(static_cast<LONGLONG>(GetPhysicalPosition()) - static_cast<LONGLONG>(mStart) + offset);
}

LONGLONG CMultiFileRange::SeekFromEnd(LONGLONG offset) {
  return SeekFromBegin(static_cast<LONGLONG>(GetSize()) - offset);
}

ULONG CMultiFileRange::Read(void* bytes, ULONG length) {
  if (mEnd != 0) {
    ULONGLONG at = GetPhysicalPosition();
    if (at >= mEnd) return 0;
    // Both values count from the first file: with end 140 and position 130, a request for 30 bytes
    // is cut to 10.
    length = static_cast<ULONG>(std::min<ULONGLONG>(length, mEnd - at));
  }
  return CMultiFile::Read(bytes, length);
}

ULONGLONG CMultiFileRange::GetSize() const {
  ULONGLONG end = mEnd != 0 ? mEnd : CMultiFile::GetSize();
  // An end at or before the start gives 0, since the unsigned difference would wrap around.
  return end > mStart ? end - mStart : 0;
}

CMultiFileSegment* CMultiFileRange::FindSegment(ULONGLONG position, ULONGLONG& inner) const {
  // Turns a window position into one of the whole sequence. The end is not checked here; Read
  // applies it.
  return CMultiFile::FindSegment(mStart + position, inner);
}

// A sequence of existing files read and written as one logical file, and a
// window of such a file. Positions and sizes are 64-bit throughout.
#pragma once

#include <string>

#include "corekit/persist/PointerList.h"
#include "platform/win32/types.h"

class CMultiFileSegment {
 public:
  CMultiFileSegment() = default;
  CMultiFileSegment(const CMultiFileSegment&) = delete;
  CMultiFileSegment& operator=(const CMultiFileSegment&) = delete;
  virtual ~CMultiFileSegment();

  void SetFilePath(const char* path);
  // Opens the existing file for reading (and writing); takes its length.
  bool Open(bool write);
  void Close();
  bool IsOpen() const { return mFd >= 0; }
  void SetStartPosition(ULONGLONG position) { mStart = position; }
  ULONGLONG GetStartPosition() const { return mStart; }
  ULONGLONG GetPhysicalPosition() const { return mPhysical; }
  ULONGLONG GetFileLength() const { return mLength; }
  // Moves to the position from the file's start; the new position.
  ULONGLONG Seek(ULONGLONG position);
  // Bytes read (0 on failure) / written; a write never grows the file.
  ULONG Read(void* bytes, ULONG length);
  ULONG Write(const void* bytes, ULONG length);
  // The file name without its folder (scratch text).
  char* GetText() const;

 private:
  std::string mPath;
  int mFd = -1;
  ULONGLONG mStart = 0;
  ULONGLONG mLength = 0;
  ULONGLONG mPhysical = 0;
};

class CMultiFile {
 public:
  CMultiFile();
  CMultiFile(const CMultiFile&) = delete;
  CMultiFile& operator=(const CMultiFile&) = delete;
  virtual ~CMultiFile();

  virtual void Add(const char* path);
  virtual void Reset();
  // Opens every segment in order and gives each its start position; stops at
  // the first that fails. True when there is a segment and all opened.
  virtual bool Open(bool write);
  virtual void Close();
  // origin 0 from the beginning, 1 from the current position, 2 back from the
  // end; another origin gives 0 and moves nothing.
  virtual LONGLONG Seek(LONGLONG offset, ULONG origin);
  // The position, or 0 when no segment holds it (then no segment is current).
  virtual LONGLONG SeekFromBegin(LONGLONG position);
  virtual LONGLONG SeekFromCurrent(LONGLONG offset);
  virtual LONGLONG SeekFromEnd(LONGLONG offset);
  // Reads on into the next segments until length bytes are done or the data ends.
  virtual ULONG Read(void* bytes, ULONG length);
  virtual ULONG Write(const void* bytes, ULONG length);
  ULONGLONG GetPhysicalPosition() const;
  virtual ULONGLONG GetSize() const;
  // The segment holding the logical position, and the position inside it.
  virtual CMultiFileSegment* FindSegment(ULONGLONG position, ULONGLONG& inner) const;
  char* GetText() const;

  int GetSegmentCount() const { return mSegments.GetItemCount(); }
  CMultiFileSegment* GetSegment(int index) const;

 protected:
  CPointerList mSegments;  // of owned CMultiFileSegment*
  CMultiFileSegment* mCurrent = nullptr;
  ULONGLONG mSize = 0;

 private:
  template <typename Step>
  ULONG transfer(ULONG length, Step step);
};

// A window [start, end) of a multi-file; end 0 means the end of the last
// segment. Positions given and returned are relative to start.
class CMultiFileRange : public CMultiFile {
 public:
  CMultiFileRange() = default;

  void SetStart(ULONGLONG start) { mStart = start; }
  void SetEnd(ULONGLONG end) { mEnd = end; }
  ULONGLONG GetStart() const { return mStart; }
  ULONGLONG GetEnd() const { return mEnd; }

  void Reset() override;
  bool Open(bool write) override;
  void Close() override;
  LONGLONG Seek(LONGLONG offset, ULONG origin) override;
  LONGLONG SeekFromCurrent(LONGLONG offset) override;
  LONGLONG SeekFromEnd(LONGLONG offset) override;
  // Never reads past end; writes are not limited.
  ULONG Read(void* bytes, ULONG length) override;
  ULONGLONG GetSize() const override;
  CMultiFileSegment* FindSegment(ULONGLONG position, ULONGLONG& inner) const override;

 private:
  ULONGLONG mStart = 0;
  ULONGLONG mEnd = 0;
};

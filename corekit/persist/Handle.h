// Growable byte buffers: the plain handle, and handles that carry a frame
// description or four time stamps with their bytes; a pair of file positions.
#pragma once

#include "platform/win32/types.h"

// Pixel layout code of raw frames (defined with the video library).
enum EColorFormat : int32_t;

class CHandle {
 public:
  CHandle();
  CHandle(const CHandle& other);
  CHandle& operator=(const CHandle& other);
  virtual ~CHandle();

  // Frees the block; size and allocation become 0.
  virtual void Clear();

  // Makes the used size n, growing the block when n exceeds it; with keep the
  // used bytes survive a growth. New bytes are not cleared.
  void Allocate(ULONG n, bool keep);
  // The block size that growing to n chooses.
  static ULONG GetAllocationSize(ULONG n);

  ULONG GetAllocatedSize() const { return mAllocated; }
  ULONG GetSize() const { return mSize; }
  // Sets the used size without touching the block (the caller keeps it within
  // the allocation).
  void SetSize(ULONG n) { mSize = n; }

  BYTE* GetBuffer() { return mBuffer; }
  const BYTE* GetBuffer() const { return mBuffer; }
  BYTE* GetPtr(ULONG offset) { return mBuffer + offset; }
  const BYTE* GetPtr(ULONG offset) const { return mBuffer + offset; }

  // Appends length bytes at the end.
  void Append(const void* bytes, ULONG length);
  // Text accumulation: joins the text to the NUL-terminated text held.
  void Append(const char* text);
  // Appends length zero bytes.
  void AppendZero(ULONG length);
  // Inserts length bytes at position (not beyond the size).
  void Insert(const void* bytes, ULONG length, ULONG position);
  // Takes length bytes out at position, closing the gap; the block stays.
  void Remove(ULONG position, ULONG length);

 private:
  // Offset of p inside the block, -1 when it lies elsewhere.
  int64_t OffsetOf(const void* p) const;

  BYTE* mBuffer;
  ULONG mSize;
  ULONG mAllocated;
};

// A handle holding the pixels of one frame, with the frame's description.
class CImageHandle : public CHandle {
 public:
  CImageHandle();
  CImageHandle(const CImageHandle& other) = default;
  CImageHandle& operator=(const CImageHandle& other);
  ~CImageHandle() override;

  // Clears the bytes and resets the description.
  void Clear() override;

  // Colour format of the frame (0 for none).
  void SetColor(EColorFormat color) { mColor = color; }
  EColorFormat GetColor() const { return mColor; }
  void SetTopDown(bool topDown) { mTopDown = topDown; }
  bool GetTopDown() const { return mTopDown; }
  void SetImageWidth(WORD v) { mImageWidth = v; }
  WORD GetImageWidth() const { return mImageWidth; }
  void SetImageHeight(WORD v) { mImageHeight = v; }
  WORD GetImageHeight() const { return mImageHeight; }
  void SetBufferWidth(WORD v) { mBufferWidth = v; }
  WORD GetBufferWidth() const { return mBufferWidth; }
  void SetBufferHeight(WORD v) { mBufferHeight = v; }
  WORD GetBufferHeight() const { return mBufferHeight; }

 private:
  EColorFormat mColor;
  bool mTopDown;
  WORD mImageWidth;
  WORD mImageHeight;
  WORD mBufferWidth;
  WORD mBufferHeight;
};

// A handle with four time stamps.
class CTimedData : public CHandle {
 public:
  CTimedData();
  CTimedData(const CTimedData& other) = default;
  CTimedData& operator=(const CTimedData& other);
  ~CTimedData() override;

  void SetStart(double v) { mStart = v; }
  double GetStart() const { return mStart; }
  void SetEnd(double v) { mEnd = v; }
  double GetEnd() const { return mEnd; }
  void SetMediaStart(double v) { mMediaStart = v; }
  double GetMediaStart() const { return mMediaStart; }
  void SetMediaEnd(double v) { mMediaEnd = v; }
  double GetMediaEnd() const { return mMediaEnd; }

 private:
  double mStart;
  double mEnd;
  double mMediaStart;
  double mMediaEnd;
};

// A pair of 64-bit file positions.
class CFileRange {
 public:
  CFileRange() : mStart(0), mEnd(0) {}
  CFileRange(const CFileRange&) = default;
  CFileRange& operator=(const CFileRange&) = default;
  virtual ~CFileRange();

  void SetStart(LONGLONG v) { mStart = v; }
  LONGLONG GetStart() const { return mStart; }
  void SetEnd(LONGLONG v) { mEnd = v; }
  LONGLONG GetEnd() const { return mEnd; }

 private:
  LONGLONG mStart;
  LONGLONG mEnd;
};

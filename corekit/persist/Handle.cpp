/*
 * Implements byte buffers that keep the used size apart from the allocated size, so that repeated
 * appends need not reallocate each time. Append, AppendZero and Insert go through Allocate, which
 * may move the block and leave earlier pointers into it stale. The derived handles let CHandle
 * copy the bytes and then copy their own fields.
 */
#include "corekit/persist/Handle.h"

#include <cstdlib>
#include <cstring>
#include <vector>

CHandle::CHandle() : mBuffer(nullptr), mSize(0), mAllocated(0) {}

CHandle::CHandle(const CHandle& other) : CHandle() {
  if (other.mSize) Append(other.mBuffer, other.mSize);
}

CHandle& CHandle::operator=(const CHandle& other) {
  if (this == &other) return *this;
  // The qualified name bypasses overrides of Clear: only the bytes are replaced here, and derived
  // classes assign their own fields.
  CHandle::Clear();
  if (other.mSize) Append(other.mBuffer, other.mSize);
  return *this;
}

CHandle::~CHandle() { CHandle::Clear(); }

void CHandle::Clear() {
  std::free(mBuffer);
  mBuffer = nullptr;
  mSize = 0;
  mAllocated = 0;
}

// Roughly twice n in steps of 256: 100 gives 256 and 128 gives 512.
ULONG CHandle::GetAllocationSize(ULONG n) { return (n / 128 + 1) * 256; }

void CHandle::Allocate(ULONG n, bool keep) {
  // The block never shrinks here; a smaller n changes only the used size.
  if (n > mAllocated) {
    // Computed in 64 bits: a request near 4 GB must not wrap to a small block.
    uint64_t want = (static_cast<uint64_t>(n) / 128 + 1) * 256;
    // When the doubled size does not fit in 32 bits, the block gets exactly n bytes.
    ULONG size = want > 0xFFFFFFFFu ? n : static_cast<ULONG>(want);
    BYTE* block = static_cast<BYTE*>(std::malloc(size));
    if (!block) std::abort();
    // mSize still holds the old size here, because it is set last, and the old block must be
    // copied before it is freed.
    if (keep && mSize && mBuffer) std::memcpy(block, mBuffer, mSize);
    std::free(mBuffer);
    mBuffer = block;
    mAllocated = size;
  }
  mSize = n;
}

int64_t CHandle::OffsetOf(const void* p) const {
  const BYTE* b = static_cast<const BYTE*>(p);
  // The range tested is the whole allocation, not just the used part.
  if (!mBuffer || b < mBuffer || b >= mBuffer + mAllocated) return -1;
  return b - mBuffer;
}

void CHandle::Append(const void* bytes, ULONG length) {
  if (!length) return;
  ULONG old = mSize;
  // The bytes may live inside this handle: find them again after the growth.
  int64_t offset = OffsetOf(bytes);
  Allocate(old + length, true);
  std::memmove(mBuffer + old, offset >= 0 ? mBuffer + offset : bytes, length);
}

void CHandle::Append(const char* text) {
  if (!text) return;
  ULONG add = static_cast<ULONG>(std::strlen(text));
  int64_t offset = OffsetOf(text);
  // The new text starts at the first NUL held, or at the end of the used bytes if there is none,
  // so it overwrites the earlier terminators.
  ULONG have = mSize ? static_cast<ULONG>(strnlen(reinterpret_cast<const char*>(mBuffer), mSize)) : 0;
  // Two terminators are kept and counted in the size: "ab" on an empty handle gives size 4, and
  // joining "c" then gives 5.
  Allocate(have + add + 2, true);
  std::memmove(mBuffer + have, offset >= 0 ? mBuffer + offset : reinterpret_cast<const BYTE*>(text), add);
  mBuffer[have + add] = 0;
  mBuffer[have + add + 1] = 0;
}

void CHandle::AppendZero(ULONG length) {
  ULONG old = mSize;
  Allocate(old + length, true);
  if (length) std::memset(mBuffer + old, 0, length);
}

void CHandle::Insert(const void* bytes, ULONG length, ULONG position) {
  if (!length) return;
  if (OffsetOf(bytes) >= 0) {
    // Bytes of this handle: the move below would shift them.
    std::vector<BYTE> copy(static_cast<const BYTE*>(bytes), static_cast<const BYTE*>(bytes) + length);
    Insert(copy.data(), length, position);
    return;
  }
  ULONG old = mSize;
  // A position past the end becomes the end, which turns the insertion into an append.
  if (position > old) position = old;
  Allocate(old + length, true);
  std::memmove(mBuffer + position + length, mBuffer + position, old - position);
  std::memcpy(mBuffer + position, bytes, length);
}

void CHandle::Remove(ULONG position, ULONG length) {
  if (position >= mSize) return;
  // Comparing with the remaining size avoids position + length, which could wrap around.
  if (length > mSize - position) length = mSize - position;
  std::memmove(mBuffer + position, mBuffer + position + length, mSize - position - length);
  mSize -= length;
}

CImageHandle::CImageHandle()
    : mColor(static_cast<EColorFormat>(0)),
      mTopDown(true),
      mImageWidth(0),
      mImageHeight(0),
      mBufferWidth(0),
      mBufferHeight(0) {}

CImageHandle& CImageHandle::operator=(const CImageHandle& other) {
  if (this == &other) return *this;
  CHandle::operator=(other);
  mColor = other.mColor;
  mTopDown = other.mTopDown;
  mImageWidth = other.mImageWidth;
  mImageHeight = other.mImageHeight;
  mBufferWidth = other.mBufferWidth;
  mBufferHeight = other.mBufferHeight;
  return *this;
}

CImageHandle::~CImageHandle() = default;

// Restores the constructor's state, so a new field has to be reset in both places.
void CImageHandle::Clear() {
  CHandle::Clear();
  mColor = static_cast<EColorFormat>(0);
  mTopDown = true;
  mImageWidth = mImageHeight = mBufferWidth = mBufferHeight = 0;
}

CTimedData::CTimedData() : mStart(0), mEnd(0), mMediaStart(0), mMediaEnd(0) {}

// The copy constructor is defaulted, but this operator names its fields, so a new field must be
// added here by hand.
CTimedData& CTimedData::operator=(const CTimedData& other) {
  if (this == &other) return *this;
  CHandle::operator=(other);
  mStart = other.mStart;
  mEnd = other.mEnd;
  mMediaStart = other.mMediaStart;
  mMediaEnd = other.mMediaEnd;
  return *this;
}

CTimedData::~CTimedData() = default;

CFileRange::~CFileRange() = default;

/*
 * Passes data blocks from a producer to a consumer through two buffers whose availability flags
 * form the handshake. WriteData copies a block into a free buffer and either starts it with
 * ReallyWriteData or leaves it filled behind the current one. When the consumer has finished a
 * buffer it calls EndWrite, which frees that buffer and starts the one left filled. Both sides
 * share mCurrent, the buffer started last, which is null when nothing is under way.
 */
#include "corekit/persist/WriteBehindBuffer.h"

#include <chrono>
#include <cstring>
#include <thread>

// An atomic cannot be copied, so its value is read out and used to start a new flag.
CDataBuffer::CDataBuffer(const CDataBuffer& other) : mData(other.mData), mAvailable(other.mAvailable.load()) {}

CDataBuffer& CDataBuffer::operator=(const CDataBuffer& other) {
  if (this != &other) {
    mData = other.mData;
    mAvailable = other.mAvailable.load();
  }
  return *this;
}

CDataBuffer::~CDataBuffer() = default;

bool CDataBuffer::SetData(const void* bytes, DWORD length) {
  if (!mAvailable) return false;
  mData.Allocate(length, false);
  if (length > 0 && bytes) std::memcpy(mData.GetBuffer(), bytes, length);
  // Cleared only after the bytes are in place: a thread in EndWrite that finds the flag false
  // starts this buffer at once.
  mAvailable = false;
  return true;
}

unsigned char* CDataBuffer::GetBuffer() { return static_cast<unsigned char*>(mData.GetBuffer()); }

DWORD CDataBuffer::GetBufferSize() { return mData.GetSize(); }

void CDataBuffer::ReleaseData() { mAvailable = true; }

CBufferController::CBufferController(const CBufferController& other) { CopyFrom(other); }

CBufferController& CBufferController::operator=(const CBufferController& other) {
  if (this != &other) {
    Release();
    CopyFrom(other);
  }
  return *this;
}

// The subclass part is gone by now, so Close asks the base IsOpen, gets false and runs no
// CloseSelf. A subclass that needs its own closing has to call Release from its own destructor.
CBufferController::~CBufferController() { CBufferController::Release(); }

void CBufferController::CopyFrom(const CBufferController& other) {
  mAtOnce = other.mAtOnce;
  mFirst = other.mFirst ? new CDataBuffer(*other.mFirst) : nullptr;
  mSecond = other.mSecond ? new CDataBuffer(*other.mSecond) : nullptr;
  CDataBuffer* current = other.mCurrent.load();
  // Translated by position, so that a copy of a controller on its second buffer points to its own
  // second buffer and not to the source's.
  mCurrent = current == other.mFirst ? mFirst : current == other.mSecond ? mSecond : nullptr;
}

bool CBufferController::Create() { return false; }

void CBufferController::Release() {
  Close();
  delete mFirst;
  delete mSecond;
  mFirst = mSecond = nullptr;
  mCurrent = nullptr;
}

bool CBufferController::Open() { return IsOpen() ? true : OpenSelf(); }

void CBufferController::Close() {
  if (IsOpen()) CloseSelf();
}

bool CBufferController::IsOpen() { return false; }

bool CBufferController::OpenSelf() { return true; }

void CBufferController::CloseSelf() {}

// Takes ownership of both buffers, which must come from new because Release deletes them.
void CBufferController::SetBuffers(CDataBuffer* first, CDataBuffer* second) {
  delete mFirst;
  delete mSecond;
  mFirst = first;
  mSecond = second;
  mCurrent = nullptr;
}

CDataBuffer* CBufferController::GetOtherBuffer(CDataBuffer* buffer) { return buffer == mFirst ? mSecond : mFirst; }

void CBufferController::WaitForBuffer(CDataBuffer* buffer) {
  while (!buffer->IsAvailable()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

bool CBufferController::WriteData(const void* bytes, DWORD length) {
  if (!mFirst || !mSecond) return false;
  CDataBuffer* current = mCurrent.load();
  if (!current) {
    if (!mFirst->IsAvailable()) WaitForBuffer(mFirst);
    mFirst->SetData(bytes, length);
    ReallyWriteData(mFirst);
    return true;
  }
  CDataBuffer* other = GetOtherBuffer(current);
  if (mAtOnce) {
    if (!other->IsAvailable()) WaitForBuffer(other);
    other->SetData(bytes, length);
    ReallyWriteData(other);
  } else if (other->IsAvailable()) {
    // Stays filled until EndWrite of the current one hands it on.
    other->SetData(bytes, length);
  } else {
    // Both busy: the current one is consumed first and takes the block next.
    // The consumer may have moved on meanwhile, so decide again afterwards.
    WaitForBuffer(current);
    return WriteData(bytes, length);
  }
  return true;
}

bool CBufferController::ReallyWriteData(CDataBuffer* buffer) {
  mCurrent = buffer;
  return true;
}

void CBufferController::EndWrite(CDataBuffer* buffer) {
  if (!buffer) return;
  buffer->ReleaseData();
  // In this mode WriteData has already started the other block, so there is nothing to hand on.
  if (mAtOnce) return;
  CDataBuffer* other = GetOtherBuffer(buffer);
  if (other && !other->IsAvailable()) {
    ReallyWriteData(other);
  } else {
    // Nothing waits: the next block starts afresh instead of waiting behind
    // a buffer that nobody will consume.
    CDataBuffer* expected = buffer;
    // Clears mCurrent only if it still names this buffer; another value set in the meantime stays.
    mCurrent.compare_exchange_strong(expected, nullptr);
  }
}

void CBufferController::ReachEnd() {
  CDataBuffer* current = mCurrent.load();
  if (mAtOnce) {
    CDataBuffer* other = GetOtherBuffer(current);
    // A filled other buffer holds the earlier block, so it is ended before the current one.
    EndWrite(other && !other->IsAvailable() ? other : current);
  } else {
    // Cleared before EndWrite, which may set it again when the other buffer is still waiting.
    mCurrent = nullptr;
    EndWrite(current);
  }
}

// Write-behind buffering: a producer hands data blocks to a slow consumer
// through two buffers, filling one while the other is being consumed.
#pragma once

#include <atomic>

#include "corekit/persist/Handle.h"
#include "platform/win32/types.h"

class CDataBuffer {
 public:
  CDataBuffer() = default;
  CDataBuffer(const CDataBuffer& other);
  CDataBuffer& operator=(const CDataBuffer& other);
  virtual ~CDataBuffer();

  // Takes a copy of the block when the buffer is available; false otherwise.
  virtual bool SetData(const void* bytes, DWORD length);
  virtual unsigned char* GetBuffer();
  virtual DWORD GetBufferSize();
  // The block was consumed: the buffer may take a new one.
  virtual void ReleaseData();
  bool IsAvailable() const { return mAvailable.load(); }

 protected:
  CHandle mData;

 private:
  // Set by the consumer's thread while the producer polls it.
  std::atomic<bool> mAvailable{true};
};

class CBufferController {
 public:
  CBufferController() = default;
  CBufferController(const CBufferController& other);
  CBufferController& operator=(const CBufferController& other);
  virtual ~CBufferController();

  // A subclass creates the two buffers; false here.
  virtual bool Create();
  // Closes, then destroys both buffers.
  virtual void Release();
  virtual bool Open();
  virtual void Close();
  virtual bool IsOpen();
  virtual bool OpenSelf();
  virtual void CloseSelf();
  // Copies the block into a buffer and hands buffers on; a block never
  // overtakes one written before it. False when there are no buffers.
  virtual bool WriteData(const void* bytes, DWORD length);
  // Starts consuming a filled buffer; here it only becomes the current one.
  virtual bool ReallyWriteData(CDataBuffer* buffer);
  // The producer has no more data.
  virtual void ReachEnd();
  // A buffer has been consumed.
  virtual void EndWrite(CDataBuffer* buffer);

  CDataBuffer* GetOtherBuffer(CDataBuffer* buffer);
  CDataBuffer* GetFirstBuffer() const { return mFirst; }
  CDataBuffer* GetSecondBuffer() const { return mSecond; }
  CDataBuffer* GetCurrentBuffer() const { return mCurrent.load(); }
  void SetAtOnce(bool atOnce) { mAtOnce = atOnce; }
  bool GetAtOnce() const { return mAtOnce; }

 protected:
  // Subclasses' Create hands its two buffers over with this.
  void SetBuffers(CDataBuffer* first, CDataBuffer* second);
  // Waits until the consumer has released the buffer, checking every 20 ms.
  // A subclass that locks WriteData releases its lock around this wait.
  virtual void WaitForBuffer(CDataBuffer* buffer);

 private:
  void CopyFrom(const CBufferController& other);

  CDataBuffer* mFirst = nullptr;
  CDataBuffer* mSecond = nullptr;
  std::atomic<CDataBuffer*> mCurrent{nullptr};
  bool mAtOnce = false;
};

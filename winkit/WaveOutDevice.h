// Plays raw PCM audio on the default wave output device: the bytes handed in
// are collected into blocks of up to 128 KiB, and each block is queued on the
// device at once, one playing while the next is queued.
#pragma once

#include "corekit/persist/Handle.h"
#include "corekit/persist/WriteBehindBuffer.h"
#include "platform/win32/waveout.h"

class CWaveOutDevice : public CBufferController {
 public:
  static constexpr DWORD kBlockSize = 131072;

  CWaveOutDevice();
  // Closes the device, then frees the collected bytes and the buffers.
  ~CWaveOutDevice() override;

  // The format of the next OpenSelf.
  void SetAudioInfo(WORD channels, WORD bitsPerSample, DWORD samplesPerSecond);

  bool Create() override;
  bool IsOpen() override;
  // Opens the default device with the PCM format; false when it refuses.
  bool OpenSelf() override;
  // Plays what is still collected, waits for the queued blocks, then closes.
  void CloseSelf() override;
  // Collects the bytes, handing on the collection before it would reach
  // 128 KiB. False when a block handed on could not be queued.
  bool WriteData(const void* bytes, DWORD length) override;
  // Prepares and queues the buffer's block; false when the device refused it
  // (the buffer is free again).
  bool ReallyWriteData(CDataBuffer* buffer) override;

 private:
  static void CALLBACK_Done(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR header, DWORD_PTR);
  bool HandOnCollected();

  HWAVEOUT mDevice;
  WORD mChannels;
  WORD mBitsPerSample;
  DWORD mSamplesPerSecond;
  CHandle mCollected;
  bool mQueueFailed;  // set by ReallyWriteData for the block being handed on
};

#include "winkit/WaveOutDevice.h"

#include "platform/win32/sync.h"

namespace {

// A buffer with the wave header that describes its bytes to the device.
class CWaveBuffer : public CDataBuffer {
 public:
  CWaveBuffer() : mHeader{}, mDevice(nullptr) {}

  // The device has finished with the block: unprepare, then free the buffer.
  void ReleaseData() override {
    if (mDevice != nullptr && (mHeader.dwFlags & WHDR_PREPARED) != 0) {
      waveOutUnprepareHeader(mDevice, &mHeader, sizeof mHeader);
    }
    CDataBuffer::ReleaseData();
  }

  bool Prepare() {
    mHeader = WAVEHDR{};
    mHeader.lpData = reinterpret_cast<LPSTR>(GetBuffer());
    mHeader.dwBufferLength = GetBufferSize();
    mHeader.dwUser = reinterpret_cast<DWORD_PTR>(this);
    return waveOutPrepareHeader(mDevice, &mHeader, sizeof mHeader) == MMSYSERR_NOERROR;
  }

  WAVEHDR mHeader;
  HWAVEOUT mDevice;
};

}  // namespace

CWaveOutDevice::CWaveOutDevice()
    : mDevice(nullptr), mChannels(2), mBitsPerSample(16), mSamplesPerSecond(44100), mQueueFailed(false) {
  SetAtOnce(true);
}

CWaveOutDevice::~CWaveOutDevice() {
  Close();
  mCollected.Clear();
  Release();
}

void CWaveOutDevice::SetAudioInfo(WORD channels, WORD bitsPerSample, DWORD samplesPerSecond) {
  mChannels = channels;
  mBitsPerSample = bitsPerSample;
  mSamplesPerSecond = samplesPerSecond;
}

bool CWaveOutDevice::Create() {
  SetBuffers(new CWaveBuffer, new CWaveBuffer);
  return true;
}

bool CWaveOutDevice::IsOpen() { return mDevice != nullptr; }

bool CWaveOutDevice::OpenSelf() {
  WAVEFORMATEX format = win32::PcmFormat(mChannels, mBitsPerSample, mSamplesPerSecond);
  HWAVEOUT device = nullptr;
  if (waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&CALLBACK_Done),
                  reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
    mDevice = nullptr;
    return false;
  }
  mDevice = device;
  return true;
}

void CWaveOutDevice::CloseSelf() {
  // The tail of the sound is played too, not dropped.
  HandOnCollected();
  for (CDataBuffer* b : {GetFirstBuffer(), GetSecondBuffer()}) {
    if (b != nullptr) WaitForBuffer(b);
  }
  waveOutReset(mDevice);
  waveOutClose(mDevice);
  mDevice = nullptr;
}

bool CWaveOutDevice::HandOnCollected() {
  if (mCollected.GetSize() == 0) return true;  // an empty block plays nothing
  mQueueFailed = false;
  bool queued = CBufferController::WriteData(mCollected.GetBuffer(), mCollected.GetSize()) && !mQueueFailed;
  mCollected.SetSize(0);
  return queued;
}

bool CWaveOutDevice::WriteData(const void* bytes, DWORD length) {
  bool ok = true;
  if (static_cast<uint64_t>(mCollected.GetSize()) + length >= kBlockSize) ok = HandOnCollected();
  mCollected.Append(bytes, length);
  return ok;
}

bool CWaveOutDevice::ReallyWriteData(CDataBuffer* buffer) {
  auto* wave = static_cast<CWaveBuffer*>(buffer);
  wave->mDevice = mDevice;
  if (mDevice == nullptr || !wave->Prepare() ||
      waveOutWrite(mDevice, &wave->mHeader, sizeof wave->mHeader) != MMSYSERR_NOERROR) {
    // Not played: free the buffer, or the producer would wait for it forever.
    wave->ReleaseData();
    mQueueFailed = true;
    return false;
  }
  return CBufferController::ReallyWriteData(buffer);
}

void CWaveOutDevice::CALLBACK_Done(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR header, DWORD_PTR) {
  if (message != WOM_DONE || instance == 0 || header == 0) return;
  auto* device = reinterpret_cast<CWaveOutDevice*>(instance);
  // The header names its own buffer, so the finished one is freed even when
  // the producer has just filled the other.
  auto* buffer = reinterpret_cast<CWaveBuffer*>(reinterpret_cast<WAVEHDR*>(header)->dwUser);
  device->EndWrite(buffer);
}

/*
 * Drives the wave output calls against a null, a held and the default backend. Tests that play
 * sound pass a Calls object as the callback instance; Callback counts the messages in it and
 * signals allDone once the expected number of blocks is finished. Each block goes through prepare,
 * write, done and unprepare, and the device closes only when no block is still queued. The chosen
 * backend outlives a test, so the fixture sets it back to automatic.
 */
#include "platform/win32/waveout.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/win32/sync.h"

namespace {

WAVEFORMATEX Pcm(WORD channels, WORD bits, DWORD rate) { return win32::PcmFormat(channels, bits, rate); }

struct Calls {
  std::atomic<int> opened{0};
  std::atomic<int> done{0};
  std::atomic<int> closed{0};
  HANDLE allDone = nullptr;
  // At 0 the event is never signalled, because done is already 1 or more when the two are
  // compared.
  int expected = 0;
};

// Receives the Calls pointer through instance and, for a finished block, its header through
// param1. The flags are checked here because they must already show the block as done and out of
// the queue when the message arrives.
void Callback(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
  auto* calls = reinterpret_cast<Calls*>(instance);
  if (message == WOM_OPEN) ++calls->opened;
  if (message == WOM_CLOSE) ++calls->closed;
  if (message == WOM_DONE) {
    auto* header = reinterpret_cast<WAVEHDR*>(param1);
    EXPECT_TRUE(header->dwFlags & WHDR_DONE);
    EXPECT_FALSE(header->dwFlags & WHDR_INQUEUE);
    // The atomic increment yields a different value to each call, so just one of them matches
    // expected and sets the event.
    if (++calls->done == calls->expected && calls->allDone != nullptr) SetEvent(calls->allDone);
  }
}

class WaveOut : public ::testing::Test {
 protected:
  void TearDown() override { win32::SetWaveOutBackend(win32::EWaveOutBackend::kAuto); }
};

TEST_F(WaveOut, RefusesWhatIsNoPcmFormat) {
  win32::SetWaveOutBackend(win32::EWaveOutBackend::kNull);
  // A non-null start value lets the loop prove that a failed open clears the handle.
  HWAVEOUT device = reinterpret_cast<HWAVEOUT>(1);
  WAVEFORMATEX bad[] = {Pcm(0, 16, 44100), Pcm(2, 12, 44100), Pcm(2, 16, 0), Pcm(2, 16, 44100), Pcm(2, 16, 44100)};
  // Two channels of 16 bits take 4 bytes per frame, so 3 contradicts the other fields.
  bad[3].nBlockAlign = 3;
  // Plain PCM has format tag 1, so 2 must be refused although every other field is valid.
  bad[4].wFormatTag = 2;
  for (const WAVEFORMATEX& f : bad) {
    EXPECT_EQ(waveOutOpen(&device, WAVE_MAPPER, &f, 0, 0, CALLBACK_NULL), WAVERR_BADFORMAT);
    EXPECT_EQ(device, nullptr);
  }
  EXPECT_EQ(waveOutPrepareHeader(nullptr, nullptr, sizeof(WAVEHDR)), MMSYSERR_INVALHANDLE);
}

TEST_F(WaveOut, NullDevicePlaysEveryBlockInOrder) {
  win32::SetWaveOutBackend(win32::EWaveOutBackend::kNull);
  // The record is kept outside the device, so blocks from an earlier run would otherwise show up
  // in the comparison.
  win32::ClearWaveOutRecord();
  Calls calls;
  calls.expected = 3;
  calls.allDone = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  WAVEFORMATEX f = Pcm(2, 16, 44100);
  HWAVEOUT device = nullptr;
  ASSERT_EQ(waveOutOpen(&device, WAVE_MAPPER, &f, reinterpret_cast<DWORD_PTR>(&Callback),
                        reinterpret_cast<DWORD_PTR>(&calls), CALLBACK_FUNCTION),
            MMSYSERR_NOERROR);
  EXPECT_EQ(calls.opened.load(), 1);
  std::vector<char> bytes(4000);
  WAVEHDR headers[3]{};
  for (int i = 0; i < 3; ++i) {
    headers[i].lpData = bytes.data();
    // The lengths 1000, 2000 and 3000 tell the blocks apart in the record, and all fit the shared
    // 4000-byte buffer.
    headers[i].dwBufferLength = 1000 * (i + 1);
    // Writing before preparing must fail and leave the header usable for the two calls that
    // follow.
    EXPECT_EQ(waveOutWrite(device, &headers[i], sizeof(WAVEHDR)), WAVERR_UNPREPARED);
    ASSERT_EQ(waveOutPrepareHeader(device, &headers[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(device, &headers[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  }
  // Unpreparing a block that is still queued is refused, so all three must be done first.
  ASSERT_EQ(WaitForSingleObject(calls.allDone, 10000), WAIT_OBJECT_0);
  for (WAVEHDR& h : headers) EXPECT_EQ(waveOutUnprepareHeader(device, &h, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
  EXPECT_EQ(calls.closed.load(), 1);
  win32::WaveOutRecord record = win32::GetWaveOutRecord();
  // 44100 frames of 4 bytes each make 176400 bytes per second.
  EXPECT_EQ(record.format.nAvgBytesPerSec, 176400u);
  EXPECT_EQ(record.blockSizes, (std::vector<DWORD>{1000, 2000, 3000}));
  CloseHandle(calls.allDone);
}

TEST_F(WaveOut, HeldBlocksKeepTheDeviceBusyUntilCompletedOrReset) {
  // Blocks stay queued here until the test completes or resets them, so the busy results do not
  // depend on timing.
  win32::SetWaveOutBackend(win32::EWaveOutBackend::kHeld);
  Calls calls;
  WAVEFORMATEX f = Pcm(1, 8, 8000);
  HWAVEOUT device = nullptr;
  ASSERT_EQ(waveOutOpen(&device, WAVE_MAPPER, &f, reinterpret_cast<DWORD_PTR>(&Callback),
                        reinterpret_cast<DWORD_PTR>(&calls), CALLBACK_FUNCTION),
            MMSYSERR_NOERROR);
  char bytes[16] = {};
  WAVEHDR a{}, b{};
  for (WAVEHDR* h : {&a, &b}) {
    h->lpData = bytes;
    h->dwBufferLength = sizeof bytes;
    waveOutPrepareHeader(device, h, sizeof(WAVEHDR));
    waveOutWrite(device, h, sizeof(WAVEHDR));
  }
  EXPECT_EQ(waveOutUnprepareHeader(device, &a, sizeof(WAVEHDR)), WAVERR_STILLPLAYING);
  EXPECT_EQ(waveOutClose(device), WAVERR_STILLPLAYING);
  // Finishes a, the block written first, and leaves b queued.
  EXPECT_EQ(win32::CompleteHeldWaveBlocks(1), 1);
  EXPECT_EQ(calls.done.load(), 1);
  EXPECT_TRUE(a.dwFlags & WHDR_DONE);
  EXPECT_EQ(waveOutReset(device), MMSYSERR_NOERROR);
  // The reset hands b back with its own done message, taking the count from 1 to 2.
  EXPECT_EQ(calls.done.load(), 2);
  // Asks for more blocks than are held; the result counts those really completed, and the reset
  // left none.
  EXPECT_EQ(win32::CompleteHeldWaveBlocks(5), 0);
  EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutClose(device), MMSYSERR_INVALHANDLE);
}

TEST_F(WaveOut, DefaultDevicePlaysOrFallsBackToTheNullDevice) {
  // On a machine with a sound card this plays 50 ms of silence.
  win32::SetWaveOutBackend(win32::EWaveOutBackend::kAuto);
  Calls calls;
  calls.expected = 1;
  calls.allDone = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  WAVEFORMATEX f = Pcm(2, 16, 44100);
  HWAVEOUT device = nullptr;
  ASSERT_EQ(waveOutOpen(&device, WAVE_MAPPER, &f, reinterpret_cast<DWORD_PTR>(&Callback),
                        reinterpret_cast<DWORD_PTR>(&calls), CALLBACK_FUNCTION),
            MMSYSERR_NOERROR);
  // 176400 / 20 gives 8820 bytes, which is 2205 whole frames of 4 bytes.
  std::vector<char> silence(f.nAvgBytesPerSec / 20, 0);
  WAVEHDR h{};
  h.lpData = silence.data();
  h.dwBufferLength = static_cast<DWORD>(silence.size());
  ASSERT_EQ(waveOutPrepareHeader(device, &h, sizeof h), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutWrite(device, &h, sizeof h), MMSYSERR_NOERROR);
  ASSERT_EQ(WaitForSingleObject(calls.allDone, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(waveOutUnprepareHeader(device, &h, sizeof h), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
  CloseHandle(calls.allDone);
}

}  // namespace

/*
 * Feeds byte counts to CWaveOutDevice and compares the block sizes that reached the wave-out
 * backend with the expected ones. The fixture selects the null backend and empties the record
 * before a test; one test swaps in the held backend to decide itself when a block finishes.
 * Backend and record are shared state, so sizes from an earlier run stay in the record until it is
 * cleared.
 */
#include "winkit/WaveOutDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/win32/sync.h"
#include "platform/win32/ticks.h"

namespace {

using Sizes = std::vector<DWORD>;
constexpr DWORD kBlock = CWaveOutDevice::kBlockSize;

class WaveOutDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    win32::SetWaveOutBackend(win32::EWaveOutBackend::kNull);
    win32::ClearWaveOutRecord();
  }
  void TearDown() override { win32::SetWaveOutBackend(win32::EWaveOutBackend::kAuto); }
  // Writes blocks of the given sizes and gives the blocks the device got.
  Sizes Play(const std::vector<DWORD>& writes, bool close) {
    CWaveOutDevice device;
    EXPECT_TRUE(device.Create());
    EXPECT_TRUE(device.Open());
    // Larger than the biggest write passed in (200000), so reading n bytes from the start stays
    // inside the vector.
    std::vector<unsigned char> bytes(300000, 0x55);
    for (DWORD n : writes) EXPECT_TRUE(device.WriteData(bytes.data(), n));
    // Taken ahead of Close, because closing hands on the remaining collection and would add one
    // more size.
    Sizes before = win32::GetWaveOutRecord().blockSizes;
    if (close) device.Close();
    return close ? win32::GetWaveOutRecord().blockSizes : before;
  }
};

TEST_F(WaveOutDevice, OpensWithTheDefaultPcmFormat) {
  CWaveOutDevice device;
  device.Create();
  ASSERT_TRUE(device.Open());
  EXPECT_TRUE(device.IsOpen());
  WAVEFORMATEX f = win32::GetWaveOutRecord().format;
  EXPECT_EQ(f.wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(f.nChannels, 2);
  EXPECT_EQ(f.wBitsPerSample, 16);
  EXPECT_EQ(f.nSamplesPerSec, 44100u);
  EXPECT_EQ(f.nBlockAlign, 4);
  EXPECT_EQ(f.nAvgBytesPerSec, 176400u);
  EXPECT_EQ(f.cbSize, 0);
  device.Close();
  EXPECT_FALSE(device.IsOpen());
  // The new format is set while the device is closed and takes effect at the next Open: 8000
  // samples × 1 channel × 1 byte = 8000 bytes per second.
  device.SetAudioInfo(1, 8, 8000);
  ASSERT_TRUE(device.Open());
  EXPECT_EQ(win32::GetWaveOutRecord().format.nAvgBytesPerSec, 8000u);
}

TEST_F(WaveOutDevice, CollectsBlocksBelow128KiB) {
  // A write that would bring the collection to 131072 bytes or more first hands on what was there:
  // 120000 + 11071 = 131071 still fits, and one more byte queues those 131071.
  struct Case {
    std::vector<DWORD> writes;
    Sizes handedOn;
  } cases[] = {
      {{65536}, {}},
      {{65536, 65536}, {65536}},
      {{65536, 65536, 65536, 65536}, {65536, 65536, 65536}},
      {{120000, 11071}, {}},
      {{120000, 11071, 1}, {131071}},
      // A big first write starts a block of its own; no empty block is queued.
      {{200000}, {}},
      {{200000, 1}, {200000}},
  };
  for (const Case& c : cases) {
    win32::ClearWaveOutRecord();
    EXPECT_EQ(Play(c.writes, false), c.handedOn) << c.writes.size() << " writes from " << c.writes[0];
  }
}

TEST_F(WaveOutDevice, CloseAlsoPlaysWhatIsStillCollected) {
  // The second write pushes out the first 65536 bytes; the 1000 bytes join the second, so Close
  // hands on 65536 + 1000 = 66536.
  EXPECT_EQ(Play({65536, 65536, 1000}, true), (Sizes{65536, 66536}));
  win32::ClearWaveOutRecord();
  EXPECT_EQ(Play({}, true), Sizes{});
}

TEST_F(WaveOutDevice, ProducerWaitsWhileBothBlocksPlay) {
  win32::SetWaveOutBackend(win32::EWaveOutBackend::kHeld);
  CWaveOutDevice device;
  device.Create();
  ASSERT_TRUE(device.Open());
  std::vector<unsigned char> bytes(kBlock, 1);
  std::atomic<int> written{0};
  std::thread producer([&] {
    for (int i = 0; i < 4; ++i) {
      device.WriteData(bytes.data(), kBlock);
      ++written;
    }
  });
  // Writes 1 and 2 collect and queue; write 3 queues block 2; write 4 must
  // wait until the device finishes block 1.
  for (DWORD start = GetTickCount(); win32::GetWaveOutRecord().blockSizes.size() < 2 && GetTickCount() - start < 10000;)
    Sleep(1);
  ASSERT_EQ(win32::GetWaveOutRecord().blockSizes.size(), 2u);
  // The count is 2 or 3 here, since the record can show block 2 before the third WriteData has
  // returned.
  EXPECT_LT(written.load(), 4);
  // Has to come before the join: the producer stays inside write 4 until a block is finished.
  EXPECT_EQ(win32::CompleteHeldWaveBlocks(1), 1);
  producer.join();
  EXPECT_EQ(win32::GetWaveOutRecord().blockSizes, (Sizes{kBlock, kBlock, kBlock}));
  // Closing queues the last collection and waits until the device is done.
  std::atomic<bool> closed{false};
  // Close blocks the calling thread, so a second thread has to finish the held blocks until Close
  // has returned and closed is set.
  std::thread finisher([&] {
    while (!closed) {
      win32::CompleteHeldWaveBlocks(10);
      Sleep(1);
    }
  });
  device.Close();
  closed = true;
  finisher.join();
  EXPECT_EQ(win32::GetWaveOutRecord().blockSizes, (Sizes{kBlock, kBlock, kBlock, kBlock}));
}

TEST_F(WaveOutDevice, BlockThatCannotBeQueuedIsReported) {
  CWaveOutDevice device;
  device.Create();
  device.SetAudioInfo(2, 12, 44100);  // no such PCM format
  EXPECT_FALSE(device.Open());
  std::vector<unsigned char> bytes(100000, 1);
  EXPECT_TRUE(device.WriteData(bytes.data(), 100000)) << "only collected yet";
  // 100000 + 100000 passes the 131071 limit, so this write is the first that tries to queue
  // anything.
  EXPECT_FALSE(device.WriteData(bytes.data(), 100000)) << "the first block could not be queued";
  EXPECT_FALSE(device.WriteData(bytes.data(), 100000)) << "and the freed buffer takes the next one";
}

}  // namespace

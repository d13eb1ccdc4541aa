// The Double Buffer and the Sample Dropper: samples cross to the output's own
// thread; the Double Buffer's queue is bounded and loses nothing, the Sample
// Dropper keeps only the newest sample.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "mediafilters/Filters.h"
#include "mediafilters/testing/FilterUnderTest.h"
#include "mediafilters/testing/Mp3Road.h"
#include "platform/dshow/testing/FilterHarness.h"

using namespace mediafilters;
using namespace mediafilters::tests;
using dshow::testing::FilterHarness;

namespace {

const CMediaType kPcm = dshow::testing::MakeType(MEDIATYPE_Audio, MEDIASUBTYPE_PCM);

std::vector<BYTE> Block(int n) { return std::vector<BYTE>(64, static_cast<BYTE>(n)); }

// The first bytes of what arrived, in order.
std::vector<int> Arrived(FilterHarness& h) {
  std::vector<int> got;
  for (const auto& r : h.Sink().Received()) got.push_back(r.bytes.empty() ? -1 : r.bytes[0]);
  return got;
}

TEST(DoubleBuffer, DeliversEverySampleInOrderBeforeTheEndOfStream) {
  auto filter = MakeFilter(CreateDoubleBuffer);
  FilterHarness h(filter.get());
  ASSERT_TRUE(Connect(h, kPcm));
  ASSERT_EQ(h.Run(), S_OK);
  std::vector<int> want;
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(h.Source().Push(Block(i), i * 10 * kMs, (i + 1) * 10 * kMs), S_OK);
    want.push_back(i);
  }
  EXPECT_EQ(h.Source().DeliverEndOfStream(), S_OK);
  ASSERT_TRUE(h.Sink().WaitForEndOfStream());
  EXPECT_EQ(Arrived(h), want);
  auto got = h.Sink().Received();
  EXPECT_EQ(got[7].start, 70 * kMs);
  EXPECT_EQ(got[7].stop, 80 * kMs);
  // Samples without media times leave with their stamps as media times.
  EXPECT_TRUE(got[7].mediaTimed);
  EXPECT_EQ(got[7].mediaStart, 70 * kMs);
  EXPECT_EQ(got[7].mediaStop, 80 * kMs);
  EXPECT_EQ(h.CountEvents(EC_ERRORABORT), 0);
  h.Teardown();
  EXPECT_EQ(h.CountEvents(EC_ERRORABORT), 0);  // a stop is no error
}

TEST(DoubleBuffer, AFullQueueHoldsTheProducerAndLosesNothing) {
  auto filter = MakeFilter(CreateDoubleBuffer);
  FilterHarness h(filter.get());
  ASSERT_TRUE(Connect(h, kPcm));
  h.Sink().receiveMilliseconds = 20;
  ASSERT_EQ(h.Run(), S_OK);
  // 31 items wait at most; the 45 pushes beyond them wait for the consumer.
  const auto begin = std::chrono::steady_clock::now();
  for (int i = 0; i < 77; ++i) ASSERT_EQ(h.Source().Push(Block(i), i * kMs, (i + 1) * kMs), S_OK);
  const auto pushing = std::chrono::steady_clock::now() - begin;
  EXPECT_GE(pushing, std::chrono::milliseconds(45 * 20 * 3 / 4));
  EXPECT_EQ(h.Source().DeliverEndOfStream(), S_OK);
  ASSERT_TRUE(h.Sink().WaitForEndOfStream(10000));
  std::vector<int> want(77);
  for (int i = 0; i < 77; ++i) want[i] = i;
  EXPECT_EQ(Arrived(h), want);
  h.Teardown();
}

TEST(DoubleBuffer, AFlushReleasesAWaitingProducer) {
  auto filter = MakeFilter(CreateDoubleBuffer);
  FilterHarness h(filter.get());
  ASSERT_TRUE(Connect(h, kPcm));
  h.Sink().blockUntilFlush = true;
  ASSERT_EQ(h.Run(), S_OK);
  for (int i = 0; i < 32; ++i) ASSERT_EQ(h.Source().Push(Block(i), i * kMs, (i + 1) * kMs), S_OK);
  auto waiting = std::async(std::launch::async, [&] { return h.Source().Push(Block(99), 0, kMs); });
  EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  // The worker is inside the sink with the first sample.
  for (int i = 0; i < 500 && !h.Sink().Blocked(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(h.Sink().Blocked());
  h.Sink().blockUntilFlush = false;
  ASSERT_EQ(h.Source().DeliverBeginFlush(), S_OK);
  ASSERT_EQ(waiting.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(waiting.get(), S_FALSE);  // refused: the flush discards it
  ASSERT_EQ(h.Source().DeliverEndFlush(), S_OK);
  h.Teardown();
}

TEST(DoubleBuffer, InputPinFollowsTheOutputSide) {
  auto filter = MakeFilter(CreateDoubleBuffer);
  com::Ptr<IPin> in = FirstPin(filter.get(), PINDIR_INPUT);
  com::Ptr<IMemInputPin> memory;
  memory.QueryFrom(in.get(), IID_IMemInputPin);
  ALLOCATOR_PROPERTIES props{};
  EXPECT_EQ(memory->GetAllocatorRequirements(&props), E_NOTIMPL);
  com::Ptr<IEnumMediaTypes> types;
  ASSERT_EQ(in->EnumMediaTypes(types.Receive()), S_OK);
  AM_MEDIA_TYPE* type = nullptr;
  EXPECT_NE(types->Next(1, &type, nullptr), S_OK);

  // An allocator of two buffers offered to the input is raised to four.
  FilterHarness h(filter.get());
  h.Source().buffers.cBuffers = 2;
  ASSERT_TRUE(Connect(h, kPcm));
  IMemAllocator* allocator = static_cast<CBaseInputPin*>(memory.get())->PeekAllocator();
  ASSERT_NE(allocator, nullptr);
  allocator->GetProperties(&props);
  EXPECT_GE(props.cBuffers, 4);
  // The output's seeking goes upstream.
  com::Ptr<IMediaSeeking> seeking;
  EXPECT_EQ(FirstPin(filter.get(), PINDIR_OUTPUT)->QueryInterface(IID_IMediaSeeking, seeking.ReceiveVoid()), S_OK);
  h.Teardown();
}

TEST(SampleDropper, KeepsOnlyTheNewestWhileTheConsumerIsBusy) {
  auto filter = MakeFilter(CreateSampleDropper);
  FilterHarness h(filter.get());
  ASSERT_TRUE(Connect(h, kPcm));
  h.Sink().receiveMilliseconds = 300;
  ASSERT_EQ(h.Run(), S_OK);
  ASSERT_EQ(h.Source().Push(Block(1), 0, kMs), S_OK);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the worker is busy with it
  for (int i = 2; i <= 4; ++i) ASSERT_EQ(h.Source().Push(Block(i), i * kMs, (i + 1) * kMs), S_OK);
  EXPECT_EQ(h.Source().DeliverEndOfStream(), S_OK);
  ASSERT_TRUE(h.Sink().WaitForEndOfStream(5000));
  EXPECT_EQ(Arrived(h), (std::vector<int>{1, 4}));
  h.Teardown();
}

}  // namespace

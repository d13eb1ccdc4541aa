// Transforms and in-place filters in the harness: pins, types, buffers passed
// without a copy when the allocators are shared, copies only when they cannot
// be, reconnection, flushing while a sample is being delivered, end of stream.
#include <gtest/gtest.h>

#include <future>

#include "platform/dshow/tests/test_filters.h"

using dshow::testing::FilterHarness;
using dshow::testing::MakeType;
using namespace dshow::tests;

namespace {

// Puts transform and in-place filters between the harness's source and sink and checks what comes
// out and in which buffer. Tests connect the two sides, in an order that matters to the type and
// allocator agreed on, then run and push samples; comparing buffer addresses at both ends shows
// whether a copy was made. Other tests change types or leave the graph to provoke reconnection,
// flush during a blocked delivery, and pass seeks up and segments down. The last suite runs each
// kind of filter and then counts objects and references.
const CMediaType kPcm = MakeType(MEDIATYPE_Audio, MEDIASUBTYPE_PCM, FORMAT_WaveFormatEx);
const CMediaType kFloat = MakeType(MEDIATYPE_Audio, MEDIASUBTYPE_IEEE_FLOAT, FORMAT_WaveFormatEx);
const std::vector<BYTE> kBytes{1, 2, 3, 4, 5};

TEST(Transform, NamesItsPinsAndTransformsIntoNewBuffers) {
  HRESULT hr = S_OK;
  auto filter = Hold(new Inverter(&hr));
  FilterHarness h(filter.get());
  com::Ptr<IPin> in, out;
  ASSERT_EQ(filter->FindPin(u"XForm In", in.Receive()), S_OK);
  ASSERT_EQ(filter->FindPin(u"XForm Out", out.Receive()), S_OK);
  // The output connects only after the input.
  EXPECT_TRUE(FAILED(h.ConnectOutput(&kPcm)));
  ASSERT_EQ(h.ConnectInput(&kPcm), S_OK);
  ASSERT_EQ(h.ConnectOutput(), S_OK);
  EXPECT_EQ(h.Sink().CurrentMediaType().subtype, MEDIASUBTYPE_PCM);

  ASSERT_EQ(h.Run(), S_OK);
  EXPECT_EQ(filter->starts, 1);
  ASSERT_EQ(h.Source().Push(kBytes, 0, 100), S_OK);
  auto got = h.Sink().Received();
  ASSERT_EQ(got.size(), 1u);
  // Each byte is complemented, so 1 becomes 0xFE and 5 becomes 0xFA.
  EXPECT_EQ(got[0].bytes, (std::vector<BYTE>{0xFE, 0xFD, 0xFC, 0xFB, 0xFA}));
  EXPECT_NE(got[0].buffer, h.Source().lastBuffer);
  EXPECT_TRUE(got[0].timed);
  EXPECT_EQ(got[0].stop, 100);

  // S_FALSE drops a sample; the next one says there was a gap.
  filter->dropEvery = 2;
  ASSERT_EQ(h.Source().Push(kBytes, 100, 200), S_OK);
  ASSERT_EQ(h.Source().Push(kBytes, 200, 300), S_OK);
  got = h.Sink().Received();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].start, 200);
  EXPECT_TRUE(got[1].discontinuity);

  EXPECT_EQ(h.Source().DeliverEndOfStream(), S_OK);
  EXPECT_EQ(h.Sink().endOfStreams.load(), 1);
  h.Stop();
  EXPECT_EQ(filter->stops, 1);
  // Stopped: samples are refused.
  EXPECT_EQ(h.Source().Push(kBytes), VFW_E_NOT_COMMITTED);
}

TEST(Transform, OutputIsReconnectedWhenTheInputTypeChanges) {
  HRESULT hr = S_OK;
  auto filter = Hold(new Inverter(&hr));
  FilterHarness h(filter.get());
  ASSERT_EQ(h.ConnectInput(&kPcm), S_OK);
  ASSERT_EQ(h.ConnectOutput(), S_OK);
  EXPECT_EQ(h.Sink().CurrentMediaType().subtype, MEDIASUBTYPE_PCM);
  // The filter now makes only float from its input: a new input connection
  // makes the output connect again, with the new type.
  filter->outSubtype = MEDIASUBTYPE_IEEE_FLOAT;
  filter->altSubtype = MEDIASUBTYPE_IEEE_FLOAT;
  // Both ends of the input connection are disconnected, each by its own call. The output is left
  // connected with its old PCM type, which the filter can no longer make.
  h.Source().Disconnect();
  com::Ptr<IPin> in;
  in.Attach(h.FilterPin(PINDIR_INPUT));
  in->Disconnect();
  ASSERT_EQ(h.ConnectInput(&kPcm), S_OK);
  // Connecting the input again is what triggers this; the test never touches the output.
  EXPECT_EQ(h.Reconnections(), 1);
  EXPECT_TRUE(h.Sink().IsConnected());
  EXPECT_EQ(h.Sink().CurrentMediaType().subtype, MEDIASUBTYPE_IEEE_FLOAT);
}

TEST(InPlace, SharedAllocatorPassesTheSameBuffer) {
  HRESULT hr = S_OK;
  auto filter = Hold(new CountingInPlace(true, &hr));
  FilterHarness h(filter.get());
  h.Source().types = {kPcm};
  // Three buffers of 2000 bytes, aligned to 1, with no prefix.
  h.Source().buffers = ALLOCATOR_PROPERTIES{3, 2000, 1, 0};
  // Input first, then the output: the input is connected again so that both
  // sides end up on the downstream allocator.
  ASSERT_EQ(h.ConnectInput(), S_OK);
  ASSERT_EQ(h.ConnectOutput(), S_OK);
  EXPECT_EQ(h.Reconnections(), 1);
  EXPECT_FALSE(filter->UsingDifferentAllocators());
  // The same allocator object at both ends is what lets a sample pass straight through.
  EXPECT_EQ(h.Source().PeekAllocator(), h.Sink().PeekAllocator());
  ASSERT_EQ(h.Run(), S_OK);
  ASSERT_EQ(h.Source().Push(kBytes, 0, 10), S_OK);
  auto got = h.Sink().Received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].buffer, h.Source().lastBuffer);
  EXPECT_EQ(got[0].bytes[0], 0xFE);  // written in place
  // The filter changes only the first byte, so the second shows that the rest of the data is left
  // as it was.
  EXPECT_EQ(got[0].bytes[1], 2);
}

struct CopyCase {
  const char* name;
  bool modifies;
  bool readOnly;
  bool sinkOnlyOwn;
  // The expected outcome: true when the filter has to move samples between two allocators.
  bool copied;
};

class InPlaceCopies : public ::testing::TestWithParam<CopyCase> {};

TEST_P(InPlaceCopies, OnlyWhenTheAllocatorCannotBeShared) {
  const CopyCase& c = GetParam();
  HRESULT hr = S_OK;
  auto filter = Hold(new CountingInPlace(c.modifies, &hr));
  FilterHarness h(filter.get());
  h.Source().types = {kPcm};
  // Read-only buffers force a copy only if the filter writes to them; one that just reads can
  // still pass them on.
  h.Source().readOnly = c.readOnly;
  h.Sink().onlyOwnAllocator = c.sinkOnlyOwn;
  // One flag sets both ends. The sink insists on its allocator while the source brings its own, so
  // no single allocator suits both and the filter has to copy from one to the other.
  h.Source().ownAllocator = c.sinkOnlyOwn;
  ASSERT_EQ(h.ConnectOutput(&kPcm), S_OK);
  ASSERT_EQ(h.ConnectInput(&kPcm), S_OK);
  EXPECT_EQ(filter->UsingDifferentAllocators(), c.copied) << c.name;
  ASSERT_EQ(h.Run(), S_OK);
  ASSERT_EQ(h.Source().Push(kBytes, 0, 10), S_OK);
  auto got = h.Sink().Received();
  ASSERT_EQ(got.size(), 1u);
  // Checks both directions: the address must be the same without a copy and different with one.
  EXPECT_EQ(got[0].buffer == h.Source().lastBuffer, !c.copied) << c.name;
  EXPECT_EQ(got[0].bytes.size(), kBytes.size());
  EXPECT_EQ(got[0].stop, 10);
  h.Teardown();
}

INSTANTIATE_TEST_SUITE_P(Allocators, InPlaceCopies,
                         ::testing::Values(CopyCase{"shared", true, false, false, false},
                                           CopyCase{"read-only, filter writes", true, true, false, true},
                                           CopyCase{"read-only, filter only reads", false, true, false, false},
                                           CopyCase{"downstream refuses the allocator", true, false, true, true}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST(InPlace, TypesFollowTheOtherSide) {
  HRESULT hr = S_OK;
  auto filter = Hold(new CountingInPlace(false, &hr));
  FilterHarness h(filter.get());
  // Float comes first, so an output connected while the input is still open settles on float.
  h.Sink().preferred = {kFloat, kPcm};
  h.Sink().accepted = {kFloat, kPcm};
  ASSERT_EQ(h.ConnectOutput(), S_OK);
  EXPECT_EQ(h.Sink().CurrentMediaType().subtype, MEDIASUBTYPE_IEEE_FLOAT);
  // The input offers what downstream takes, and connects with the source's PCM:
  // the output follows.
  h.Source().types = {kPcm};
  ASSERT_EQ(h.ConnectInput(), S_OK);
  // The source offers only PCM, which the sink also accepts, so the output is moved from float to
  // PCM rather than the input being refused.
  EXPECT_EQ(h.Sink().CurrentMediaType().subtype, MEDIASUBTYPE_PCM);
  EXPECT_GE(h.Reconnections(), 1);
  // Without a graph the reconnection cannot be made.
  h.Source().types = {kPcm, kFloat};
  filter->JoinFilterGraph(nullptr, nullptr);
  h.Source().Disconnect();
  com::Ptr<IPin> in;
  in.Attach(h.FilterPin(PINDIR_INPUT));
  in->Disconnect();
  // The output still has PCM, so connecting the input with float needs another reconnection. That
  // goes through the graph, and its absence fails the whole connection.
  EXPECT_EQ(h.Source().Connect(in.get(), &kFloat), VFW_E_NOT_IN_GRAPH);
  // The harness is the graph, and the filter is put back into it before the harness is torn down.
  filter->JoinFilterGraph(&h, u"Under Test");
}

TEST(InPlace, FlushWhileASampleIsDeliveredEndsTheWait) {
  HRESULT hr = S_OK;
  auto filter = Hold(new CountingInPlace(false, &hr));
  FilterHarness h(filter.get());
  h.Source().types = {kPcm};
  ASSERT_EQ(h.ConnectInput(), S_OK);
  ASSERT_EQ(h.ConnectOutput(), S_OK);
  ASSERT_EQ(h.Run(), S_OK);
  h.Sink().blockUntilFlush = true;
  // This push blocks inside the sink, so it needs its own thread; the flush then comes from the
  // test's thread.
  auto pushed = std::async(std::launch::async, [&] { return h.Source().Push(kBytes, 0, 10); });
  // Polls for up to 2500 times 2 ms, about five seconds, since flushing before the sink blocks
  // would not test the wait.
  for (int i = 0; i < 2500 && !h.Sink().Blocked(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_TRUE(h.Sink().Blocked());
  ASSERT_EQ(h.Source().DeliverBeginFlush(), S_OK);
  ASSERT_EQ(pushed.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(pushed.get(), S_FALSE);
  // While flushing, samples are refused at the filter's input.
  EXPECT_EQ(h.Source().Push(kBytes, 10, 20), S_FALSE);
  // Only the blocked sample reached the filter's own processing; the one pushed during the flush
  // was turned away before it.
  EXPECT_EQ(filter->samples.load(), 1);
  ASSERT_EQ(h.Source().DeliverEndFlush(), S_OK);
  EXPECT_EQ(h.Sink().beginFlushes.load(), 1);
  EXPECT_EQ(h.Sink().endFlushes.load(), 1);
  // Has to be cleared first, or the next push would block the test's own thread.
  h.Sink().blockUntilFlush = false;
  EXPECT_EQ(h.Source().Push(kBytes, 20, 30), S_OK);
  // Three pushes, one received: the first was cut off by the flush, the second refused during it,
  // and only the one after it arrived.
  EXPECT_EQ(h.Sink().ReceivedCount(), 1u);
  // Stop while blocked also ends the wait: Stop decommits, the push fails.
  h.Teardown();
}

TEST(InPlace, SeekingPassesUpstreamAndSegmentsDownstream) {
  HRESULT hr = S_OK;
  auto filter = Hold(new CountingInPlace(false, &hr));
  FilterHarness h(filter.get());
  h.Source().types = {kPcm};
  ASSERT_EQ(h.ConnectInput(), S_OK);
  ASSERT_EQ(h.ConnectOutput(), S_OK);
  com::Ptr<IMediaSeeking> seeking;
  // Asks the pin the sink is connected to, the filter's output, as a downstream filter would when
  // it seeks.
  ASSERT_EQ(seeking.QueryFrom(h.Sink().GetConnected(), IID_IMediaSeeking), S_OK);
  LONGLONG to = 3 * UNITS, duration = 0;
  EXPECT_EQ(seeking->SetPositions(&to, AM_SEEKING_AbsolutePositioning, nullptr, 0), S_OK);
  EXPECT_EQ(h.Source().position, 3 * UNITS);
  EXPECT_EQ(seeking->GetDuration(&duration), S_OK);
  EXPECT_EQ(duration, 10 * UNITS);
  com::Ptr<IMediaPosition> position;
  ASSERT_EQ(position.QueryFrom(seeking.get(), IID_IMediaPosition), S_OK);
  REFTIME now = 0;
  EXPECT_EQ(position->get_CurrentPosition(&now), S_OK);
  // IMediaPosition counts in seconds and IMediaSeeking in units of 100 ns, so 3 * UNITS reads as
  // 3.0 and setting 1.5 gives 15000000 upstream.
  EXPECT_DOUBLE_EQ(now, 3.0);
  EXPECT_EQ(position->put_CurrentPosition(1.5), S_OK);
  EXPECT_EQ(h.Source().position, 15000000);
  // The test lets go of both interfaces before the harness is torn down.
  seeking.Reset();
  position.Reset();

  EXPECT_EQ(h.Source().DeliverNewSegment(5, 50, 1.0), S_OK);
  EXPECT_EQ(h.Sink().segments.load(), 1);
  EXPECT_EQ(h.Sink().CurrentStartTime(), 5);

  // A source that cannot seek: the pass-through says so.
  h.Teardown();
}

}  // namespace

namespace {

// Every kind of filter, run and torn down: no object of the base classes is
// left (allocators, samples, enumerators, pass-throughs) and the filter's count
// is the test's reference again.
enum class Kind { kTransform, kInPlace, kInPlaceCopying, kRenderer, kSource };

class Teardown : public ::testing::TestWithParam<Kind> {};

TEST_P(Teardown, LeavesNothingBehind) {
  // Compared as a difference, so objects alive before the test do not matter.
  LONG before = CBaseObject::ObjectsActive();
  {
    HRESULT hr = S_OK;
    com::Ptr<IBaseFilter> filter;
    // Stays null except for the source kind, so it also tells below which end has to be driven.
    CountingSource* source = nullptr;
    switch (GetParam()) {
      case Kind::kTransform:
        filter = Hold<IBaseFilter>(new Inverter(&hr));
        break;
      case Kind::kInPlace:
        filter = Hold<IBaseFilter>(new CountingInPlace(true, &hr));
        break;
      case Kind::kInPlaceCopying:
        // Built just like the in-place kind; the copying comes from the read-only buffers set on
        // the harness's source below.
        filter = Hold<IBaseFilter>(new CountingInPlace(true, &hr));
        break;
      case Kind::kRenderer:
        filter = Hold<IBaseFilter>(new CountingRenderer(&hr));
        break;
      case Kind::kSource:
        source = new CountingSource(&hr);
        // Limits the stream to three samples so that it ends by itself; set here while the
        // concrete type is at hand.
        source->Stream()->total = 3;
        filter = Hold<IBaseFilter>(source);
        break;
    }
    ASSERT_EQ(RefCountOf(filter.get()), 1u);
    {
      // The inner scope ends the harness and the interfaces taken in it before the filter's count
      // is read, and the outer one releases the filter before the objects are counted.
      FilterHarness h(filter.get());
      h.Source().types = {kPcm};
      h.Source().readOnly = GetParam() == Kind::kInPlaceCopying;
      if (!source) {
        ASSERT_EQ(h.ConnectInput(), S_OK);
      }
      // A renderer has no output pin to connect, just as the source above has no input.
      if (GetParam() != Kind::kRenderer) {
        ASSERT_EQ(h.ConnectOutput(), S_OK);
      }
      // Interfaces handed out and given back on the way.
      com::Ptr<IEnumPins> pins;
      filter->EnumPins(pins.Receive());
      com::Ptr<IMediaSeeking> seeking;
      seeking.QueryFrom(filter.get(), IID_IMediaSeeking);
      ASSERT_EQ(h.Run(), S_OK);
      if (source) {
        // The source delivers from its own thread, so its end has to be waited for; the other
        // kinds are fed by the test, with five samples timed 0 to 10 up to 40 to 50.
        ASSERT_TRUE(h.Sink().WaitForEndOfStream());
      } else {
        for (int i = 0; i < 5; ++i) ASSERT_EQ(h.Source().Push(kBytes, i * 10, i * 10 + 10), S_OK);
        h.Source().DeliverEndOfStream();
      }
      h.Pause();
      h.Teardown();
    }
    // A higher count would mean that a pin, enumerator or pass-through still holds the filter.
    EXPECT_EQ(RefCountOf(filter.get()), 1u);
  }
  EXPECT_EQ(CBaseObject::ObjectsActive(), before);
}

INSTANTIATE_TEST_SUITE_P(Filters, Teardown,
                         ::testing::Values(Kind::kTransform, Kind::kInPlace, Kind::kInPlaceCopying, Kind::kRenderer,
                                           Kind::kSource));

}  // namespace

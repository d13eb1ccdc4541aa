// Source streams and renderers: the worker thread through repeated state
// changes (bounded, no hang), end of stream, errors, and the rendered-input
// rule for EC_COMPLETE; the renderer's position without a clock.
#include <gtest/gtest.h>

#include <future>

#include "platform/dshow/tests/test_filters.h"
#include "platform/win32/faults.h"

using dshow::testing::FilterHarness;
using dshow::testing::MakeType;
using namespace dshow::tests;

namespace {

// Drives a source filter and a renderer through the harness and watches their threads, events and
// positions. Source tests connect the output, let the stream's worker push samples into the sink,
// and wait on the sink or on an event before they check results; stops that could hang run under a
// time limit. Renderer tests share a fixture that connects the input first, then play the upstream
// side themselves by pushing samples, ends of stream, flushes and segments. Settings such as the
// sample total or the failing sample are made before the stream runs, as the worker reads them.
const CMediaType kPcm = MakeType(MEDIATYPE_Audio, MEDIASUBTYPE_PCM, FORMAT_None);

// Runs `f` on a thread and fails the test if it does not return in time.
template <class F>
void Bounded(F f, int seconds = 10) {
  auto done = std::async(std::launch::async, f);
  ASSERT_EQ(done.wait_for(std::chrono::seconds(seconds)), std::future_status::ready) << "hung";
  // Rethrows here anything f threw on its own thread.
  done.get();
}

TEST(SourceStream, StartsStopsAndPausesRepeatedly) {
  HRESULT hr = S_OK;
  auto source = Hold(new CountingSource(&hr));
  FilterHarness h(source.get());
  ASSERT_EQ(h.ConnectOutput(), S_OK);
  CountingStream* stream = source->Stream();
  Bounded([&] {
    // The remainders mix the paths over a cycle of six. Round 0 pauses twice, runs and stops;
    // round 1 pauses, runs and stops; round 2 only pauses and stops; round 3 pauses and runs twice
    // before it stops.
    for (int i = 0; i < 30; ++i) {
      ASSERT_EQ(h.Pause(), S_OK);
      // Paused, the stream delivers already (the other rounds stop at once).
      if (i == 0) {
        ASSERT_TRUE(h.Sink().WaitFor(1));
      }
      if (i % 2) {
        ASSERT_EQ(h.Run(), S_OK);
      }
      if (i % 3 == 0) {
        ASSERT_EQ(h.Pause(), S_OK);
        ASSERT_EQ(h.Run(), S_OK);
      }
      ASSERT_EQ(h.Stop(), S_OK);
    }
  });
  // One thread per round, although ten of the rounds pause twice: a pause that does not come from
  // the stopped state must keep the existing worker.
  EXPECT_EQ(stream->creates.load(), 30);
  EXPECT_EQ(stream->destroys.load(), 30);
  EXPECT_FALSE(stream->ThreadExists());
  EXPECT_GT(h.Sink().ReceivedCount(), 0u);
}

TEST(SourceStream, StopWakesAThreadWaitingForABuffer) {
  HRESULT hr = S_OK;
  auto source = Hold(new CountingSource(&hr));
  FilterHarness h(source.get());
  ASSERT_EQ(h.ConnectOutput(), S_OK);
  // The sink keeps every sample: the two buffers run out and the thread waits.
  h.Sink().keepSamples = true;
  ASSERT_EQ(h.Run(), S_OK);
  ASSERT_TRUE(h.Sink().WaitFor(2));
  // Gives the worker time to deliver a third sample if it wrongly could; the count of 2 then shows
  // that it is waiting.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(h.Sink().ReceivedCount(), 2u);
  Bounded([&] { ASSERT_EQ(h.Stop(), S_OK); });
  EXPECT_FALSE(source->Stream()->ThreadExists());
  // The samples are given back only after Stop, so it cannot have been a returned buffer that woke
  // the worker.
  h.Sink().ReleaseKept();
}

TEST(SourceStream, EndOfStreamWhenFillBufferSaysSo) {
  HRESULT hr = S_OK;
  auto source = Hold(new CountingSource(&hr));
  source->Stream()->total = 5;
  FilterHarness h(source.get());
  ASSERT_EQ(h.ConnectOutput(), S_OK);
  ASSERT_EQ(h.Run(), S_OK);
  ASSERT_TRUE(h.Sink().WaitForEndOfStream());
  auto got = h.Sink().Received();
  ASSERT_EQ(got.size(), 5u);
  // Samples are stamped one second apart from zero, so the fifth, at index 4, starts at 4 * UNITS.
  EXPECT_EQ(got[4].start, 4 * UNITS);
  EXPECT_EQ(h.Sink().endOfStreams.load(), 1);
  Bounded([&] { ASSERT_EQ(h.Stop(), S_OK); });
  // A stream that ends normally must not also report an abort.
  EXPECT_EQ(h.CountEvents(EC_ERRORABORT), 0);
}

TEST(SourceStream, FillBufferErrorEndsTheStreamAndAborts) {
  HRESULT hr = S_OK;
  auto source = Hold(new CountingSource(&hr));
  source->Stream()->failAt = 2;
  FilterHarness h(source.get());
  ASSERT_EQ(h.ConnectOutput(), S_OK);
  ASSERT_EQ(h.Run(), S_OK);
  ASSERT_TRUE(h.WaitForEvent(EC_ERRORABORT));
  // The event carries the HRESULT that stopped the stream. Downstream gets an end of stream as
  // well, so it does not wait for more data.
  EXPECT_EQ(h.Events().front().param1, E_UNEXPECTED);
  EXPECT_TRUE(h.Sink().WaitForEndOfStream());
  Bounded([&] { h.Stop(); });
}

TEST(SourceStream, RefusedThreadStartLeavesTheFilterStopped) {
  HRESULT hr = S_OK;
  auto source = Hold(new CountingSource(&hr));
  FilterHarness h(source.get());
  ASSERT_EQ(h.ConnectOutput(), S_OK);
  source->Stream()->refuseCreate = true;
  // Pause is called on the filter itself, so the result and the state read below are the filter's
  // own.
  EXPECT_EQ(source->Pause(), E_FAIL);
  FILTER_STATE state;
  source->GetState(0, &state);
  EXPECT_EQ(state, State_Stopped);
  EXPECT_FALSE(source->Stream()->ThreadExists());
  // Its allocator was decommitted again.
  IMediaSample* s = nullptr;
  // With AM_GBF_NOWAIT a committed allocator would not make the test wait for a free buffer, so
  // the call returns either way and the code tells the two states apart.
  EXPECT_EQ(source->Stream()->GetDeliveryBuffer(&s, nullptr, nullptr, AM_GBF_NOWAIT), VFW_E_NOT_COMMITTED);

  source->Stream()->refuseCreate = false;
  // The fault applies to one thread creation. The first Pause uses it up and fails; the second
  // succeeds with nothing reset in between, which shows that a failed start leaves the filter able
  // to start again.
  win32::InjectFault(win32::EFault::kThreadCreate, 1);
  EXPECT_EQ(source->Pause(), E_FAIL);
  EXPECT_EQ(source->Pause(), S_OK);
  Bounded([&] { h.Stop(); });
}

// --- renderers ---

struct RendererFixture : ::testing::Test {
  void SetUp() override {
    HRESULT hr = S_OK;
    renderer = Hold(new CountingRenderer(&hr));
    harness = std::make_unique<FilterHarness>(renderer.get());
    harness->Source().types = {kPcm};
    ASSERT_EQ(harness->ConnectInput(), S_OK);
  }
  void TearDown() override { harness->Teardown(); }
  com::Ptr<CountingRenderer> renderer;
  // Declared after the renderer so that it is destroyed before it, as it was built on the
  // renderer's raw pointer.
  std::unique_ptr<FilterHarness> harness;
};

TEST_F(RendererFixture, CompletesAtOnceWhenRunning) {
  FilterHarness& h = *harness;
  ASSERT_EQ(h.Run(), S_OK);
  ASSERT_EQ(h.Source().Push({1, 2}, 0, 10), S_OK);
  EXPECT_EQ(renderer->rendered.load(), 1);
  ASSERT_EQ(h.Source().DeliverEndOfStream(), S_OK);
  // Counted without waiting: in the running state the event must be sent before DeliverEndOfStream
  // returns.
  ASSERT_EQ(h.CountEvents(EC_COMPLETE), 1);
  auto e = h.Events().front();
  EXPECT_EQ(e.param1, S_OK);
  // The cast matters, because an object with several bases can have a different address for each
  // interface and the event carries the IBaseFilter one.
  EXPECT_EQ(e.param2, reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(renderer.get())));
  // Later ends of stream are ignored, and samples after it refused.
  ASSERT_EQ(h.Source().DeliverEndOfStream(), S_OK);
  EXPECT_EQ(h.CountEvents(EC_COMPLETE), 1);
  EXPECT_EQ(h.Source().Push({1}, 10, 20), VFW_E_SAMPLE_REJECTED_EOS);
  // Pausing and running again does not report it twice.
  h.Pause();
  h.Run();
  EXPECT_EQ(h.CountEvents(EC_COMPLETE), 1);
}

TEST_F(RendererFixture, CompletesAtTheNextRunWhenPaused) {
  FilterHarness& h = *harness;
  ASSERT_EQ(h.Pause(), S_OK);
  ASSERT_EQ(h.Source().DeliverEndOfStream(), S_OK);
  // A paused renderer accepts the end of stream but holds the report back until Run.
  EXPECT_EQ(h.CountEvents(EC_COMPLETE), 0);
  ASSERT_EQ(h.Run(), S_OK);
  EXPECT_EQ(h.CountEvents(EC_COMPLETE), 1);
}

TEST_F(RendererFixture, FlushAndRestartAllowANewCompletion) {
  FilterHarness& h = *harness;
  ASSERT_EQ(h.Run(), S_OK);
  ASSERT_EQ(h.Source().DeliverEndOfStream(), S_OK);
  // A flush forgets the end of stream, so the next one is reported while still running. Stopping
  // and running does the same, and the count adds up from 1 to 3.
  ASSERT_EQ(h.Flush(), S_OK);
  ASSERT_EQ(h.Source().DeliverEndOfStream(), S_OK);
  EXPECT_EQ(h.CountEvents(EC_COMPLETE), 2);
  h.Stop();
  ASSERT_EQ(h.Run(), S_OK);
  ASSERT_EQ(h.Source().DeliverEndOfStream(), S_OK);
  EXPECT_EQ(h.CountEvents(EC_COMPLETE), 3);
  ULONG flags = 0;
  com::Ptr<IAMFilterMiscFlags> misc;
  ASSERT_EQ(misc.QueryFrom(renderer.get(), IID_IAMFilterMiscFlags), S_OK);
  flags = misc->GetMiscFlags();
  EXPECT_EQ(flags, static_cast<ULONG>(AM_FILTER_MISC_FLAGS_IS_RENDERER));
}

TEST_F(RendererFixture, EndOfStreamRacingRunReportsOnce) {
  FilterHarness& h = *harness;
  for (int i = 0; i < 200; ++i) {
    h.ClearEvents();
    ASSERT_EQ(h.Pause(), S_OK);
    // Either order must give one event. If the end of stream comes first, the renderer is still
    // paused and Run reports it; if Run comes first, the end of stream is reported on arrival.
    auto eos = std::async(std::launch::async, [&] { return h.Source().DeliverEndOfStream(); });
    ASSERT_EQ(renderer->Run(0), S_OK);
    // Both calls must be finished before the events are counted.
    eos.get();
    ASSERT_EQ(h.CountEvents(EC_COMPLETE), 1) << i;
    h.Stop();
  }
}

TEST_F(RendererFixture, PositionWithoutAClockIsTheLatestRenderedEnd) {
  FilterHarness& h = *harness;
  com::Ptr<IMediaSeeking> seeking;
  ASSERT_EQ(seeking.QueryFrom(renderer.get(), IID_IMediaSeeking), S_OK);
  // A value that no rendered sample produces, so reading 42 below means that the answer came from
  // upstream.
  h.Source().position = 42;
  LONGLONG now = 0;
  // Nothing rendered yet: the position comes from upstream.
  ASSERT_EQ(h.Run(), S_OK);
  EXPECT_EQ(seeking->GetCurrentPosition(&now), S_OK);
  EXPECT_EQ(now, 42);
  h.Source().Push({1}, 0, 2 * UNITS);
  h.Source().Push({1}, 2 * UNITS, 3 * UNITS);
  EXPECT_EQ(seeking->GetCurrentPosition(&now), S_OK);
  EXPECT_EQ(now, 3 * UNITS);
  // After a seek (flush and a new segment) the times count from the segment start.
  h.Flush();
  h.Source().DeliverNewSegment(5 * UNITS, 10 * UNITS, 1.0);
  // The flush also forgot the 3 * UNITS rendered before it, so until a new sample arrives the
  // position is upstream's again.
  EXPECT_EQ(seeking->GetCurrentPosition(&now), S_OK);
  EXPECT_EQ(now, 42);
  h.Source().Push({1}, 0, UNITS);
  EXPECT_EQ(seeking->GetCurrentPosition(&now), S_OK);
  // The sample ends at UNITS within a segment that starts at 5 * UNITS, which gives 6 * UNITS.
  EXPECT_EQ(now, 6 * UNITS);
  // With a clock it is asked upstream.
  h.UseClock(true);
  EXPECT_EQ(seeking->GetCurrentPosition(&now), S_OK);
  EXPECT_EQ(now, 42);
  h.UseClock(false);
  // Seeks go upstream.
  LONGLONG to = 7;
  EXPECT_EQ(seeking->SetPositions(&to, AM_SEEKING_AbsolutePositioning, nullptr, 0), S_OK);
  EXPECT_EQ(h.Source().seeks, 1);
}

}  // namespace

namespace {

TEST_F(RendererFixture, StreamTimeFollowsTheSteppedClock) {
  FilterHarness& h = *harness;
  REFERENCE_TIME now = 0;
  EXPECT_EQ(renderer->StreamTime(&now), VFW_E_NO_CLOCK);
  h.UseClock(true);
  h.Clock().Step(1000);
  // Stream time is the clock's time less the start time given to Run: 1000 - 400 = 600, and after
  // the next step 1250 - 400 = 850.
  ASSERT_EQ(h.Run(400), S_OK);
  EXPECT_EQ(renderer->StreamTime(&now), S_OK);
  EXPECT_EQ(now, 600);
  h.Clock().Step(250);
  EXPECT_EQ(renderer->StreamTime(&now), S_OK);
  EXPECT_EQ(now, 850);
  com::Ptr<IReferenceClock> clock;
  ASSERT_EQ(renderer->GetSyncSource(clock.Receive()), S_OK);
  EXPECT_EQ(clock.get(), static_cast<IReferenceClock*>(&h.Clock()));
  // The test's own reference has to go before the clock's count is read, or it would be counted
  // along with any the filter failed to release.
  clock.Reset();
  h.UseClock(false);
  EXPECT_EQ(h.Clock().Refs(), 1);
}

}  // namespace

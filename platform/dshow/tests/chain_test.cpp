// Graphs of real filters on the base classes, run headless to the end of
// their streams: the events that reach the owner's window, positions without
// a clock, a seek that travels upstream through the pass-through objects.
#include <gtest/gtest.h>

#include "platform/dshow/testing/ChainFilters.h"
#include "platform/dshow/testing/graph_helpers.h"

namespace {

using com::Ptr;
using namespace dshow::testing;
using graphtest::As;
using graphtest::NewGraph;
using graphtest::Owner;

// In the calls below, index 0 of a filter in the middle or at the end is its input and index 1 its
// output; a source has no input, so its outputs count from 0.
IPin* Pin(CBaseFilter* filter, int n) { return filter->GetPin(n); }

// The filter must arrive with one reference of its own, which is given up here once the graph
// holds one. The returned pointer is borrowed: it is good only while the graph keeps the filter.
template <class F>
F* Put(IFilterGraph* graph, F* filter, LPCWSTR name) {
  EXPECT_EQ(graph->AddFilter(filter, name), S_OK);
  filter->NonDelegatingRelease();
  return filter;
}

// A graph without a clock and an owner window that records its events. Without a clock the
// renderers need not wait for presentation times, so seconds of media pass in a moment and
// positions follow from what was rendered.
class Chain : public ::testing::Test {
 protected:
  void SetUp() override {
    graph = NewGraph();
    window = owner.Listen(&graph);
    ASSERT_EQ(As<IMediaFilter>(graph.get(), IID_IMediaFilter)->SetSyncSource(nullptr), S_OK);
  }
  void TearDown() override {
    // The streaming must end before references go. The control is empty when the notification
    // handler has already released the graph, hence the test.
    if (owner.control) owner.control->Stop();
    // The events and the control are interfaces of the graph and keep it alive, so both go before
    // the last pointer to it. The window they notify is destroyed after them.
    owner.events.Reset();
    owner.control.Reset();
    graph.Reset();
    DestroyWindow(window);
  }
  // A failed assertion returns from this helper only; the test body carries on with the next line.
  void Connect(IPin* out, IPin* in) { ASSERT_EQ(graph->ConnectDirect(out, in, nullptr), S_OK); }
  // Serves the window until the end of the run came, then a little longer
  // for anything that should not come.
  bool RunToEnd(DWORD timeout = 10000) {
    bool done = win32::RunMessageLoopUntil([&] { return owner.Count(EC_COMPLETE) > 0; }, timeout);
    // The condition is never true, so the window is served for the full 50 ms. A second
    // EC_COMPLETE would arrive in that time and show in the count.
    win32::RunMessageLoopUntil([] { return false; }, 50);
    return done;
  }
  LONGLONG Position() {
    // A value no position can have, so a call that writes nothing is not mistaken for position 0.
    LONGLONG now = -1;
    EXPECT_EQ(As<IMediaSeeking>(graph.get(), IID_IMediaSeeking)->GetCurrentPosition(&now), S_OK);
    return now;
  }

  Ptr<IFilterGraph2> graph;
  Owner owner;
  HWND window = nullptr;
};

TEST_F(Chain, RunsToExactlyOneCompleteThroughTheMessageQueue) {
  StreamPlan plan;
  // A block of the default plan lasts 10 ms, so 300 blocks are 3 s and the expected position is
  // 30000000 units of 100 ns.
  plan.blocks = 300;
  auto* source = Put(graph.get(), Make<PlannedSource>(plan), u"Source");
  auto* inplace = Put(graph.get(), Make<CountingInPlace>(), u"In place");
  auto* transform = Put(graph.get(), Make<CopyingTransform>(), u"Transform");
  auto* renderer = Put(graph.get(), Make<NullRenderer>(), u"Renderer");
  Connect(Pin(source, 0), Pin(inplace, 0));
  Connect(Pin(inplace, 1), Pin(transform, 0));
  Connect(Pin(transform, 1), Pin(renderer, 0));

  ASSERT_EQ(owner.control->Run(), S_OK);
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(owner.Count(EC_COMPLETE), 1u);
  EXPECT_EQ(renderer->rendered, 300);
  EXPECT_EQ(inplace->passed, 300);
  EXPECT_EQ(transform->copied, 300);
  EXPECT_EQ(renderer->bytes, 300LL * plan.blockBytes);
  EXPECT_EQ(Position(), 300 * plan.blockTime) << "without a clock: the end of the last rendered sample";

  // Run again from the start: one more end, and only one.
  ASSERT_EQ(owner.control->Stop(), S_OK);
  // The second run needs an explicit seek to the start, made while the graph is stopped, to
  // deliver all 300 blocks again.
  LONGLONG zero = 0;
  ASSERT_EQ(As<IMediaSeeking>(graph.get(), IID_IMediaSeeking)
                ->SetPositions(&zero, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning),
            S_OK);
  ASSERT_EQ(owner.control->Run(), S_OK);
  // The first run's EC_COMPLETE would end the wait in RunToEnd at once. The new run's
  // notifications are handled while that loop runs, so clearing after Run loses none of them.
  owner.codes.clear();
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(owner.Count(EC_COMPLETE), 1u);
  EXPECT_EQ(renderer->RenderedCount(), 300) << "counted since the last start";
}

TEST_F(Chain, TwoRenderersGiveOneCompleteAfterBothAndThePositionOfTheSlower) {
  // The streams differ in length on purpose: 100 blocks of 10 ms are 1 s, 400 blocks of 40 ms are
  // 16 s. Position must give the smaller (10000000) and duration the larger (160000000).
  StreamPlan shorter, longer;
  shorter.blocks = 100;
  longer.blocks = 400;
  longer.type = Rgb32Type(32, 16, 400000);
  // Four bytes a pixel: 2048 bytes a block, in step with the media type above.
  longer.blockBytes = 32 * 16 * 4;
  longer.blockTime = 400000;
  auto* source = Put(graph.get(), Make<PlannedSource>(std::vector<StreamPlan>{shorter, longer}), u"Source");
  auto* audio = Put(graph.get(), Make<NullRenderer>(), u"Audio");
  auto* inplace = Put(graph.get(), Make<CountingInPlace>(), u"In place");
  auto* video = Put(graph.get(), Make<NullRenderer>(), u"Video");
  Connect(Pin(source, 0), Pin(audio, 0));
  Connect(Pin(source, 1), Pin(inplace, 0));
  Connect(Pin(inplace, 1), Pin(video, 0));

  ASSERT_EQ(owner.control->Run(), S_OK);
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(owner.Count(EC_COMPLETE), 1u);
  EXPECT_EQ(audio->rendered, 100);
  EXPECT_EQ(video->rendered, 400) << "the end came after both renderers had everything";
  EXPECT_EQ(Position(), 100 * shorter.blockTime) << "the earliest of the renderers' end times";
  LONGLONG duration = 0;
  As<IMediaSeeking>(graph.get(), IID_IMediaSeeking)->GetDuration(&duration);
  EXPECT_EQ(duration, 400 * longer.blockTime) << "the longest";
}

TEST_F(Chain, ASeekOnTheGraphReachesTheSourceThroughThePassThroughWithAFlush) {
  StreamPlan plan;
  plan.blocks = 2000;  // 20 s of media, sent at about one block per millisecond
  plan.paceMilliseconds = 1;
  auto* source = Put(graph.get(), Make<PlannedSource>(plan), u"Source");
  auto* inplace = Put(graph.get(), Make<CountingInPlace>(false), u"In place");  // leaves the block numbers
  auto* renderer = Put(graph.get(), Make<NullRenderer>(), u"Renderer");
  Connect(Pin(source, 0), Pin(inplace, 0));
  Connect(Pin(inplace, 1), Pin(renderer, 0));

  ASSERT_EQ(owner.control->Run(), S_OK);
  // Waits until blocks flow, so that the seek meets a streaming graph. Twenty blocks are 0.2 s of
  // media, far from both the target and the end.
  ASSERT_TRUE(win32::RunMessageLoopUntil([&] { return renderer->rendered >= 20; }, 5000));
  LONGLONG to = 15 * UNITS;
  ASSERT_EQ(As<IMediaSeeking>(graph.get(), IID_IMediaSeeking)
                ->SetPositions(&to, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning),
            S_OK);
  EXPECT_EQ(source->streams[0]->seeks, 1);
  EXPECT_GE(renderer->flushes, 1);
  OAFilterState state = -1;
  EXPECT_EQ(owner.control->GetState(100, &state), S_OK);
  EXPECT_EQ(state, State_Running) << "running again after the seek";
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(owner.Count(EC_COMPLETE), 1u);
  // 15 s divided by 10 ms a block is block 1500. The number is read from the block's data, which
  // is why the in-place filter was told not to change it.
  EXPECT_EQ(renderer->firstAfterFlush, 1500) << "the first block after the flush is the one at 15 s";
  // Blocks 1500 to 1999 make 500, plus the few rendered before the seek; without the skip it would
  // be near 2000.
  EXPECT_LT(renderer->rendered, 1000) << "the blocks before 15 s were skipped";
  // The segment starts at 15 s and its last sample ends 5 s into it.
  EXPECT_EQ(Position(), 20 * UNITS) << "segment start plus the end of the last sample";
}

TEST_F(Chain, TheOwnerReleasesTheRunningGraphInsideItsNotification) {
  StreamPlan plan;
  plan.blocks = 50;
  auto* source = Put(graph.get(), Make<PlannedSource>(std::vector<StreamPlan>{plan, plan}), u"Source");
  auto* first = Put(graph.get(), Make<NullRenderer>(), u"First");
  auto* second = Put(graph.get(), Make<NullRenderer>(), u"Second");
  Connect(Pin(source, 0), Pin(first, 0));
  Connect(Pin(source, 1), Pin(second, 0));
  // The handler drops the graph while the message loop is still calling it. The graph held the
  // only references to the filters, so source, first and second must not be touched after
  // RunToEnd.
  owner.releaseOnComplete = true;
  ASSERT_EQ(owner.control->Run(), S_OK);
  ASSERT_TRUE(RunToEnd());
  EXPECT_FALSE(graph) << "released from inside the handler, filters and all";
  EXPECT_EQ(owner.Count(EC_COMPLETE), 1u);
}

TEST_F(Chain, AnInPlaceFilterPassesTheSourcesBuffersOn) {
  StreamPlan plan;
  plan.type = Rgb32Type(1920, 1080, 400000);
  plan.blockBytes = 1920 * 1080 * 4;
  plan.blocks = 10;
  // Ten blocks of 8294400 bytes pass through two buffers, so the run finishes only if each buffer
  // comes back to the source for reuse.
  plan.buffers = 2;
  auto* source = Put(graph.get(), Make<PlannedSource>(plan), u"Source");
  auto* inplace = Put(graph.get(), Make<CountingInPlace>(), u"In place");
  auto* renderer = Put(graph.get(), Make<NullRenderer>(), u"Renderer");
  Connect(Pin(source, 0), Pin(inplace, 0));
  Connect(Pin(inplace, 1), Pin(renderer, 0));
  // Input and output share one allocator, so samples pass on without a copy. This is settled by
  // the connections, hence the check before Run.
  EXPECT_FALSE(inplace->UsingDifferentAllocators());
  ASSERT_EQ(owner.control->Run(), S_OK);
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(renderer->rendered, 10);
  EXPECT_EQ(renderer->bytes, 10LL * plan.blockBytes);
}

}  // namespace

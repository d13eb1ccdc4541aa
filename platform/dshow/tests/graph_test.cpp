// The graph manager with stand-in filters: names and references, connections,
// the order of state changes, failures, the event queue and its notification
// window, seeking and positions, forwarding of the audio control, the source
// for a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/dshow/clock.h"
#include "platform/dshow/filtergraph.h"
#include "platform/dshow/runtime.h"
#include "platform/dshow/testing/graph_helpers.h"
#include "platform/dshow/tests/stub_filters.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/sync.h"

namespace {

using com::Ptr;
using graphtest::As;
using graphtest::NewGraph;
using stub::Filter;
using stub::Options;

using graphtest::kGraphNotify;
using graphtest::Owner;

// Adds a new filter and leaves the graph the only reference.
Filter* Put(IFilterGraph* graph, Filter* filter, LPCWSTR name = nullptr) {
  // Takes any success code, since a name that is already in use is changed and reported as
  // VFW_S_DUPLICATE_NAME.
  EXPECT_TRUE(SUCCEEDED(graph->AddFilter(filter, name)));
  filter->Release();
  return filter;
}

// Finds the first occurrence. A line that is absent gives lines.size(), larger than any real
// index; the tests compare with that size to state that something did not happen.
size_t IndexOf(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) - lines.begin();
}

TEST(FilterGraph, NamesReferencesAndRemoval) {
  stub::Log log;
  auto graph = NewGraph();
  Filter* a = new Filter("a", &log);
  Filter* b = new Filter("b", &log);
  Filter* c = new Filter("c", &log);
  EXPECT_EQ(graph->AddFilter(a, u"Encoder"), S_OK);
  // A name in use is a success with a warning: the filter joins under the first free variant, here
  // "Encoder 0001".
  EXPECT_EQ(graph->AddFilter(b, u"Encoder"), VFW_S_DUPLICATE_NAME);
  EXPECT_EQ(graph->AddFilter(c, nullptr), S_OK);
  // A filter can be in the graph once only, whatever name it comes with.
  EXPECT_EQ(graph->AddFilter(a, u"Again"), E_INVALIDARG);
  EXPECT_EQ(a->joinedName, u"Encoder");
  EXPECT_EQ(b->joinedName, u"Encoder 0001");
  EXPECT_EQ(a->graph, static_cast<IFilterGraph*>(graph.get()));
  // The other one is the test's own from new. The test keeps it for all three filters so that it
  // can look at them after the graph let go.
  EXPECT_EQ(a->refs, 2u) << "the graph holds one reference";

  Ptr<IBaseFilter> found;
  EXPECT_EQ(graph->FindFilterByName(u"Encoder 0001", found.Receive()), S_OK);
  EXPECT_EQ(found.get(), static_cast<IBaseFilter*>(b));
  // Names are compared with case: "encoder" does not find "Encoder".
  EXPECT_EQ(graph->FindFilterByName(u"encoder", found.Receive()), VFW_E_NOT_FOUND);

  Ptr<IEnumFilters> e;
  ASSERT_EQ(graph->EnumFilters(e.Receive()), S_OK);
  IBaseFilter* all[4] = {};
  ULONG n = 0;
  EXPECT_EQ(e->Next(4, all, &n), S_FALSE);
  EXPECT_EQ(n, 3u);
  // Each filter that Next returned carries a reference, which would upset the counts checked at
  // the end.
  for (ULONG i = 0; i < n; ++i) all[i]->Release();

  ASSERT_EQ(graph->ConnectDirect(a->output(), b->input(), nullptr), S_OK);
  EXPECT_EQ(graph->RemoveFilter(b), S_OK);
  EXPECT_EQ(a->output()->peer(), nullptr) << "removal breaks the filter's connections on both sides";
  EXPECT_EQ(b->graph, nullptr);
  // The enumerator was made before the removal and refuses to go on over a changed list. Reset
  // takes up the present state, now two filters.
  EXPECT_EQ(e->Next(1, all, &n), VFW_E_ENUM_OUT_OF_SYNC);
  EXPECT_EQ(e->Reset(), S_OK);
  EXPECT_EQ(e->Next(4, all, &n), S_FALSE);
  EXPECT_EQ(n, 2u);
  for (ULONG i = 0; i < n; ++i) all[i]->Release();
  EXPECT_EQ(graph->RemoveFilter(b), VFW_E_NOT_FOUND);
  b->Release();

  // Releasing the graph disconnects and releases what it still holds.
  ASSERT_EQ(graph->ConnectDirect(a->output(), c->input(), nullptr), S_OK);
  // Both could keep the graph or a filter alive, so they go first. The reset of the graph then has
  // to leave the test's own reference as the only one on each filter.
  e.Reset();
  found.Reset();
  graph.Reset();
  EXPECT_EQ(a->refs, 1u);
  EXPECT_EQ(a->output()->peer(), nullptr);
  EXPECT_EQ(a->graph, nullptr);
  a->Release();
  c->Release();
}

TEST(FilterGraph, ConnectionsAreDirectAndChecked) {
  stub::Log log;
  auto graph = NewGraph();
  Filter* a = new Filter("a", &log);
  Filter* b = new Filter("b", &log);
  Filter* outside = new Filter("outside", &log);
  Put(graph.get(), a, u"a");
  Put(graph.get(), b, u"b");
  // Each of these three calls breaks a single rule: both filters are in the graph, the output
  // comes first, and a filter does not feed itself.
  EXPECT_EQ(graph->ConnectDirect(a->output(), outside->input(), nullptr), VFW_E_NOT_IN_GRAPH);
  EXPECT_EQ(graph->ConnectDirect(b->input(), a->output(), nullptr), VFW_E_INVALID_DIRECTION);
  EXPECT_EQ(graph->ConnectDirect(a->output(), a->input(), nullptr), VFW_E_CIRCULAR_GRAPH);
  // The graph does not search for filters by itself, so rendering a pin or a file is refused.
  // Connect still works for two pins that fit directly.
  EXPECT_EQ(graph->Render(a->output()), E_NOTIMPL);
  EXPECT_EQ(graph->RenderFile(u"/tmp/x.avi", nullptr), E_NOTIMPL);
  EXPECT_EQ(graph->Connect(a->output(), b->input()), S_OK);
  EXPECT_EQ(graph->ConnectDirect(a->output(), b->input(), nullptr), VFW_E_ALREADY_CONNECTED);

  // Disconnecting one side frees the other as well, so the pins connect again.
  EXPECT_EQ(graph->Disconnect(b->input()), S_OK);
  EXPECT_EQ(a->output()->peer(), nullptr);
  EXPECT_EQ(graph->Reconnect(a->output()), VFW_E_NOT_CONNECTED);
  EXPECT_EQ(graph->ConnectDirect(a->output(), b->input(), nullptr), S_OK);
  // Either end of a connection will do to reconnect it; this is the input, and afterwards the
  // output must still have it as its peer.
  EXPECT_EQ(graph->Reconnect(b->input()), S_OK);
  EXPECT_EQ(a->output()->peer(), static_cast<IPin*>(b->input()));

  auto control = As<IMediaControl>(graph.get(), IID_IMediaControl);
  ASSERT_EQ(control->Pause(), S_OK);
  // Paused is enough to refuse, because filters may already be exchanging samples over the
  // connection.
  EXPECT_EQ(graph->Disconnect(b->input()), VFW_E_NOT_STOPPED);
  EXPECT_EQ(graph->Reconnect(b->input()), VFW_E_NOT_STOPPED);
  control->Stop();
  // This one never went through Put, so its first reference is still the test's.
  outside->Release();
}

// src -> mid -> { sink1, tee -> sink2 }: every filter before those upstream of it.
TEST(FilterGraph, StatesReachFiltersDownstreamFirst) {
  stub::Log log;
  auto graph = NewGraph();
  // The first two options are the numbers of inputs and outputs: a source has no input, a sink no
  // output.
  Filter* src = new Filter("src", &log, Options{0, 1});
  Filter* mid = new Filter("mid", &log, Options{1, 2});
  Filter* sink1 = new Filter("sink1", &log, Options{1, 0});
  Filter* tee = new Filter("tee", &log, Options{1, 1});
  Filter* sink2 = new Filter("sink2", &log, Options{1, 0});
  // Joining in stream order means that a graph which merely walked its list in that order would
  // fail the checks below.
  for (Filter* f : {src, mid, sink1, tee, sink2}) Put(graph.get(), f);  // added upstream first
  ASSERT_EQ(graph->ConnectDirect(src->output(), mid->input(), nullptr), S_OK);
  ASSERT_EQ(graph->ConnectDirect(mid->output(0), sink1->input(), nullptr), S_OK);
  ASSERT_EQ(graph->ConnectDirect(mid->output(1), tee->input(), nullptr), S_OK);
  ASSERT_EQ(graph->ConnectDirect(tee->output(), sink2->input(), nullptr), S_OK);

  auto control = As<IMediaControl>(graph.get(), IID_IMediaControl);
  ASSERT_EQ(control->Run(), S_OK);
  // Take also empties the log, so the next call returns only what came after. Five filters with a
  // pause and a run each make the ten lines.
  auto lines = log.Take();
  ASSERT_EQ(lines.size(), 10u) << "Run from stopped pauses every filter first";
  for (const char* verb : {"pause", "run"}) {
    // A receiver must be ready before its sender starts to deliver, in both rounds. The two
    // branches behind mid have no order between them, so sink1 and tee are not compared.
    auto at = [&](const char* f) { return IndexOf(lines, std::string(f) + " " + verb); };
    EXPECT_LT(at("sink2"), at("tee"));
    EXPECT_LT(at("tee"), at("mid"));
    EXPECT_LT(at("sink1"), at("mid"));
    EXPECT_LT(at("mid"), at("src"));
  }
  // The source is the last to pause, so no filter has been skipped when sink2 starts to run.
  EXPECT_LT(IndexOf(lines, "src pause"), IndexOf(lines, "sink2 run"));
  OAFilterState state = -1;
  EXPECT_EQ(control->GetState(10, &state), S_OK);
  EXPECT_EQ(state, State_Running);

  ASSERT_EQ(control->Stop(), S_OK);
  lines = log.Take();
  // Stopping goes downstream first too, so that a sender waiting inside a delivery is let go
  // before its own filter stops.
  EXPECT_LT(IndexOf(lines, "sink2 stop"), IndexOf(lines, "src stop"));
  EXPECT_EQ(control->GetState(10, &state), S_OK);
  EXPECT_EQ(state, State_Stopped);
  EXPECT_TRUE(src->clock) << "the default clock reaches every filter";
}

TEST(FilterGraph, AFilterThatFailsPauseLeavesTheGraphStopped) {
  stub::Log log;
  auto graph = NewGraph();
  Filter* src = new Filter("src", &log, Options{0, 1});
  // The last option is what this filter's Pause returns. It sits in the middle so that there is a
  // filter on either side to look at.
  Filter* bad = new Filter("bad", &log, Options{1, 1, false, false, false, E_OUTOFMEMORY});
  Filter* sink = new Filter("sink", &log, Options{1, 0});
  for (Filter* f : {src, bad, sink}) Put(graph.get(), f);
  graph->ConnectDirect(src->output(), bad->input(), nullptr);
  graph->ConnectDirect(bad->output(), sink->input(), nullptr);
  auto control = As<IMediaControl>(graph.get(), IID_IMediaControl);
  // Run from stopped pauses first, so it is the failure of that step that comes back.
  EXPECT_EQ(control->Run(), E_OUTOFMEMORY);
  auto lines = log.Take();
  // Going downstream first, the sink pauses, then bad fails, and the pass ends before it reaches
  // src.
  EXPECT_EQ(IndexOf(lines, "src pause"), lines.size()) << "the filters upstream are never paused";
  EXPECT_LT(IndexOf(lines, "sink pause"), IndexOf(lines, "sink stop")) << "the paused ones are stopped again";
  EXPECT_EQ(IndexOf(lines, "sink run"), lines.size());
  OAFilterState state = -1;
  EXPECT_EQ(control->GetState(10, &state), S_OK);
  EXPECT_EQ(state, State_Stopped);
  EXPECT_EQ(sink->state, State_Stopped);
}

TEST(FilterGraph, GetStateReportsFiltersStillOnTheirWayAndStopWhenReadyStops) {
  stub::Log log;
  auto graph = NewGraph();
  Options live{0, 1};
  // A live source delivers nothing while paused, so it can never be cued; the sink behind it stays
  // on its way for as long as it is asked.
  live.stateResult = VFW_S_CANT_CUE;
  Options slow{1, 0};
  slow.stateResult = VFW_S_STATE_INTERMEDIATE;
  Filter* src = Put(graph.get(), new Filter("src", &log, live));
  Filter* sink = Put(graph.get(), new Filter("sink", &log, slow));
  graph->ConnectDirect(src->output(), sink->input(), nullptr);
  auto control = As<IMediaControl>(graph.get(), IID_IMediaControl);
  ASSERT_EQ(control->Pause(), S_OK);
  OAFilterState state = -1;
  // Both answers are success codes, and the unfinished change of the sink wins over the source's.
  // The state itself is still the one asked for.
  EXPECT_EQ(control->GetState(10, &state), VFW_S_STATE_INTERMEDIATE);
  EXPECT_EQ(state, State_Paused);
  ASSERT_EQ(control->Run(), S_OK);
  // Drops the lines of Pause and Run, so that the "src pause" looked for below can only come from
  // StopWhenReady.
  log.Take();
  auto started = std::chrono::steady_clock::now();
  // Pauses, waits for the filters to be ready and then stops. The sink never gets ready, so the
  // call returns only because that wait has a limit.
  EXPECT_EQ(control->StopWhenReady(), S_OK);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << "the wait for cueing is bounded";
  auto lines = log.Take();
  EXPECT_LT(IndexOf(lines, "src pause"), IndexOf(lines, "src stop"));
  EXPECT_EQ(src->state, State_Stopped);
  // The sink gives its fixed answer in the stopped state too, so the graph reports stopped and
  // unfinished together.
  EXPECT_EQ(control->GetState(0, &state), VFW_S_STATE_INTERMEDIATE);
  EXPECT_EQ(state, State_Stopped);
}

// One source feeding two renderers, and an owner window that is told of the graph's events. The
// tests send completions by hand through r1 and r2, so no data needs to flow.
class GraphEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    graph = NewGraph();
    owner.events = As<IMediaEventEx>(graph.get(), IID_IMediaEventEx);
    owner.control = As<IMediaControl>(graph.get(), IID_IMediaControl);
    // The address of the test's own pointer, so that the handler can release the graph from inside
    // a notification.
    owner.graph = &graph;
    window = CreateMessageWindow("owner", WS_POPUP, RECT{0, 0, 10, 10}, &Owner::Proc, &owner);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(owner.events->SetNotifyWindow(reinterpret_cast<OAHWND>(window), kGraphNotify, 0), S_OK);
    src = new Filter("src", &log, Options{0, 2});
    r1 = new Filter("r1", &log, Options{1, 0});
    r2 = new Filter("r2", &log, Options{1, 0});
    Put(graph.get(), src);
    graph->AddFilter(r1, nullptr);  // the test keeps its reference: it looks at them after the graph is gone
    graph->AddFilter(r2, nullptr);
    graph->ConnectDirect(src->output(0), r1->input(), nullptr);
    graph->ConnectDirect(src->output(1), r2->input(), nullptr);
  }
  void TearDown() override {
    // The control is already empty when the handler released the graph. Otherwise the graph stops
    // first and loses its interfaces, and only then do the test's references to r1 and r2 go.
    if (owner.control) owner.control->Stop();
    owner.events.Reset();
    owner.control.Reset();
    graph.Reset();
    r1->Release();
    r2->Release();
    DestroyWindow(window);
  }
  // Serves the window for a fixed 30 ms. It is used both to deliver what was posted and to show
  // that nothing more comes.
  void Pump() {
    win32::RunMessageLoopUntil([] { return false; }, 30);
  }

  stub::Log log;
  Ptr<IFilterGraph2> graph;
  Owner owner;
  HWND window = nullptr;
  // src belongs to the graph alone and must not be used once that is gone; r1 and r2 are also held
  // by the test.
  Filter *src, *r1, *r2;
};

TEST_F(GraphEvents, CompleteIsPassedOnOnceAfterEveryRenderer) {
  Put(graph.get(), new Filter("spare", &log, Options{1, 0}));  // never connected: not waited for
  ASSERT_EQ(owner.control->Run(), S_OK);
  // One of two connected renderers has ended, so the graph holds the event back and the owner
  // hears nothing yet.
  r1->Complete();
  r1->Complete();  // the same renderer twice does not count for the other
  Pump();
  EXPECT_TRUE(owner.codes.empty());
  // Other events are not held back: this one is sent after r1's completion but reaches the owner
  // before the combined EC_COMPLETE.
  ASSERT_EQ(As<IMediaEventSink>(graph.get(), IID_IMediaEventSink)->Notify(EC_USER + 5, 1, 2), S_OK);
  r2->Complete();
  r2->Complete();
  Pump();
  EXPECT_EQ(owner.codes, (std::vector<LONG>{EC_USER + 5, EC_COMPLETE}));
  // One message for each event passed on; the four completions of the renderers came out as a
  // single one.
  EXPECT_EQ(owner.messages, 2);
  LONG code = 0;
  // The end is remembered apart from the queue: the owner has already taken the event, yet a wait
  // of zero succeeds.
  EXPECT_EQ(owner.events->WaitForCompletion(0, &code), S_OK);
  EXPECT_EQ(code, EC_COMPLETE);

  // A new run counts again; one from a stopped graph is stale.
  owner.control->Stop();
  // Neither of these counts: had they been kept, the next run would have ended by itself. The
  // second run then completes in the opposite order.
  r1->Complete();
  r2->Complete();
  owner.control->Run();
  r2->Complete();
  r1->Complete();
  Pump();
  // Two events from the first run and one from the second.
  EXPECT_EQ(owner.codes.size(), 3u);
  EXPECT_EQ(owner.codes.back(), EC_COMPLETE);
}

TEST_F(GraphEvents, GetEventTakesOneEventEachCall) {
  auto sink = As<IMediaEventSink>(graph.get(), IID_IMediaEventSink);
  // Without a window nobody else empties the queue, so the test can take the events itself, in the
  // order they were sent.
  owner.events->SetNotifyWindow(0, 0, 0);
  sink->Notify(EC_ERRORABORT, E_FAIL, 0);
  sink->Notify(EC_USER, 7, 8);
  OAEVENT handle = 0;
  ASSERT_EQ(owner.events->GetEventHandle(&handle), S_OK);
  // The handle is signalled while events wait and is no longer so once the last was taken, as the
  // second check shows.
  EXPECT_EQ(WaitForSingleObject(reinterpret_cast<HANDLE>(handle), 0), WAIT_OBJECT_0);
  LONG code;
  LONG_PTR p1, p2;
  ASSERT_EQ(owner.events->GetEvent(&code, &p1, &p2, 0), S_OK);
  EXPECT_EQ(code, EC_ERRORABORT);
  EXPECT_EQ(p1, E_FAIL);
  ASSERT_EQ(owner.events->GetEvent(&code, &p1, &p2, 0), S_OK);
  EXPECT_EQ(code, EC_USER);
  EXPECT_EQ(p2, 8);
  // A time-out of zero on an empty queue returns at once.
  EXPECT_EQ(owner.events->GetEvent(&code, &p1, &p2, 0), E_ABORT);
  EXPECT_EQ(WaitForSingleObject(reinterpret_cast<HANDLE>(handle), 0), WAIT_TIMEOUT);

  // From another thread, within the time-out.
  std::thread late([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    sink->Notify(EC_USER + 1, 0, 0);
  });
  // The call starts on an empty queue and has to be woken by the other thread some 20 ms later,
  // well within its two seconds.
  EXPECT_EQ(owner.events->GetEvent(&code, &p1, &p2, 2000), S_OK);
  EXPECT_EQ(code, EC_USER + 1);
  // The thread uses the sink by reference, so it has to end before the test goes on.
  late.join();

  // A window set later is told of the events already waiting.
  sink->Notify(EC_USER + 2, 0, 0);
  owner.events->SetNotifyWindow(reinterpret_cast<OAHWND>(window), kGraphNotify, 0);
  Pump();
  EXPECT_EQ(owner.codes, (std::vector<LONG>{EC_USER + 2}));
}

TEST_F(GraphEvents, TheQueueIsBoundedAndKeepsTheEndOfTheRun) {
  // With no window to fetch events, the flood below really fills the queue.
  owner.events->SetNotifyWindow(0, 0, 0);
  auto sink = As<IMediaEventSink>(graph.get(), IID_IMediaEventSink);
  owner.control->Run();
  // A hundred more than fit. The end of the run then meets a full queue and must still get in,
  // since an owner waiting for it would otherwise never hear of it.
  for (size_t i = 0; i < dshow::kGraphEventQueueLimit + 100; ++i) sink->Notify(EC_USER, LONG_PTR(i), 0);
  r1->Complete();
  r2->Complete();
  LONG code;
  LONG_PTR p1, p2;
  size_t taken = 0;
  LONG last = 0;
  while (owner.events->GetEvent(&code, &p1, &p2, 0) == S_OK) {
    ++taken;
    last = code;
  }
  // Only the bound and the last event are fixed here, not which of the others were dropped.
  EXPECT_LE(taken, dshow::kGraphEventQueueLimit);
  EXPECT_EQ(last, EC_COMPLETE);
}

TEST_F(GraphEvents, TheOwnerReleasesTheGraphInsideItsNotification) {
  owner.releaseOnComplete = true;
  ASSERT_EQ(owner.control->Run(), S_OK);
  auto sink = As<IMediaEventSink>(graph.get(), IID_IMediaEventSink);
  sink->Notify(EC_USER, 0, 0);
  r1->Complete();
  r2->Complete();
  sink->Notify(EC_USER + 1, 0, 0);  // queued behind the end: its message comes after the release
  // This interface also holds the graph; kept, it would stop the handler's release from being the
  // last one.
  sink.Reset();
  win32::RunMessageLoopUntil([&] { return !graph; }, 2000);
  Pump();
  EXPECT_FALSE(graph);
  // The third message does arrive, but there is no graph left to fetch its event from, so it adds
  // to the messages and not to the codes.
  EXPECT_EQ(owner.codes, (std::vector<LONG>{EC_USER, EC_COMPLETE}));
  EXPECT_EQ(owner.messages, 3);
  // r1 can still be read through the test's reference. The graph stopped it and took it out on its
  // way down.
  EXPECT_EQ(r1->graph, nullptr);
  EXPECT_EQ(r1->state, State_Stopped);
}

// A source feeding two renderers that seek.
class GraphSeeking : public ::testing::Test {
 protected:
  void SetUp() override {
    for (Filter* f : {src, a, b}) Put(graph.get(), f);
    graph->ConnectDirect(src->output(0), a->input(), nullptr);
    graph->ConnectDirect(src->output(1), b->input(), nullptr);
  }
  // Declared before the graph and so destroyed after it: the filters may still write here while
  // the graph lets them go.
  stub::Log log;
  Ptr<IFilterGraph2> graph = NewGraph();
  Filter* src = new Filter("src", &log, Options{0, 2});
  // The fourth option gives a renderer the seeking interface; the source has none.
  Filter* a = new Filter("a", &log, Options{1, 0, false, true});
  Filter* b = new Filter("b", &log, Options{1, 0, false, true});
};

TEST_F(GraphSeeking, CombinesRenderersAndSeeksThroughAPause) {
  a->duration = 8 * UNITS;
  b->duration = 12 * UNITS;
  // One ability that only b has: it must be missing from the graph's answer, which then equals
  // that of a.
  b->capabilities |= AM_SEEKING_CanSeekBackwards;
  auto seeking = As<IMediaSeeking>(graph.get(), IID_IMediaSeeking);
  LONGLONG duration = 0;
  EXPECT_EQ(seeking->GetDuration(&duration), S_OK);
  EXPECT_EQ(duration, 12 * UNITS) << "the longest";
  DWORD caps = 0;
  EXPECT_EQ(seeking->GetCapabilities(&caps), S_OK);
  EXPECT_EQ(caps, a->capabilities) << "the common ones";
  // The value goes in as the question and comes back as the part that is supported. Part of it
  // gives S_FALSE, all of it would give S_OK.
  caps = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanSeekBackwards;
  EXPECT_EQ(seeking->CheckCapabilities(&caps), S_FALSE);
  EXPECT_EQ(caps, DWORD(AM_SEEKING_CanSeekAbsolute));
  EXPECT_EQ(seeking->SetTimeFormat(&TIME_FORMAT_FRAME), E_INVALIDARG);
  EXPECT_EQ(seeking->IsUsingTimeFormat(&TIME_FORMAT_MEDIA_TIME), S_OK);

  auto control = As<IMediaControl>(graph.get(), IID_IMediaControl);
  ASSERT_EQ(control->Run(), S_OK);
  // Drops the lines of the start, so that the pause and run found below belong to the seek.
  log.Take();
  // 3 s in units of 100 ns, the 30000000 that both renderers log.
  LONGLONG to = 3 * UNITS;
  ASSERT_EQ(seeking->SetPositions(&to, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning), S_OK);
  auto lines = log.Take();
  // Paused for the seek, not stopped, and running again afterwards.
  EXPECT_LT(IndexOf(lines, "src pause"), IndexOf(lines, "a seek 30000000"));
  EXPECT_LT(IndexOf(lines, "a seek 30000000"), IndexOf(lines, "src run"));
  EXPECT_LT(IndexOf(lines, "b seek 30000000"), IndexOf(lines, "b run"));
  EXPECT_EQ(IndexOf(lines, "src stop"), lines.size());
  EXPECT_EQ(src->state, State_Running);

  // With the clock: the stream time since the seek, from the new place.
  LONGLONG now = 0;
  ASSERT_EQ(seeking->GetCurrentPosition(&now), S_OK);
  // The clock moves on between the seek and this call, so the check is a range: 20 ms of slack
  // below the target, and less than a second above it.
  EXPECT_GE(now, 3 * UNITS - 20 * MILLISECONDS);
  EXPECT_LT(now, 4 * UNITS);
  control->Stop();
}

TEST_F(GraphSeeking, WithoutAClockThePositionIsTheSlowestRenderer) {
  auto media = As<IMediaFilter>(graph.get(), IID_IMediaFilter);
  // Set while the graph is stopped, so the filters start without a clock and the position cannot
  // be taken from the stream time.
  ASSERT_EQ(media->SetSyncSource(nullptr), S_OK);
  auto control = As<IMediaControl>(graph.get(), IID_IMediaControl);
  ASSERT_EQ(control->Run(), S_OK);
  EXPECT_FALSE(src->clock) << "no clock reaches the filters";
  Ptr<IReferenceClock> clock;
  // No clock is a success of its own, with S_FALSE and no pointer.
  EXPECT_EQ(media->GetSyncSource(clock.Receive()), S_FALSE);
  a->position = 5 * UNITS;
  b->position = 2 * UNITS;
  auto seeking = As<IMediaSeeking>(graph.get(), IID_IMediaSeeking);
  LONGLONG now = 0;
  ASSERT_EQ(seeking->GetCurrentPosition(&now), S_OK);
  // The smaller of 5 s and 2 s. With b moved to 7 s the other renderer becomes the slower one, so
  // the result follows the values and not a fixed filter.
  EXPECT_EQ(now, 2 * UNITS);
  b->position = 7 * UNITS;
  ASSERT_EQ(seeking->GetCurrentPosition(&now), S_OK);
  EXPECT_EQ(now, 5 * UNITS);
  control->Stop();
}

TEST_F(GraphSeeking, FrameTimeIsSetOnEveryRendererOrOnNone) {
  auto seeking = As<IMediaSeeking>(graph.get(), IID_IMediaSeeking);
  a->frames = true;
  EXPECT_EQ(seeking->IsFormatSupported(&TIME_FORMAT_FRAME), S_FALSE) << "one renderer cannot count frames";
  // The change is all or nothing: a accepts frames, b refuses, and a has to go back so that both
  // keep counting in the same unit.
  EXPECT_EQ(seeking->SetTimeFormat(&TIME_FORMAT_FRAME), E_INVALIDARG);
  EXPECT_EQ(a->timeFormat, TIME_FORMAT_MEDIA_TIME) << "the one that took it is set back";
  b->frames = true;
  ASSERT_EQ(seeking->SetTimeFormat(&TIME_FORMAT_FRAME), S_OK);
  EXPECT_EQ(seeking->IsUsingTimeFormat(&TIME_FORMAT_FRAME), S_OK);
  EXPECT_EQ(b->timeFormat, TIME_FORMAT_FRAME);
  // In frames the position comes from the renderers, with or without a clock.
  a->position = 250;
  b->position = 240;
  auto control = As<IMediaControl>(graph.get(), IID_IMediaControl);
  ASSERT_EQ(control->Run(), S_OK);
  LONGLONG frame = 0;
  ASSERT_EQ(seeking->GetCurrentPosition(&frame), S_OK);
  // The smaller of 250 and 240, as with times.
  EXPECT_EQ(frame, 240);
  LONGLONG next = frame + 1;
  ASSERT_EQ(seeking->SetPositions(&next, AM_SEEKING_AbsolutePositioning | AM_SEEKING_SeekToKeyFrame, nullptr,
                                  AM_SEEKING_NoPositioning),
            S_OK);
  // The renderers receive 241 as it stands: a frame number, not turned into a time.
  EXPECT_EQ(a->position, 241);
  control->Stop();
}

TEST(FilterGraph, AudioControlGoesToTheFirstFilterThatHasIt) {
  stub::Log log;
  auto graph = NewGraph();
  Put(graph.get(), new Filter("plain", &log));
  // The graph offers these interfaces even when no filter has them; it is the single calls that
  // then answer E_NOINTERFACE.
  auto audio = As<IBasicAudio>(graph.get(), IID_IBasicAudio);
  auto video = As<IBasicVideo>(graph.get(), IID_IBasicVideo);
  auto window = As<IVideoWindow>(graph.get(), IID_IVideoWindow);
  LONG v = 1;
  EXPECT_EQ(audio->get_Volume(&v), E_NOINTERFACE);
  LONG w = 0;
  EXPECT_EQ(video->get_VideoWidth(&w), E_NOINTERFACE);
  EXPECT_EQ(window->put_Visible(OATRUE), E_NOINTERFACE);
  // The fifth option gives the filter audio control. It joins after the interface was fetched, so
  // the graph has to look for it again rather than keep its earlier answer.
  Filter* speaker = new Filter("speaker", &log, Options{1, 0, false, false, true});
  Put(graph.get(), speaker);
  EXPECT_EQ(audio->put_Volume(-5000), S_OK);
  EXPECT_EQ(speaker->volume, -5000);
  EXPECT_EQ(audio->get_Volume(&v), S_OK);
  EXPECT_EQ(v, -5000);
}

// A stand-in for the File Source: remembers what it was asked to load.
class FakeSource final : public Filter, public IFileSourceFilter {
 public:
  // All static, because the graph creates the source through the class table: the test has no
  // object to prepare beforehand or to ask afterwards.
  static inline stub::Log log;
  static inline std::u16string loaded;
  static inline HRESULT loadResult = S_OK;
  static inline int alive = 0;
  FakeSource() : Filter("source", &log, Options{0, 1}) { ++alive; }
  HRESULT QueryInterface(REFIID iid, void** object) override {
    // Only this interface lives in the second base; everything else is left to Filter.
    if (iid == IID_IFileSourceFilter) return com::GetInterface(static_cast<IFileSourceFilter*>(this), object);
    return Filter::QueryInterface(iid, object);
  }
  // Both bases declare the counting methods. Sending them to Filter gives the object one count,
  // whichever interface it is held by.
  ULONG AddRef() override { return Filter::AddRef(); }
  ULONG Release() override { return Filter::Release(); }
  HRESULT Load(LPCWSTR file, const AM_MEDIA_TYPE*) override {
    loaded = file;
    return loadResult;
  }
  HRESULT GetCurFile(LPWSTR*, AM_MEDIA_TYPE*) override { return E_NOTIMPL; }

 private:
  ~FakeSource() override { --alive; }
};

IUnknown* CreateFakeSource(IUnknown*, HRESULT* hr) {
  *hr = S_OK;
  // The object has two bases that lead to IUnknown, so the conversion has to name one of them.
  return static_cast<IBaseFilter*>(new FakeSource());
}

TEST(FilterGraph, AddSourceFilterPlacesTheFileSourceLoadedWithTheFile) {
  auto graph = NewGraph();
  Ptr<IBaseFilter> source;
  // Clears whatever stands in the class table, so that the first call meets an absent class.
  com::UnregisterClass(CLSID_AsyncReader);
  EXPECT_EQ(graph->AddSourceFilter(u"/music/a.wav", u"File", source.Receive()), REGDB_E_CLASSNOTREG);
  com::RegisterClass(CLSID_AsyncReader, &CreateFakeSource);
  ASSERT_EQ(graph->AddSourceFilter(u"/music/a.wav", u"File", source.Receive()), S_OK);
  EXPECT_EQ(FakeSource::loaded, u"/music/a.wav");
  Ptr<IBaseFilter> found;
  EXPECT_EQ(graph->FindFilterByName(u"File", found.Receive()), S_OK);
  // The filter handed back is the very one that joined the graph under the given name.
  EXPECT_EQ(found.get(), source.get());

  // Creation works and only Load fails. The load error comes back, and the new source must be in
  // neither the graph nor the caller's pointer.
  FakeSource::loadResult = VFW_E_UNKNOWN_FILE_TYPE;
  Ptr<IBaseFilter> second;
  EXPECT_EQ(graph->AddSourceFilter(u"/music/b.xyz", u"File", second.Receive()), VFW_E_UNKNOWN_FILE_TYPE);
  EXPECT_FALSE(second);
  // The one left is the first source, which is still in use.
  EXPECT_EQ(FakeSource::alive, 1) << "a source that could not load is not kept";
  FakeSource::loadResult = S_OK;
  com::UnregisterClass(CLSID_AsyncReader);
}

TEST(SystemClock, AdvisesSetTheirEventsAndCanBeCancelled) {
  Ptr<IReferenceClock> clock;
  ASSERT_TRUE(dshow::LinkRuntime());
  ASSERT_EQ(
      CoCreateInstance(CLSID_SystemClock, nullptr, CLSCTX_INPROC_SERVER, IID_IReferenceClock, clock.ReceiveVoid()),
      S_OK);
  REFERENCE_TIME t0 = 0, t1 = 0;
  clock->GetTime(&t0);
  // All three reset themselves when a wait succeeds, so each further success needs a new signal.
  HANDLE once = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE never = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE tick = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  DWORD_PTR c1 = 0, c2 = 0, c3 = 0;
  ASSERT_EQ(clock->AdviseTime(t0, 20 * MILLISECONDS, reinterpret_cast<HEVENT>(once), &c1), S_OK);
  ASSERT_EQ(clock->AdviseTime(t0, 200 * MILLISECONDS, reinterpret_cast<HEVENT>(never), &c2), S_OK);
  ASSERT_EQ(clock->AdvisePeriodic(t0, 5 * MILLISECONDS, reinterpret_cast<HSEMAPHORE>(tick), &c3), S_OK);
  // Cancelled well before its 200 ms are over; the wait at the end lasts 300 ms to see that it
  // stays silent.
  EXPECT_EQ(clock->Unadvise(c2), S_OK);
  EXPECT_EQ(WaitForSingleObject(once, 2000), WAIT_OBJECT_0);
  clock->GetTime(&t1);
  // Measured on the clock itself: an advise may come late, but not before its time.
  EXPECT_GE(t1 - t0, 20 * MILLISECONDS);
  // Three waits show that the advise repeats. Unlike the single one it goes on until it is
  // cancelled, so its cookie is still valid below.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(WaitForSingleObject(tick, 2000), WAIT_OBJECT_0);
  EXPECT_EQ(clock->Unadvise(c3), S_OK);
  EXPECT_EQ(clock->Unadvise(c1), S_FALSE) << "a single advise ends when it fired";
  EXPECT_EQ(WaitForSingleObject(never, 300), WAIT_TIMEOUT);
  DWORD_PTR bad = 0;
  // A negative time is refused, and no advise is set up for it.
  EXPECT_EQ(clock->AdviseTime(-1, 0, reinterpret_cast<HEVENT>(once), &bad), E_INVALIDARG);
  // The clock goes before the handles, so that it cannot signal one that is already closed.
  clock.Reset();
  for (HANDLE h : {once, never, tick}) CloseHandle(h);
}

}  // namespace

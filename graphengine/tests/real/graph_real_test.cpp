// The graph layer over the platform's own filters on a generated clip: the
// File Source the graph chooses for a path, the demux under the AVI
// splitter's class id and the pins it collects once its input is open, and
// the state changes and events of the running graph.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "graphengine/graph/DirectShowGraph.h"
#include "graphengine/graph/DirectShowUtils.h"
#include "graphengine/graph/OutputFilters.h"
#include "graphengine/testing/graph_test_support.h"
#include "platform/codecs/filters/Filters.h"
#include "platform/codecs/testing/ClipMaker.h"
#include "platform/dshow/runtime.h"
#include "platform/dshow/testing/ChainFilters.h"
#include "platform/win32/message_queue.h"
#include "platform/dshow/guids.h"

namespace {

namespace fs = std::filesystem;

// A fixture prepares the DirectShow runtime, registers a null renderer under a private class id
// and writes a two-second AVI clip; the test then builds a playback graph from it by hand. Bytes
// go from the file source into the splitter, whose video and audio pins each feed one renderer.
// The order of calls matters: the splitter offers pins only once its input is connected, and both
// renderers are connected before playback starts. Graph events are counted by the GraphOwner while
// the message loop runs, and those counts decide whether a run completed, failed or changed state.
constexpr CLSID kAviSplitter = CLSID_AviSplitter;
constexpr CLSID kRenderer = dshow::MakeGuid("6A1E0001-3C2B-4D5E-8F70-112233445511");

class RealGraph : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dshow::LinkRuntime());
    codecs::RegisterFilters();
    com::RegisterClass(kRenderer, &graphtest::CreateFilter<dshow::testing::NullRenderer>);
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array. The
    // unique folder keeps parallel runs apart.
    char pattern[] = "/tmp/lyra-graph-XXXXXX";
    folder = mkdtemp(pattern);
    clip = (fs::path(folder) / "clip.avi").string();
    std::string error;
    ASSERT_TRUE(codecs::testing::WriteClip(clip, {"avi", "mpeg4", "libmp3lame", 2.0}, &error)) << error;
  }
  void TearDown() override {
    com::UnregisterClass(kRenderer);
    fs::remove_all(folder);
  }
  std::string folder, clip;
};

TEST_F(RealGraph, ASplitterCollectsItsPinsAndTheGraphRunsToItsEnd) {
  CDirectShowGraph graph;
  ASSERT_TRUE(graph.Create());
  graphtest::GraphOwner owner(&graph);
  {
    // The filters are given the graph's address and are scoped to this block, so they are
    // destroyed before graph.Release() runs below it.
    CMultiFilesReaderFilter source(&graph, "File Source");
    source.SetFilePath(clip.c_str());
    ASSERT_TRUE(source.Create()) << "the graph chooses the source for the path";
    ASSERT_EQ(source.GetStreamPinCount(), 1) << "one byte stream";
    EXPECT_FALSE(source.HasMediaPins());

    CSplitterFilter splitter(&graph, "AVI Splitter");
    splitter.SetId(kAviSplitter);
    ASSERT_TRUE(splitter.Create());
    EXPECT_EQ(splitter.GetVideoPinCount(), 0) << "no pins before its input is open";
    // After this release and second Create, the pin checks below run on a wrapper that has already
    // been through one full cycle.
    splitter.Release();
    ASSERT_TRUE(splitter.Create());
    ASSERT_TRUE(source.GetStreamPin(0)->Connect(splitter.GetInputPin()));
    ASSERT_EQ(splitter.GetVideoPinCount(), 1);
    ASSERT_EQ(splitter.GetAudioPinCount(), 1);
    EXPECT_EQ(splitter.GetSubtitlePinCount(), 0);
    EXPECT_FALSE(UDirectShowUtils::HasRawVideoType(splitter.GetVideoPin(0))) << "compressed MPEG-4 video";
    GUID major = GUID_NULL, subtype = GUID_NULL, format = GUID_NULL;
    ASSERT_TRUE(splitter.GetAudioPin(0)->GetTypes(&major, &subtype, &format));
    EXPECT_EQ(major, MEDIATYPE_Audio);
    EXPECT_EQ(subtype, MEDIASUBTYPE_MP3);

    COutputFilter video(&graph, "Video Renderer"), audio(&graph, "Audio Renderer");
    video.SetId(kRenderer);
    audio.SetId(kRenderer);
    ASSERT_TRUE(video.Create());
    ASSERT_TRUE(audio.Create());
    ASSERT_TRUE(splitter.GetVideoPin(0)->Connect(video.GetInputPin()));
    ASSERT_TRUE(splitter.GetAudioPin(0)->Connect(audio.GetInputPin()));

    // Without a reference clock a DirectShow graph does not hold samples back to their
    // presentation times, so the run need not take the clip's two seconds.
    graph.TurnOffReferenceClock();
    graph.ConnectSeeker();
    double duration = 0;
    ASSERT_TRUE(graph.GetDuration(&duration));
    EXPECT_NEAR(duration, 2.0, 0.1);

    HRESULT result = E_FAIL;
    ASSERT_TRUE(graph.Play(&result));
    EXPECT_TRUE(SUCCEEDED(result));
    ASSERT_TRUE(win32::RunMessageLoopUntil([&] { return owner.Count(kGraphComplete) > 0; }, 20000));
    // The predicate is never true, so the loop runs out its limit of 50. A duplicate completion or
    // late state change gets time to arrive before the exact counts are checked.
    win32::RunMessageLoopUntil([] { return false; }, 50);
    EXPECT_EQ(owner.Count(kGraphComplete), 1);
    EXPECT_EQ(owner.Count(kGraphErrorAbort), 0);
    EXPECT_TRUE(graph.IsStopped()) << "an unclaimed end stops the graph";
    EXPECT_EQ(owner.Count(kGraphStateChanged), 2) << "the start and the graph's own stop";
    // Starting from -1 shows that the 0.0 was written by GetPosition.
    double position = -1;
    EXPECT_TRUE(graph.GetPosition(&position));
    EXPECT_DOUBLE_EQ(position, 0.0);

    // A second run from the start ends again, once.
    owner.codes.clear();
    ASSERT_TRUE(graph.Play());
    // With the first run's codes still in the list, the count would already be 1 and this wait
    // would end at once.
    ASSERT_TRUE(win32::RunMessageLoopUntil([&] { return owner.Count(kGraphComplete) > 0; }, 20000));
    EXPECT_EQ(owner.Count(kGraphComplete), 1);
    graph.DisconnectSeeker();
  }
  graph.Release();
}

}  // namespace

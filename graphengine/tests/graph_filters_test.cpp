// Filter wrappers, pins and the graph over real filters of the runtime's test
// set, registered in the class table under class ids of their own: creation
// with fall-backs and its prompts, compressors found by name in their
// category, pin searches, the pins a source collects, and a running graph's
// state changes and events through its notification window.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "graphengine/graph/DirectShowGraph.h"
#include "graphengine/graph/DirectShowUtils.h"
#include "graphengine/graph/DynamicPinsFilter.h"
#include "graphengine/graph/GraphPrompts.h"
#include "graphengine/graph/TransformerFilter.h"
#include "graphengine/testing/graph_test_support.h"
#include "platform/dshow/base/mapper.h"
#include "platform/dshow/runtime.h"
#include "platform/dshow/testing/ChainFilters.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/testing/TempHome.h"

namespace {

using namespace dshow::testing;
using graphtest::GraphOwner;

// Wrappers are given a class id or a name, create the real filter in the graph, and offer its pins
// for searching and connecting. The tests go up in layers: creation with its prompts, compressors
// by name, pin searches, the pins of a source, and last a running graph. State changes and stream
// ends reach a listener by broadcast. Completion is awaited in a message loop, as it comes through
// a window and would not arrive in a blocked thread.
constexpr CLSID kRenderer = dshow::MakeGuid("6A1E0001-3C2B-4D5E-8F70-112233445501");
constexpr CLSID kSource = dshow::MakeGuid("6A1E0001-3C2B-4D5E-8F70-112233445502");
constexpr CLSID kTransform = dshow::MakeGuid("6A1E0001-3C2B-4D5E-8F70-112233445503");
constexpr CLSID kAbsent = dshow::MakeGuid("6A1E0001-3C2B-4D5E-8F70-1122334455FF");
constexpr CLSID kAbsent2 = dshow::MakeGuid("6A1E0001-3C2B-4D5E-8F70-1122334455FE");

// The source: one audio stream of 20 blocks and one video stream of 10 frames.
IUnknown* CreateSource(IUnknown* outer, HRESULT* result) {
  // Only the block count is set, the rest is the plan's default. With blocks of 10 ms, 20 of them
  // last 0.2 s, half as long as the video stream.
  StreamPlan audio;
  audio.blocks = 20;
  StreamPlan video;
  video.type = Rgb32Type(16, 8, 400000);
  // 16 by 8 pixels of 4 bytes are 512 bytes a frame. The block time of 400000 units of 100 ns is
  // 40 ms, or 25 frames a second; the tests for rate, bit rate and duration rest on these numbers.
  video.blockBytes = 16 * 8 * 4;
  video.blockTime = 400000;
  video.blocks = 10;
  // The order fixes the pin names the searches expect: audio becomes Out and video Out2.
  return graphtest::CreateAs(outer, result, new PlannedSource(std::vector<StreamPlan>{audio, video}));
}

// Stands in for the user. It records what would be shown and answers an error prompt with
// pressButton, where true means that the extra button was pressed.
class Prompter : public IGraphPrompter {
 public:
  bool PromptError(const char* text, const char* extraButton) override {
    errors.push_back(text);
    // A prompt without an extra button passes null, which is kept as an empty string so that texts
    // and buttons share their indexes.
    buttons.push_back(extraButton ? extraButton : "");
    return pressButton;
  }
  void PromptMessage(const char* text) override { messages.push_back(text); }
  std::vector<std::string> errors, buttons, messages;
  bool pressButton = false;
};

// Counts the filters of a graph.
int FilterCount(IGraphBuilder* graph) {
  com::Ptr<IEnumFilters> filters;
  graph->EnumFilters(filters.Receive());
  int n = 0;
  com::Ptr<IBaseFilter> f;
  // Next gives S_OK while it fills the one slot asked for and S_FALSE at the end, which stops the
  // count.
  ULONG fetched = 0;
  while (filters->Next(1, f.Receive(), &fetched) == S_OK) ++n;
  return n;
}

class GraphLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dshow::LinkRuntime());
    com::RegisterClass(kRenderer, &graphtest::CreateFilter<NullRenderer>);
    com::RegisterClass(kSource, &CreateSource);
    com::RegisterClass(kTransform, &graphtest::CreateFilter<CopyingTransform>);
    CGraphPrompts::SetPrompter(&prompter);
    ASSERT_TRUE(graph.Create());
  }
  void TearDown() override {
    // Both this flag and the prompter are process-wide. They are reset here because the prompter
    // is a member of the fixture and is about to be destroyed, and because creation starts with
    // prompts off in each test.
    CDirectShowFilter::sPromptError = false;
    CGraphPrompts::SetPrompter(nullptr);
    com::UnregisterClass(kRenderer);
    com::UnregisterClass(kSource);
    com::UnregisterClass(kTransform);
  }
  // Writes a compressor record the device enumerator lists.
  void WriteCompressor(const GUID& category, const char16_t* instance, const char16_t* friendly, const CLSID& clsid) {
    // The record names no pins and has the merit that keeps a filter out of automatic graph
    // building, so it can be found by enumeration without being picked for a connection.
    REGFILTER2 info{1, MERIT_DO_NOT_USE, 0, nullptr};
    ASSERT_EQ(dshow::base::WriteFilterRecords(clsid, friendly, category, instance, info), S_OK);
  }

  win32::testing::TempHome home;
  Prompter prompter;
  // The last member, so the graph is destroyed first, before the prompter and the temporary home.
  CDirectShowGraph graph;
};

// Each row makes its own wrapper. The change of name at the end of a successful row empties the
// graph again, which is why the next row can count from zero.
TEST_F(GraphLayer, CreationTriesTheFallBacksInOrderAndAddsTheFilterOnce) {
  struct Row {
    GUID clsid, first, second;
    bool created;
  } rows[] = {
      {kRenderer, GUID_NULL, GUID_NULL, true},
      {kAbsent, kRenderer, GUID_NULL, true},
      {kAbsent, kAbsent2, kRenderer, true},
      {kAbsent, GUID_NULL, kRenderer, false},  // no first fall-back: the second is never tried
      {kAbsent, kAbsent2, GUID_NULL, false},
  };
  for (const Row& row : rows) {
    CDirectShowFilter filter(&graph, "Renderer");
    filter.SetId(row.clsid);
    filter.SetFallbackIds(row.first, row.second);
    EXPECT_EQ(filter.Create(), row.created);
    EXPECT_EQ(filter.GetFilter() != nullptr, row.created);
    EXPECT_EQ(FilterCount(graph.GetGraph()), row.created ? 1 : 0);
    if (!row.created) continue;
    EXPECT_TRUE(filter.Create()) << "an existing filter";
    EXPECT_EQ(FilterCount(graph.GetGraph()), 1) << "is not added again";
    com::Ptr<IBaseFilter> found;
    EXPECT_EQ(graph.GetGraph()->FindFilterByName(u"Renderer", found.Receive()), S_OK);
    filter.SetName("Other");
    EXPECT_EQ(filter.GetFilter(), nullptr) << "a new name releases the filter";
    EXPECT_EQ(FilterCount(graph.GetGraph()), 0) << "and takes it out of the graph";
  }
  EXPECT_TRUE(prompter.errors.empty()) << "prompts are off until start-up ends";
}

TEST_F(GraphLayer, FailedCreationsPromptOnlyAfterStartUpAndOpenOnlyTheFixedPage) {
  std::string log = home.Path("opened");
  std::string opener = home.Path("opener.sh");
  {
    // The inner scope closes the script before it is started, since a file still open for writing
    // may be refused for execution and could be incomplete.
    std::ofstream script(opener);
    script << "#!/bin/sh\nprintf '%s' \"$1\" > '" << log << "'\n";
  }
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  ::setenv("LYRA_URL_OPENER", opener.c_str(), 1);

  CColorSpaceConverterFilter converter(&graph, "Color Space Converter");  // neither class is in this process
  EXPECT_FALSE(converter.Create());
  EXPECT_TRUE(prompter.errors.empty());

  CDirectShowFilter::sPromptError = true;
  // sPromptError is on, but a plain wrapper has not asked for a prompt of its own. Both are needed
  // before anything is shown.
  CDirectShowFilter plain(&graph, "Plain");
  plain.SetId(kAbsent);
  EXPECT_FALSE(plain.Create());
  EXPECT_TRUE(prompter.errors.empty()) << "neither prompt flag: nothing shown";

  prompter.pressButton = true;
  EXPECT_FALSE(converter.Create());
  ASSERT_EQ(prompter.errors.size(), 1u);
  EXPECT_EQ(prompter.errors[0],
            "Failed to create Color Space Converter component.\nThis is a standard Microsoft component. This is "
            "usually caused by outdated DirectX installation.Would you like to install the latest DirectX?");
  EXPECT_EQ(prompter.buttons[0], "Install DX");
  // The opener runs as a process of its own, so its log appears some time after Create has
  // returned. The wait ends after 5 seconds at the latest.
  ASSERT_TRUE(win32::RunMessageLoopUntil([&] { return std::filesystem::exists(log); }, 5000));
  // The shell creates the log when it sets up the redirection, before printf has written. The
  // pause lets the text follow the file.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::ifstream opened(log);
  std::string address((std::istreambuf_iterator<char>(opened)), {});
  EXPECT_EQ(address, CGraphPrompts::GetDxDownloadAddress());
  // rfind with start 0 can match at the beginning only, so this asks whether the address starts
  // with https.
  EXPECT_EQ(address.rfind("https://", 0), 0u);
  EXPECT_FALSE(CGraphPrompts::OpenAddress("http://example.org/")) << "only our secure pages";
  EXPECT_FALSE(CGraphPrompts::OpenAddress("file:///etc/passwd"));
  ::unsetenv("LYRA_URL_OPENER");
}

// A name counts when it follows the backslash of the moniker. "MPEG Layer-3" still matches behind
// the digits 85, but "vid" does not match inside "xvid", where a letter stands before it. An empty
// name must not match, as it would be found in any string.
TEST_F(GraphLayer, CompressorNamesMatchOnlyAsTheirOwnWord) {
  struct Row {
    const char* display;
    const char* name;
    bool match;
  } rows[] = {
      {"@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\xvid", "xvid", true},
      {"@device:cm:{33D9A761-90C8-11D0-BD43-00A0C911CE86}\\85MPEG Layer-3", "MPEG Layer-3", true},
      {"@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\xvid", "vid", false},
      {"@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\xvid", "", false},
      {"xvid", "xvid", false},
  };
  for (const Row& row : rows)
    EXPECT_EQ(CDirectShowFilter::DisplayNameMatches(row.display, row.name), row.match)
        << row.display << " " << row.name;

  WriteCompressor(CLSID_VideoCompressorCategory, u"xvid", u"XviD MPEG-4 Codec", kRenderer);
  CDirectShowFilter byWord(&graph, "Encoder");
  // No class id is given, so the wrapper has to find its filter through the compressor names set
  // next.
  byWord.SetId(GUID_NULL, false, true, false);
  // The names are tried as alternatives. The first fails on this record because it sits inside a
  // word.
  byWord.SetCompressorNames("vid", "xvid");
  EXPECT_TRUE(byWord.Create()) << "the second name matches after the backslash";
  CDirectShowFilter inWord(&graph, "Encoder 2");
  inWord.SetId(GUID_NULL, false, true, false);
  inWord.SetCompressorNames("vid", "");
  EXPECT_FALSE(inWord.Create());
  EXPECT_EQ(byWord.GetComponentFilePath(), "") << "a class linked in has no module file";
  EXPECT_EQ(byWord.GetVersion(), "");
}

TEST_F(GraphLayer, CompressorWrappersTakeTheFriendlyNameAndDeviceNameExactly) {
  // Instance and friendly name differ on purpose: the first ends the device moniker, the second is
  // what SetDisplayName is compared with.
  WriteCompressor(CLSID_VideoCompressorCategory, u"ownenc", u"Own Encoder", kTransform);
  WriteCompressor(CLSID_AudioCompressorCategory, u"Vorbis Encoder", u"Vorbis Encoder", kTransform);
  CVideoCompressorFilter2 video(&graph, "Video Encoder");
  video.SetDisplayName("Own Encoder");
  EXPECT_TRUE(video.Create());
  EXPECT_EQ(FilterCount(graph.GetGraph()), 1);
  // Unlike the plain wrapper, where Create on an existing filter succeeds and changes nothing, a
  // compressor wrapper drops its filter and reports false. Callers have to call it again to get a
  // new one.
  EXPECT_FALSE(video.Create()) << "an existing filter is taken out";
  EXPECT_EQ(FilterCount(graph.GetGraph()), 0);
  EXPECT_TRUE(video.Create()) << "and made afresh by the next Create";

  CVideoCompressorFilter2 otherDevice(&graph, "Video Encoder 2");
  otherDevice.SetDisplayName("Own Encoder");
  // With a device name set, both the friendly name and the moniker have to match. This one lies in
  // the right category but names another instance.
  otherDevice.SetDeviceName("@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\another");
  CDirectShowFilter::sPromptError = true;
  EXPECT_FALSE(otherDevice.Create()) << "same friendly name, other moniker";
  EXPECT_TRUE(prompter.errors.empty()) << "compressors have no prompt text";
  otherDevice.SetDeviceName("@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\ownenc");
  EXPECT_TRUE(otherDevice.Create());

  CAudioCompressorFilter2 audio(&graph, "Audio Encoder");
  audio.SetDisplayName("Vorbis");
  EXPECT_FALSE(audio.Create()) << "names compare whole";
  audio.SetDisplayName("Vorbis Encoder");
  EXPECT_TRUE(audio.Create());
}

TEST_F(GraphLayer, PinsAreFoundByNameIdIndexAndType) {
  CDirectShowFilter source(&graph, "Source");
  source.SetId(kSource);
  CDirectShowFilter transform(&graph, "Transform");
  transform.SetId(kTransform);
  ASSERT_TRUE(source.Create());
  ASSERT_TRUE(transform.Create());

  struct Row {
    CDirectShowFilter* filter;
    bool input;
    const char* byName;  // null: by type
    int index;
    GUID major;
    const char* found;  // pin name, null: none
  } rows[] = {
      {&source, false, nullptr, -1, GUID_NULL, "Out"},  // the first free pin of the direction
      {&source, false, nullptr, -1, MEDIATYPE_Video, "Out2"}, {&source, false, nullptr, -1, MEDIATYPE_Audio, "Out"},
      {&source, false, nullptr, -1, MEDIATYPE_Text, nullptr}, {&source, true, nullptr, -1, GUID_NULL, nullptr},
      {&source, false, nullptr, 1, GUID_NULL, "Out2"},        {&source, false, nullptr, 2, GUID_NULL, nullptr},
      {&transform, true, "XForm", -1, GUID_NULL, "XForm In"}, {&transform, false, "XForm", -1, GUID_NULL, "XForm Out"},
      {&transform, true, "Out", -1, GUID_NULL, "XForm Out"},  // found by id whatever its direction
      {&transform, true, "xform", -1, GUID_NULL, nullptr},    // case-sensitive
  };
  for (const Row& row : rows) {
    CFilterPin pin(row.filter, row.byName ? row.byName : "Pin", row.input);
    // With a tag the search goes by pin name and id. Without one the pin is chosen by direction,
    // index and media type.
    if (row.byName) pin.SearchTag(row.byName, true);
    // An index of -1 asks for no particular pin. Otherwise it counts the pins of that direction
    // from 0, so 1 gives Out2 and 2 is past the end.
    pin.SetIndex(row.index);
    pin.SetMediaType(row.major, GUID_NULL);
    IPin* found = pin.GetPin();
    ASSERT_EQ(found != nullptr, row.found != nullptr) << (row.byName ? row.byName : "type") << " " << row.index;
    if (!found) continue;
    PIN_INFO info{};
    found->QueryPinInfo(&info);
    // QueryPinInfo hands out a reference to the owning filter. It has to be released here, or the
    // filter would outlive its wrapper.
    info.pFilter->Release();
    EXPECT_EQ(com::Narrow(info.achName), row.found);
  }

  CFilterPin audioOut(&source, "Out", false);
  audioOut.SetMediaType(MEDIATYPE_Audio, GUID_NULL);
  CFilterPin in(&transform, "XForm In", true);
  // Only the major type is filled in, and it is video while both pins carry sound, so a connection
  // with this type cannot work.
  AM_MEDIA_TYPE refused{};
  refused.majortype = MEDIATYPE_Video;
  EXPECT_FALSE(audioOut.Connect(&in, &refused, false)) << "a type the pins refuse";
  // The last argument allows a second attempt in which the pins agree on a type themselves. The
  // result is PCM sound, not the type that was asked for.
  EXPECT_TRUE(audioOut.Connect(&in, &refused, true)) << "retried without a type";
  EXPECT_EQ(audioOut.GetConnectedPin(), &in);
  EXPECT_EQ(in.GetConnectedPin(), &audioOut);
  EXPECT_TRUE(in.HasSubType(MEDIASUBTYPE_PCM));
  EXPECT_TRUE(in.HasFormatType(FORMAT_WaveFormatEx));
  EXPECT_TRUE(UDirectShowUtils::HasPcmAudioType(&audioOut));
  // Search without tag or type skips connected pins. Out is taken by now, so Out2 is found.
  CFilterPin busy(&source, "Any", false);
  EXPECT_STREQ(busy.GetPin() ? "taken" : "none", "taken") << "the video pin is still free";
  // Called on one end only, yet both wrappers must forget each other.
  in.Disconnect();
  EXPECT_EQ(audioOut.GetConnectedPin(), nullptr);
  EXPECT_EQ(in.GetConnectedPin(), nullptr);
}

TEST_F(GraphLayer, ASourceCollectsItsOutputPinsOnceByMediaType) {
  CSourceFilter source(&graph, "Source");
  source.SetId(kSource);
  // Asking too early must not be remembered as an empty result, because the pins are collected by
  // a later query once the filter exists.
  EXPECT_EQ(source.GetVideoPinCount(), 0) << "nothing before the filter exists";
  ASSERT_TRUE(source.Create());
  EXPECT_EQ(source.GetVideoPinCount(), 1);
  EXPECT_EQ(source.GetAudioPinCount(), 1);
  EXPECT_EQ(source.GetSubtitlePinCount(), 0);
  EXPECT_EQ(source.GetStreamPinCount(), 0);
  EXPECT_TRUE(source.HasMediaPins());
  CFilterPin* video = source.GetVideoPin(0);
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(video->GetLabel(), "Video Output");
  EXPECT_EQ(source.GetAudioPin(0)->GetLabel(), "Audio Output");
  EXPECT_EQ(source.GetVideoPin(0), video) << "a second query does not collect again";
  EXPECT_EQ(source.GetVideoPin(1), nullptr);
  LONG width = 0, height = 0;
  double rate = 0, aspect = 0;
  bool known = false, interlaced = false;
  // The rate is 10,000,000 / 400,000 = 25 and the aspect 16 / 8 = 2, both worked out from the
  // media type of a pin that is not connected.
  EXPECT_TRUE(UDirectShowUtils::GetVideoSettings(video, &width, &height, &rate, &aspect, &known, &interlaced));
  EXPECT_EQ(width, 16);
  EXPECT_EQ(height, 8);
  EXPECT_DOUBLE_EQ(rate, 25.0);
  EXPECT_DOUBLE_EQ(aspect, 2.0);
  EXPECT_TRUE(UDirectShowUtils::HasRawVideoType(video));
  // 512 bytes a frame, times 8 bits, times 25 frames, is 102,400 bits a second. The sound below is
  // 44100 samples of 4 bytes, two channels of 16 bits.
  EXPECT_EQ(UDirectShowUtils::GetBitrate(video->GetPin()), ULONG(16 * 8 * 4 * 8 * 25));
  EXPECT_EQ(UDirectShowUtils::GetBitrate(source.GetAudioPin(0)->GetPin()), 44100u * 4u * 8u);
  AM_MEDIA_TYPE* wave = UDirectShowUtils::FindAudioMediaType(source.GetAudioPin(0)->GetPin(), 44100, 2, 16, 0);
  ASSERT_NE(wave, nullptr);
  DeleteMediaType(wave);
  EXPECT_EQ(UDirectShowUtils::FindAudioMediaType(source.GetAudioPin(0)->GetPin(), 44100, 2, 8, 0), nullptr);
  EXPECT_TRUE(UDirectShowUtils::NeedsColorConversion(video->GetPin(), kColorYuy2));
  // An RGB32 pin counts as fitting a request for RGB24, so no converter is placed between the two
  // RGB forms.
  EXPECT_FALSE(UDirectShowUtils::NeedsColorConversion(video->GetPin(), kColorRgb24));
  AM_MEDIA_TYPE* rgb = UDirectShowUtils::FindVideoMediaType(video->GetPin(), kColorRgb32);
  ASSERT_NE(rgb, nullptr);
  DeleteMediaType(rgb);

  // Releasing the filter drops the collected pins with it, so the pointers taken above must not be
  // used from here on.
  source.Release();
  EXPECT_EQ(source.GetVideoPinCount(), 0);
  ASSERT_TRUE(source.Create());
  EXPECT_EQ(source.GetAudioPinCount(), 1) << "collected afresh from the new filter";
}

// Source → renderers: audio and video, both rendered.
struct Chain {
  // The renderers share a class id but are two filters in the graph, told apart by their names.
  explicit Chain(CDirectShowGraph* graph)
      : source(graph, "Source"), audio(graph, "Audio Renderer"), video(graph, "Video Renderer") {
    source.SetId(kSource);
    audio.SetId(kRenderer);
    video.SetId(kRenderer);
  }
  // The filters are created before the pins are asked for, as a source has none until then. A
  // failure leaves what was already made to the destructors.
  bool Build() {
    if (!source.Create() || !audio.Create() || !video.Create()) return false;
    return source.GetAudioPin(0)->Connect(audio.GetInputPin()) && source.GetVideoPin(0)->Connect(video.GetInputPin());
  }
  CSourceFilter source;
  COutputFilter audio;
  COutputFilter video;
};

TEST_F(GraphLayer, AnUnclaimedEndStopsAndRewindsTheGraph) {
  GraphOwner owner(&graph);
  Chain chain(&graph);
  ASSERT_TRUE(chain.Build());
  // Without a clock the samples are rendered as fast as they come, so the end does not depend on
  // real time.
  graph.TurnOffReferenceClock();
  graph.ConnectSeeker();
  EXPECT_TRUE(graph.SeekerConnected());
  EXPECT_EQ(owner.Count(kGraphSeekerConnected), 1);
  EXPECT_FALSE(graph.Create()) << "the graph exists";
  double duration = 0;
  EXPECT_TRUE(graph.GetDuration(&duration));
  EXPECT_DOUBLE_EQ(duration, 0.4) << "the longer stream: 10 frames of 40 ms";

  EXPECT_TRUE(graph.IsStopped());
  // Starts as a failure, so S_OK below has to come from Play.
  HRESULT result = E_FAIL;
  ASSERT_TRUE(graph.Play(&result));
  EXPECT_EQ(result, S_OK);
  EXPECT_EQ(owner.Count(kGraphStateChanged), 1);
  EXPECT_FALSE(graph.Play()) << "already running";
  ASSERT_TRUE(win32::RunMessageLoopUntil([&] { return owner.Count(kGraphComplete) > 0; }, 10000));
  // Two renderers reach their end. The loop runs a little longer so that a second completion, if
  // one were sent, would show up in the count.
  win32::RunMessageLoopUntil([] { return false; }, 50);
  EXPECT_EQ(owner.Count(kGraphComplete), 1);
  EXPECT_TRUE(graph.IsStopped()) << "stopped by the graph itself";
  EXPECT_EQ(owner.Count(kGraphStateChanged), 2);
  double position = -1;
  EXPECT_TRUE(graph.GetPosition(&position));
  EXPECT_DOUBLE_EQ(position, 0.0) << "and rewound";

  EXPECT_TRUE(graph.Pause());
  EXPECT_TRUE(graph.IsPaused());
  EXPECT_FALSE(graph.Pause());
  EXPECT_TRUE(graph.Stop());
  EXPECT_FALSE(graph.Stop());
  // Play, the graph's own stop at the end, Pause and Stop make 4. The refused repeats of Play,
  // Pause and Stop add nothing.
  EXPECT_EQ(owner.Count(kGraphStateChanged), 4) << "every change through the object is announced";
  graph.DisconnectSeeker();
  EXPECT_EQ(owner.Count(kGraphSeekerReleasing), 1);
}

TEST_F(GraphLayer, AClaimedEndLeavesTheGraphAndMayReleaseIt) {
  // On the heap, because the listener deletes it in the second half of the test.
  auto* owned = new CDirectShowGraph();
  ASSERT_TRUE(owned->Create());
  GraphOwner owner(owned);
  owner.claim = true;
  {
    Chain chain(owned);
    ASSERT_TRUE(chain.Build());
    owned->TurnOffReferenceClock();
    ASSERT_TRUE(owned->Play());
    ASSERT_TRUE(win32::RunMessageLoopUntil([&] { return owner.Count(kGraphComplete) > 0; }, 10000));
    EXPECT_TRUE(owned->IsPlaying()) << "a claimed end leaves the graph where it is";
    EXPECT_EQ(owner.Count(kGraphStateChanged), 1);
    // The claimed end left the graph running, so it is stopped before the filters of the chain are
    // destroyed at the end of this scope.
    owned->Stop();
  }
  // Again, and the listener deletes the graph inside the broadcast.
  Chain* chain = new Chain(owned);
  ASSERT_TRUE(chain->Build());
  owned->TurnOffReferenceClock();
  // The first run has already logged a completion. Without the reset the wait below would return
  // at once.
  owner.codes.clear();
  owner.deleteOnComplete = true;
  // Runs inside the broadcast, before the graph is deleted. The chain goes first because its
  // wrappers were built on the graph's pointer.
  owner.releaseParts = [&] {
    owned->Stop();
    delete chain;
  };
  ASSERT_TRUE(owned->Play());
  ASSERT_TRUE(win32::RunMessageLoopUntil([&] { return owner.Count(kGraphComplete) > 0; }, 10000));
  // Messages may still be queued for the deleted graph, and they have to pass without reaching it
  // or being counted again.
  win32::RunMessageLoopUntil([] { return false; }, 50);
  EXPECT_EQ(owner.graph, nullptr);
  EXPECT_EQ(owner.Count(kGraphComplete), 1);
}

TEST_F(GraphLayer, AStepByTimeThatMovedThePositionReportsSuccess) {
  Chain chain(&graph);
  ASSERT_TRUE(chain.Build());
  EXPECT_FALSE(graph.StepForward()) << "no seeker";
  // This pin cannot seek by frames, so the step has to be made by time.
  graph.ReconnectSeeker(chain.source.GetAudioPin(0));  // a pin that seeks only in media time
  ASSERT_TRUE(graph.SeekerConnected());
  EXPECT_TRUE(graph.StepForward());
  double position = 0;
  ASSERT_TRUE(graph.GetPosition(&position));
  // 1/15 s is about 0.0667, which comes down to 0.06 on blocks of 10 ms. The position therefore
  // differs from the one requested, and that must still count as success.
  EXPECT_NEAR(position, 0.06, 1e-9) << "a fifteenth of a second, to the stream's 10 ms blocks";
  EXPECT_TRUE(graph.StepBackward());
  ASSERT_TRUE(graph.GetPosition(&position));
  // The step back is longer than the 0.06 already covered and ends at the start, not at a negative
  // position.
  EXPECT_DOUBLE_EQ(position, 0.0);
}

}  // namespace

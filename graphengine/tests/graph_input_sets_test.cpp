// The splitter input set over test filters: one splitter per stream pin of
// a source with several, a chain of two behind a source with one, candidates
// that cannot be made, refuse the stream or give no media pins, the Windows
// Media source's catalogue entry, fixed ids, and the bridge base.
#include <gtest/gtest.h>

#include "graphengine/catalog/SplitterInfo.h"
#include "graphengine/graph/FilterPin.h"
#include "graphengine/graph/InputFilters.h"
#include "graphengine/testing/graph_sets_support.h"
#include "platform/dshow/runtime.h"
#include "platform/win32/testing/TempHome.h"
#include "uikit/storage/CrashGuard.h"

namespace {

using setstest::gWorld;

// SetUp gives this one 16-bit PCM as output, so it is the candidate that ends a search with an
// audio pin.
inline constexpr CLSID kAudioSplitter = dshow::MakeGuid("6A1E0001-3C2B-4D5E-8F70-1122334455B1");
// Has no output set, so it connects to a stream and offers another stream. It can therefore only
// be the first link of a chain.
inline constexpr CLSID kStreamSplitter = dshow::MakeGuid("6A1E0001-3C2B-4D5E-8F70-1122334455B2");
// Accepts nothing but PCM, so it can be made but refuses the stream pins used here.
inline constexpr CLSID kRefusingSplitter = dshow::MakeGuid("6A1E0001-3C2B-4D5E-8F70-1122334455B3");
// Its class is registered like the others, but it is left out of the world's present set. That is
// what makes it impossible to create.
inline constexpr CLSID kAbsentSplitter = dshow::MakeGuid("6A1E0001-3C2B-4D5E-8F70-1122334455B4");

// The type for source pins that need a splitter. A StreamSpec left at its defaults gives an audio
// pin instead, which needs none.
CMediaType StreamType() {
  CMediaType mt;
  mt.SetType(&MEDIATYPE_Stream);
  mt.SetSubtype(&GUID_NULL);
  return mt;
}

// The search from a catalogue entry of the test's own.
class SplitterSet : public CSplitterInputFilters2 {
 public:
  using CSplitterInputFilters2::CSplitterInputFilters2;
  // Starts the search at the test's entry, so the candidates and their order are exactly those the
  // test added.
  bool DynamicConnectInput() override { return DynamicConnectFileSource(entry); }
  // Not owned. It stays null in the tests that set ids instead, where no search is wanted.
  CFilterData* entry = nullptr;
};

// The caller owns the returned entry; the fixture puts it into mSource.
CFilterData* Entry(const char* name, const GUID& id) {
  auto* entry = new CFilterData;
  entry->SetName(name);
  entry->SetId(id);
  return entry;
}

class InputSets : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dshow::LinkRuntime());
    // A fresh world for each test, because the tests compare its creation counters with exact
    // numbers such as 0, 1 and 2.
    gWorld = setstest::World();
    for (const CLSID* id : {&kAudioSplitter, &kStreamSplitter, &kRefusingSplitter}) gWorld.present.insert(*id);
    gWorld.output[kAudioSplitter] = setstest::Pcm(16);
    gWorld.takes[kRefusingSplitter] = {MEDIASUBTYPE_PCM};
    com::RegisterClass(setstest::kTestSource, &graphtest::CreateFilter<setstest::TestSource>);
    com::RegisterClass(kAudioSplitter, &setstest::Make<kAudioSplitter, setstest::Converter>);
    com::RegisterClass(kStreamSplitter, &setstest::Make<kStreamSplitter, setstest::Converter>);
    com::RegisterClass(kRefusingSplitter, &setstest::Make<kRefusingSplitter, setstest::Converter>);
    com::RegisterClass(kAbsentSplitter, &setstest::Make<kAbsentSplitter, setstest::Converter>);
    ASSERT_TRUE(mGraph.Create());
    mSource.reset(Entry("Test Source", setstest::kTestSource));
  }
  // Runs after the sets in the test body are destroyed. The graph lets go of its filters before
  // their classes are unregistered, and the global stream list is emptied so that the next test
  // starts without pins.
  void TearDown() override {
    mGraph.Release();
    for (const CLSID* id :
         {&setstest::kTestSource, &kAudioSplitter, &kStreamSplitter, &kRefusingSplitter, &kAbsentSplitter})
      com::UnregisterClass(*id);
    setstest::gStreams.clear();
  }
  // Replaces the source's pins with the given number of stream pins. It must be called before the
  // source is created.
  void Streams(int count) {
    setstest::gStreams.assign(size_t(count), setstest::StreamSpec{});
    for (auto& desc : setstest::gStreams) desc.plan.type = StreamType();
  }

  CDirectShowGraph mGraph;
  std::unique_ptr<CFilterData> mSource;
};

TEST_F(InputSets, OneSplitterReadsEachStreamPinAndPinsAreNumberedAcrossThem) {
  Streams(3);
  // Placed ahead of the usable candidate, so the search has to pass over it to succeed.
  mSource->AddNextFilter("Absent", kAbsentSplitter);
  mSource->AddNextFilter("Audio", kAudioSplitter);
  SplitterSet set(&mGraph);
  set.entry = mSource.get();
  ASSERT_TRUE(set.CreateAndConnect()) << set.GetErrorText().str();
  EXPECT_FALSE(set.GetChainSplitter()) << "three stream pins: parallel splitters";
  EXPECT_EQ(set.GetInputId(), setstest::kTestSource);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(set.GetSplitterId(i), kAudioSplitter) << i;
  EXPECT_EQ(set.GetSplitterId(3), GUID_NULL);
  ASSERT_EQ(set.GetAudioPinCount(kOutputProcessing), 3);
  EXPECT_EQ(set.GetAudioPinCount(kOutputRender), 0);
  EXPECT_EQ(set.GetTotalAudioPinCount(), 3);
  EXPECT_EQ(set.GetVideoPinCount(kOutputProcessing), 0);
  // The numbering runs on across the splitters. Each has one audio pin, so pin 2 of the set is pin
  // 0 of splitter 2.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(set.GetAudioPin(kOutputProcessing, i), set.GetSplitter(i)->GetAudioPin(0));
  EXPECT_EQ(set.GetAudioPin(kOutputProcessing, 3), nullptr);
  EXPECT_EQ(set.GetStreamPinCount(), 0) << "stream pins are not offered";
  EXPECT_EQ(gWorld.created[kAbsentSplitter], 0);

  // The chosen ids build the same set without a search.
  set.Disconnect();
  // The ids must survive the release, because the lines below copy them out of the released set.
  set.Release();
  SplitterSet fixed(&mGraph);
  fixed.SetInputId(set.GetInputId());
  // Index 3 is copied as well. It holds GUID_NULL, which stands for no splitter, so the new set
  // again has three.
  for (int i = 0; i < 4; ++i) fixed.SetSplitterId(set.GetSplitterId(i), i);
  ASSERT_TRUE(fixed.CreateAndConnect());
  EXPECT_EQ(fixed.GetAudioPinCount(kOutputProcessing), 3);
}

TEST_F(InputSets, BehindASingleStreamPinASecondSplitterMayReadTheFirstOnesStream) {
  Streams(1);
  mSource->AddNextFilter("Refusing", kRefusingSplitter);
  // AddNextFilter returns the new entry, and candidates added to that one are tried behind this
  // splitter rather than behind the source.
  CFilterData* first = mSource->AddNextFilter("Stream", kStreamSplitter);
  first->AddNextFilter("Refusing", kRefusingSplitter);
  first->AddNextFilter("Audio", kAudioSplitter);
  SplitterSet set(&mGraph);
  set.entry = mSource.get();
  // The search tries the refusing splitter, moves on to the stream splitter, and behind that goes
  // through the refusing one again before the audio splitter gives a media pin.
  ASSERT_TRUE(set.CreateAndConnect());
  EXPECT_TRUE(set.GetChainSplitter());
  EXPECT_EQ(set.GetSplitterId(0), kStreamSplitter);
  EXPECT_EQ(set.GetSplitterId(1), kAudioSplitter);
  ASSERT_EQ(set.GetAudioPinCount(kOutputProcessing), 1);
  EXPECT_EQ(set.GetAudioPin(kOutputProcessing, 0), set.GetSplitter(1)->GetAudioPin(0)) << "the last splitter's pins";
  // One instance for each of the two levels at which it is listed.
  EXPECT_EQ(gWorld.created[kRefusingSplitter], 2) << "each refusing candidate was made and released";
}

TEST_F(InputSets, CandidatesWithoutMediaPinsAreReleasedAndAFailedSearchLeavesNothing) {
  Streams(1);
  mSource->AddNextFilter("Stream", kStreamSplitter);  // connects, gives a stream pin, has no next
  mSource->AddNextFilter("Absent", kAbsentSplitter);
  SplitterSet set(&mGraph);
  set.entry = mSource.get();
  EXPECT_FALSE(set.CreateAndConnect());
  EXPECT_EQ(set.GetErrorText(), "Unable to create splitter.");
  // The ids are cleared along with the filters, so the failed set does not look like one with
  // fixed ids.
  EXPECT_EQ(set.GetInputId(), GUID_NULL);
  EXPECT_EQ(set.GetSplitterId(0), GUID_NULL);
  EXPECT_EQ(set.GetSource(), nullptr);
  EXPECT_EQ(set.GetSplitter(0), nullptr);
  EXPECT_EQ(gWorld.created[kStreamSplitter], 1);

  // A source whose own pins carry media needs no splitter.
  setstest::gStreams.assign(1, setstest::StreamSpec{});
  SplitterSet own(&mGraph);
  own.entry = mSource.get();
  ASSERT_TRUE(own.CreateAndConnect());
  // The entry still lists its two candidates, but none is used once the source itself has an audio
  // pin.
  EXPECT_EQ(own.GetSplitter(0), nullptr);
  EXPECT_EQ(own.GetAudioPinCount(kOutputProcessing), 1);
  EXPECT_EQ(own.GetAudioPin(kOutputProcessing, 0), own.GetSource()->GetAudioPin(0));
}

TEST_F(InputSets, FixedIdsIndexBoundsAndASourceWithoutSplitters) {
  SplitterSet set(&mGraph);
  // Splitter indexes run from 0 to 3. Setting 4 or -1 is ignored and does not spill into a valid
  // slot, as the reads below show.
  set.SetSplitterId(kAudioSplitter, 4);
  set.SetSplitterId(kAudioSplitter, -1);
  EXPECT_EQ(set.GetSplitterId(4), GUID_NULL);
  EXPECT_EQ(set.GetSplitterId(0), GUID_NULL);
  EXPECT_EQ(set.GetSplitter(7), nullptr);
  EXPECT_FALSE(set.Create()) << "no ids: only the search builds";
  EXPECT_EQ(set.GetErrorText(), "Unable to create input filters.");
  EXPECT_FALSE(set.CreateSplitter(0)) << "no splitter without a source";
  EXPECT_FALSE(set.Connect());

  setstest::gStreams.assign(1, setstest::StreamSpec{});
  set.SetInputId(setstest::kTestSource);
  ASSERT_TRUE(set.CreateAndConnect()) << "a source and no splitter connects as it is";
  // The same set failed above and kept an error text, so a successful build has to clear it.
  EXPECT_TRUE(set.GetErrorText().IsEmpty());
  EXPECT_EQ(set.GetAudioPinCount(kOutputProcessing), 1);

  SplitterSet broken(&mGraph);
  broken.SetInputId(kAbsentSplitter);
  EXPECT_FALSE(broken.CreateAndConnect());
  // A different text from the one for a set without ids: here there was an id, but its filter
  // could not be made.
  EXPECT_EQ(broken.GetErrorText(), "Unable to create file input.");
}

TEST_F(InputSets, TheWindowsMediaSourceBringsItsCatalogueEntry) {
  // Declared first, so it is destroyed last, after the catalogue.
  win32::testing::TempHome home;
  StCrashGuard::StartRun();
  CSplitterInfo catalogue;
  setstest::gStreams.assign(2, setstest::StreamSpec{});
  // The test source stands in under the Windows Media source's class id. TearDown does not know
  // this id, so the test unregisters it itself.
  com::RegisterClass(CLSID_WMSourceFilter, &graphtest::CreateFilter<setstest::TestSource>);
  {
    // The inner scope destroys the set, and the filters it holds, before the class is
    // unregistered.
    SplitterSet set(&mGraph);
    set.SetInputId(CLSID_WMSourceFilter);
    ASSERT_TRUE(set.CreateAndConnect());
    EXPECT_EQ(set.GetInputId(), CLSID_WMSourceFilter) << "kept after the catalogue's entry was used";
    EXPECT_EQ(set.GetAudioPinCount(kOutputProcessing), 2);
  }
  com::UnregisterClass(CLSID_WMSourceFilter);
  SplitterSet missing(&mGraph);
  missing.SetInputId(CLSID_WMSourceFilter);
  // The catalogue still exists at this point, but its entry does not help when the source's class
  // cannot be created.
  EXPECT_FALSE(missing.CreateAndConnect());
}

class TestBridge : public CBridgeFilters {
 public:
  using CBridgeFilters::CBridgeFilters;
  // The switch lets a test refuse an input that would otherwise do. The null check covers a bridge
  // that has not been given an input.
  bool VerifyInput() override { return verify && mInput && mInput->GetAudioPinCount(kOutputProcessing) > 0; }
  bool CreateSelf() override { return true; }
  // This override hides the base's other Connect overloads by name. The using line after it brings
  // back the one that takes an input, which the tests call.
  bool Connect() override { return true; }
  using CBridgeFilters::Connect;
  bool verify = true;
};

TEST_F(InputSets, ABridgeForwardsWhatItDoesNotAnswerItself) {
  setstest::gStreams.assign(1, setstest::StreamSpec{});
  // Declared before the bridges, so it outlives them; they forward to it and must not be left with
  // a dead input.
  SplitterSet input(&mGraph);
  input.SetInputId(setstest::kTestSource);
  ASSERT_TRUE(input.CreateAndConnect());
  TestBridge bridge(&mGraph);
  EXPECT_EQ(bridge.GetAudioPinCount(kOutputProcessing), 0) << "no input yet";
  bridge.verify = false;
  EXPECT_FALSE(bridge.Connect(&input));
  bridge.verify = true;
  ASSERT_TRUE(bridge.Connect(&input));
  // The very same pin object comes back, since this bridge makes no filter of its own.
  EXPECT_EQ(bridge.GetAudioPin(kOutputProcessing, 0), input.GetAudioPin(kOutputProcessing, 0));
  EXPECT_EQ(bridge.GetTotalAudioPinCount(), 1);
  CBridgeFilters base(&mGraph);
  EXPECT_FALSE(base.Connect(&input)) << "the base verifies nothing";
  // A refused input is still remembered, so a count above zero does not prove that the bridge
  // connected.
  EXPECT_EQ(base.GetAudioPinCount(kOutputProcessing), 1) << "but forwards to the input it was given";
}

}  // namespace

// What each bridge asks of its input set (VerifyInput), and the preview
// bridge's view of the input's pins: NIL as it is, render and processing
// both for the render set, nothing for processing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "graphengine/graph/Bridges.h"

namespace {

// An input set of pin counts; its pins are markers that are only compared.
class CountedInput : public CInputFilters2 {
 public:
  // No graph is needed, as the bridges here only count and compare pins.
  CountedInput() : CInputFilters2(nullptr) {}
  int video[3] = {0, 0, 0}, audio[3] = {0, 0, 0}, stream = 0;

  // The arrays hold three kinds, NIL, render and processing. A kind beyond them counts as 0, and
  // Marker then returns null before it uses the kind as an index.
  int GetVideoPinCount(EOutputType t) override { return t <= kOutputProcessing ? video[t] : 0; }
  CFilterPin* GetVideoPin(EOutputType t, int i) override { return Marker(0, t, i, GetVideoPinCount(t)); }
  int GetAudioPinCount(EOutputType t) override { return t <= kOutputProcessing ? audio[t] : 0; }
  CFilterPin* GetAudioPin(EOutputType t, int i) override { return Marker(1, t, i, GetAudioPinCount(t)); }
  int GetStreamPinCount() override { return stream; }
  CFilterPin* GetStreamPin(int i) override { return Marker(2, kOutputNil, i, stream); }

  // Gives each pin a fixed address in a static table, so asking twice for the same pin yields
  // equal pointers; they must not be dereferenced. Families are 0 for video, 1 for audio and 2 for
  // stream: processing video pin 1 is markers[0][2][1]. The range check comes first, and an index
  // of 8 or more gives null whatever the count.
  static CFilterPin* Marker(int family, int kind, int index, int count) {
    static char markers[3][3][8];
    if (index < 0 || index >= count || index >= 8) return nullptr;
    return reinterpret_cast<CFilterPin*>(&markers[family][kind][index]);
  }
};

// The bridge's answer for an input, without building anything.
template <class Bridge>
bool Verify(CInputFilters2* input) {
  // Deriving from the bridge gives access to mInput and VerifyInput, so the check runs alone,
  // without Connect. The this-> is required because both names come from a base that depends on
  // the template parameter.
  struct Probe : Bridge {
    Probe() : Bridge(nullptr) {}
    bool Check(CInputFilters2* in) {
      this->mInput = in;
      return this->VerifyInput();
    }
  } probe;
  return probe.Check(input);
}

struct Shape {
  const char* name;
  int video[3];  // NIL, render, processing
  int audio[3];
  int stream;
};

TEST(Bridges, EachAsksForTheInputItNeeds) {
  const Shape shapes[] = {
      {"nothing", {0, 0, 0}, {0, 0, 0}, 0},
      {"file", {0, 0, 1}, {0, 0, 1}, 0},
      {"two pictures", {0, 0, 2}, {0, 0, 0}, 0},
      {"two pictures, sound", {0, 0, 2}, {0, 0, 1}, 0},
      {"a render and a processing picture", {0, 1, 1}, {0, 0, 0}, 0},
      {"one picture", {0, 0, 1}, {0, 0, 0}, 0},
      {"one sound", {0, 0, 0}, {0, 0, 1}, 0},
      {"one rendered sound", {0, 0, 0}, {0, 1, 0}, 0},
      {"one stream", {0, 0, 0}, {0, 0, 0}, 1},
      {"two streams", {0, 0, 0}, {0, 0, 0}, 2},
  };
  using Make = std::function<bool(CInputFilters2*)>;
  // For each bridge: the shapes it takes, by name.
  const std::vector<std::pair<Make, std::vector<std::string>>> bridges = {
      {Verify<CPreviewBridge>,
       {"nothing", "file", "two pictures", "two pictures, sound", "a render and a processing picture", "one picture",
        "one sound", "one rendered sound"}},
      {Verify<C3dPreviewBridge>, {"two pictures", "two pictures, sound"}},
      {Verify<C3dMixBridge>, {"two pictures", "two pictures, sound"}},
      {Verify<CFtpUpload3dMixBridge>, {"two pictures", "two pictures, sound"}},
      {Verify<CDv3dMixBridge>, {"two pictures", "two pictures, sound", "a render and a processing picture"}},
      {Verify<CDv3dPreviewBridge>, {"two pictures", "two pictures, sound", "a render and a processing picture"}},
      {Verify<CDvCapture3dPreviewBridge>, {"two streams"}},
      {Verify<CDvCapture3dMixBridge>, {"two streams"}},
      {Verify<CAudioIndicatorBridge>, {"one sound"}},
      {Verify<CDvBridge>, {"one stream"}},
      {Verify<CDvCaptureBridge>, {"one stream"}},
      {Verify<CDvAviBridge>, {"one stream"}},
      {Verify<CVideoCaptureBridge>, {"one picture", "file"}},
  };
  // Every bridge meets every shape, 13 times 10 pairs, so a shape absent from a bridge's list must
  // be refused, not merely left untested.
  for (size_t b = 0; b < bridges.size(); ++b) {
    for (const Shape& shape : shapes) {
      SCOPED_TRACE("bridge " + std::to_string(b) + ", " + shape.name);
      CountedInput input;
      for (int k = 0; k < 3; ++k) {
        input.video[k] = shape.video[k];
        input.audio[k] = shape.audio[k];
      }
      input.stream = shape.stream;
      const auto& takes = bridges[b].second;
      // Shapes are matched by their text. A misspelt name in a list matches nothing and turns the
      // expectation into a refusal.
      const bool expected = std::find(takes.begin(), takes.end(), shape.name) != takes.end();
      EXPECT_EQ(bridges[b].first(&input), expected);
    }
  }
}

TEST(Bridges, ThePreviewRendersWhatTheInputOffersForRenderAndProcessing) {
  CountedInput input;
  input.video[kOutputNil] = 1;
  input.video[kOutputRender] = 1;
  input.video[kOutputProcessing] = 2;
  input.audio[kOutputProcessing] = 1;
  CPreviewBridge bridge(nullptr);
  ASSERT_TRUE(bridge.Connect(&input));
  EXPECT_EQ(bridge.GetVideoPinCount(kOutputNil), 1);
  // One render pin plus two processing pins. The render pin keeps index 0 and the processing pins
  // follow, so index 1 is processing pin 0 and index 3 is past the end.
  EXPECT_EQ(bridge.GetVideoPinCount(kOutputRender), 3);
  // Pins already offered for rendering are not offered a second time for processing.
  EXPECT_EQ(bridge.GetVideoPinCount(kOutputProcessing), 0);
  EXPECT_EQ(bridge.GetVideoPin(kOutputRender, 0), input.GetVideoPin(kOutputRender, 0));
  EXPECT_EQ(bridge.GetVideoPin(kOutputRender, 1), input.GetVideoPin(kOutputProcessing, 0));
  EXPECT_EQ(bridge.GetVideoPin(kOutputRender, 2), input.GetVideoPin(kOutputProcessing, 1));
  EXPECT_EQ(bridge.GetVideoPin(kOutputRender, 3), nullptr);
  EXPECT_EQ(bridge.GetVideoPin(kOutputProcessing, 0), nullptr);
  EXPECT_EQ(bridge.GetAudioPinCount(kOutputRender), 1);
  EXPECT_EQ(bridge.GetAudioPin(kOutputRender, 0), input.GetAudioPin(kOutputProcessing, 0));
  EXPECT_EQ(bridge.GetAudioPinCount(kOutputProcessing), 0);
  // A stream pin is refused.
  input.stream = 1;
  // The input is otherwise the one accepted above, so the stream pin alone causes the refusal.
  CPreviewBridge refusing(nullptr);
  EXPECT_FALSE(refusing.Connect(&input));
}

TEST(Bridges, TheIndicatorLooksForAMultipleOfItsRate) {
  CAudioIndicatorBridge bridge(nullptr);
  // These cases run before any setter is called, so they show the defaults: 48000 Hz, two
  // channels, 16 bits. 96000 is twice the rate and matches; 144000 is three times the rate but
  // over the limit; 44100 is no multiple, and 24000 lies below the rate.
  struct Case {
    DWORD rate;
    WORD channels, bits;
    bool matches;
  } cases[] = {
      {48000, 2, 16, true},  {96000, 2, 16, true}, {144000, 2, 16, false}, {44100, 2, 16, false},
      {48000, 1, 16, false}, {48000, 2, 8, false}, {24000, 2, 16, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(bridge.MatchesWave(c.rate, c.channels, c.bits), c.matches)
        << c.rate << " " << c.channels << " " << c.bits;
  bridge.SetSampleRate(8000);
  bridge.SetBitsPerSample(24);  // any depth
  // 96000 is 12 * 8000, the highest multiple accepted. The 32 bits differ from the 24 just set and
  // still match, so in the next check only the rate, 13 * 8000, can be the cause of the refusal.
  EXPECT_TRUE(bridge.MatchesWave(96000, 2, 32));
  EXPECT_FALSE(bridge.MatchesWave(104000, 2, 16)) << "multiples above 96000 are skipped";
}

}  // namespace

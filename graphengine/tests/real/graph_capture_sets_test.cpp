// Capture input sets asked for devices this machine does not have: each
// fails with its own text and releases what it made; the wave type the
// sound sets look for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "graphengine/graph/CaptureInputFilters.h"
#include "graphengine/graph/DirectShowGraph.h"
#include "platform/codecs/filters/Filters.h"
#include "platform/dshow/runtime.h"
#include "platform/win32/testing/TempHome.h"

namespace {

constexpr const char* kMissing = "No Such Capture Device";

class CaptureSets : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dshow::LinkRuntime());
    codecs::RegisterFilters();
    ASSERT_TRUE(graph.Create());
    // A machine without V4L2 or ALSA capture devices: empty capture categories.
    std::filesystem::create_directories(home.Path("devices"));
    ::setenv("LYRA_DEVICE_ROOT", home.Path("devices").c_str(), 1);
  }
  void TearDown() override {
    graph.Release();
    ::unsetenv("LYRA_DEVICE_ROOT");
  }
  win32::testing::TempHome home;
  CDirectShowGraph graph;
};

TEST_F(CaptureSets, MissingDevicesFailWithTheirTexts) {
  struct Case {
    const char* name;
    std::function<CInputFilters2*(CDirectShowGraph*)> make;
    const char* error;
  };
  const Case cases[] = {
      {"audio",
       [](CDirectShowGraph* g) {
         auto* set = new CAudioCaptureInputFilters2(g);
         set->SetAudioSource(kMissing);
         return set;
       },
       "Unable to load the audio device."},
      {"audio, no device named", [](CDirectShowGraph* g) { return new CAudioCaptureInputFilters2(g); },
       "Unable to load the audio device."},
      {"video, no device named", [](CDirectShowGraph* g) { return new CVideoCaptureInputFilters2(g); },
       "Unable to load video device."},
      {"screen",
       [](CDirectShowGraph* g) {
         auto* set = new CScreenCaptureInputFilters2(g);
         set->SetWantsAudio(true);
         set->SetAudioSource(kMissing);
         return set;
       },
       "Unable to load screen capture."},  // its filter is not registered in this process
      {"audio with indicator",
       [](CDirectShowGraph* g) {
         auto* set = new CAudioCaptureWithIndicatorInputFilters2(g);
         set->SetAudioSource(kMissing);
         return set;
       },
       "Unable to load the audio device."},
      {"video",
       [](CDirectShowGraph* g) {
         auto* set = new CVideoCaptureInputFilters2(g);
         set->SetVideoDevice(kMissing);
         return set;
       },
       "Unable to load video device."},
      {"3-D video",
       [](CDirectShowGraph* g) {
         auto* set = new CVideoCapture3dInputFilters2(g);
         set->SetVideoDevice(kMissing);
         set->SetVideoDevice2(kMissing);
         return set;
       },
       "Unable to load video device."},
      {"DV",
       [](CDirectShowGraph* g) {
         auto* set = new CDvCaptureInputFilters2(g);
         set->SetVideoDevice(kMissing);
         return set;
       },
       "Unable to load camcorder."},
      {"3-D DV",
       [](CDirectShowGraph* g) {
         auto* set = new CDv3dCaptureInputFilters2(g);
         set->SetVideoDevice(kMissing);
         return set;
       },
       "Unable to load camcorder."},
      {"DV sound",
       [](CDirectShowGraph* g) {
         auto* set = new CDvAudioCaptureInputFilters2(g);
         set->SetVideoDevice(kMissing);
         return set;
       },
       "Unable to load camcorder."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CInputFilters2> set(c.make(&graph));
    EXPECT_FALSE(set->CreateAndConnect());
    EXPECT_EQ(set->GetErrorText(), c.error);
    set->Release();
  }
}

TEST_F(CaptureSets, VideoWithoutSoundOffersNoAudioPin) {
  CVideoCaptureInputFilters2 set(&graph);
  set.SetWantsAudio(false);
  EXPECT_EQ(set.GetAudioPinCount(kOutputProcessing), 0);
  set.SetWantsAudio(true);
  EXPECT_EQ(set.GetAudioPinCount(kOutputProcessing), 1);
  CVideoCapture3dInputFilters2 pair(&graph);
  EXPECT_EQ(pair.GetVideoPinCount(kOutputProcessing), 2) << "two pins asked for";
  EXPECT_EQ(pair.GetVideoPin(kOutputProcessing, 1), nullptr) << "no second device";
}

TEST(WaveTypes, KTimesTheRateUpTo96000) {
  struct Case {
    DWORD rate;
    WORD channels, bits;
    DWORD wanted;
    WORD wantedBits;
    bool matches;
  } cases[] = {
      {88200, 2, 16, 44100, 16, true},    // k = 2
      {48000, 2, 16, 48000, 16, true},    // k = 1
      {96000, 2, 16, 48000, 16, true},    // k = 2
      {144000, 2, 16, 48000, 16, false},  // above 96000
      {44100, 1, 16, 44100, 16, false},   // channels
      {44100, 2, 8, 44100, 16, false},    // bits
      {44100, 2, 32, 44100, 24, true},    // any bits
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchesWaveType(c.rate, c.channels, c.bits, c.wanted, 2, c.wantedBits), c.matches) << c.rate;
}

}  // namespace

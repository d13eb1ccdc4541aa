// Capture input sets asked for devices this machine does not have, or for
// listed devices that cannot be opened: each fails with its own text and
// releases what it made. The sound set over a generated ALSA input and the
// video wrapper over a stand-in camera; the wave type the sound sets look for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "graphengine/graph/CaptureFilters.h"
#include "graphengine/graph/CaptureInputFilters.h"
#include "graphengine/graph/DirectShowGraph.h"
#include "graphengine/graph/FilterPin.h"
#include "platform/codecs/filters/Filters.h"
#include "platform/codecs/filters/VideoCapture.h"
#include "platform/codecs/testing/CaptureDevices.h"
#include "platform/dshow/base/factory.h"
#include "platform/dshow/base/mtype.h"
#include "platform/dshow/runtime.h"
#include "platform/win32/testing/TempHome.h"

namespace {

// A name given to the sets as their device. SetUp points the device root at a folder it has just
// created and left empty, so no listed device can match this name, whatever hardware the machine
// has.
constexpr const char* kMissing = "No Such Capture Device";

// Each test gets its own home folder and graph. The sets are built over &graph as locals of the
// test bodies, so they are gone before TearDown releases the graph they point to.
class CaptureSets : public ::testing::Test {
 protected:
  // The runtime is linked and the filters registered before the graph is created. A failed ASSERT
  // here skips the test body, but TearDown still runs, so graph.Release() must also cope with a
  // graph that was never created.
  void SetUp() override {
    ASSERT_TRUE(dshow::LinkRuntime());
    codecs::RegisterFilters();
    ASSERT_TRUE(graph.Create());
    // A machine without V4L2 or ALSA capture devices: empty capture categories.
    std::filesystem::create_directories(home.Path("devices"));
    ::setenv("LYRA_DEVICE_ROOT", home.Path("devices").c_str(), 1);
  }
  // The environment variable belongs to the whole process. It is removed here so that later tests
  // do not look for devices under this test's folder.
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
    // Returns a new set that the caller must delete. The lambdas return pointers to different
    // classes, which std::function converts to the common base.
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
         // The sound device is missing here too, yet the expected text is the one for the screen:
         // with both halves unavailable, the picture's failure is what the set has to report.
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
    // The unique_ptr takes over the set that make allocated. All cases share one graph, so each
    // set is released and deleted before the next one is built and cannot leave filters behind for
    // it.
    std::unique_ptr<CInputFilters2> set(c.make(&graph));
    EXPECT_FALSE(set->CreateAndConnect());
    EXPECT_EQ(set->GetErrorText(), c.error);
    set->Release();
  }
}

TEST_F(CaptureSets, VideoWithoutSoundOffersNoAudioPin) {
  CVideoCaptureInputFilters2 set(&graph);
  set.SetWantsAudio(false);
  // The sets in this test are never built. The count follows the SetWantsAudio flag alone, so 1
  // does not promise that a pin exists yet.
  EXPECT_EQ(set.GetAudioPinCount(kOutputProcessing), 0);
  set.SetWantsAudio(true);
  EXPECT_EQ(set.GetAudioPinCount(kOutputProcessing), 1);
  CVideoCapture3dInputFilters2 pair(&graph);
  // Count and pin can disagree: the pair counts 2 from what it is set up to deliver, while asking
  // for index 1 gives null. Callers have to test each pin they fetch.
  EXPECT_EQ(pair.GetVideoPinCount(kOutputProcessing), 2) << "two pins asked for";
  EXPECT_EQ(pair.GetVideoPin(kOutputProcessing, 1), nullptr) << "no second device";
}

TEST_F(CaptureSets, ListedDevicesThatDoNotOpenFailWithTheirTexts) {
  // A camera file that is no V4L2 device, a sound card this machine lacks.
  std::filesystem::create_directories(home.Path("devices/dev"));
  std::filesystem::create_directories(home.Path("devices/proc/asound"));
  // The file's text is the name the camera is listed under, the same string SetVideoDevice gets
  // below. The folders must exist first, because ofstream creates none and would fail without a
  // word.
  std::ofstream(home.Path("devices/dev/video0")) << "USB Camera\n";
  // In ALSA's pcm listing 07-00 means card 7, device 0. The third field, USB Microphone, is the
  // name the audio set asks for below, so the lookup succeeds and the failure comes from opening.
  std::ofstream(home.Path("devices/proc/asound/pcm")) << "07-00: Gone : USB Microphone : capture 1\n";

  CVideoCaptureInputFilters2 video(&graph);
  video.SetVideoDevice("USB Camera");
  EXPECT_FALSE(video.CreateAndConnect());
  EXPECT_EQ(video.GetErrorText(), "Unable to load video device.");
  video.Release();

  CAudioCaptureInputFilters2 audio(&graph);
  audio.SetAudioSource("USB Microphone");
  EXPECT_FALSE(audio.CreateAndConnect());
  EXPECT_EQ(audio.GetErrorText(), "Unable to load the audio device.");
  audio.Release();
}

TEST_F(CaptureSets, SoundSetOverAnAlsaInput) {
  // Declared before the set, so it is destroyed after it and the input stays in place for as long
  // as the set may read from it.
  codecs::testing::ToneInput input(home.Path("alsa"), "Line Input");
  CAudioCaptureInputFilters2 set(&graph);
  set.SetAudioSource("Line Input");
  ASSERT_TRUE(set.CreateAndConnect()) << set.GetErrorText().str();
  CFilterPin* pin = set.GetAudioPin(kOutputProcessing, 0);
  ASSERT_NE(pin, nullptr);
  ASSERT_NE(pin->GetPin(), nullptr);
  // The rate itself comes before its multiples; 44100 Hz is found as itself.
  for (DWORD wanted : {22050u, 44100u}) {
    CMediaType type;
    ASSERT_TRUE(FindWaveType(pin, wanted, 2, 16, &type)) << wanted;
    EXPECT_EQ(reinterpret_cast<const WAVEFORMATEX*>(type.pbFormat)->nSamplesPerSec, wanted);
  }
  set.Release();
}

IUnknown* MakeStandInSource(IUnknown* outer, HRESULT* result) {
  return dshow::base::NewForClassTable(
      [](IUnknown* o, HRESULT* hr) {
        return codecs::CVideoCaptureSource::CreateOver(o, hr, &codecs::testing::StandInCamera::Open);
      },
      outer, result);
}

// The counterpart of MakeStandInSource with the same signature, used to put the ordinary source
// back into the class table.
IUnknown* MakeV4l2Source(IUnknown* outer, HRESULT* result) {
  return dshow::base::NewForClassTable(&codecs::CVideoCaptureSource::CreateInstance, outer, result);
}

TEST_F(CaptureSets, VideoWrapperChoosesTheWantedSizeOfTheListedCamera) {
  std::filesystem::create_directories(home.Path("devices/dev"));
  std::ofstream(home.Path("devices/dev/video0")) << "USB Camera\n";
  com::RegisterClass(CLSID_VideoCaptureSource, &MakeStandInSource, "Video Capture Source");
  {
    // The inner block ends the life of the wrapper and of the config pointer before the class is
    // registered anew. Size and rate are set before Create, which chooses the format from them.
    CVideoCaptureFilter capture(&graph, "Video Capture");
    capture.SetDisplayName("USB Camera");
    capture.SetWidth(320);
    capture.SetHeight(240);
    capture.SetFrameRate(15);
    ASSERT_TRUE(capture.Create());
    IPin* pin = capture.GetVideoPin(0)->GetPin();
    ASSERT_NE(pin, nullptr);
    com::Ptr<IAMStreamConfig> config;
    ASSERT_TRUE(SUCCEEDED(config.QueryFrom(pin, IID_IAMStreamConfig)));
    AM_MEDIA_TYPE* type = nullptr;
    // GetFormat allocates the media type and hands it to the caller, which is why DeleteMediaType
    // follows once the fields have been read.
    ASSERT_EQ(config->GetFormat(&type), S_OK);
    const auto* info = reinterpret_cast<const VIDEOINFOHEADER*>(type->pbFormat);
    EXPECT_EQ(info->bmiHeader.biWidth, 320);
    EXPECT_EQ(type->subtype, MEDIASUBTYPE_YUY2) << "the first capability of the size";
    // AvgTimePerFrame counts units of 100 ns: 10,000,000 / 15 = 666,666.67, rounded to 666667.
    EXPECT_EQ(info->AvgTimePerFrame, 666667);
    DeleteMediaType(type);
    capture.Release();
  }
  com::RegisterClass(CLSID_VideoCaptureSource, &MakeV4l2Source, "Video Capture Source");
}

// A type matches when its rate is a whole multiple of the wanted one and at most 96000, and its
// channels equal the wanted 2. So 96000 passes for 48000, while 144000, three times the rate,
// fails on the limit alone. Wanting 16 bits refuses 8, but wanting 24 accepts 32.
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

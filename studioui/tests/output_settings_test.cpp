// The output settings controllers without controls: aspect-ratio summaries,
// the profile fallbacks, snapshot positions, the remux rule, the panels the
// output type enables, and the QuickTime settings of a movie output.
#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/Dialogs.h"
#include "uikit/panels/Panel.h"

#include "graphengine/catalog/QuickTimeCodecs.h"
#include "graphengine/catalog/QuickTimeSettings.h"
#include "graphengine/catalog/WmProfiles.h"
#include "platform/realprofiles/RealProfiles.h"
#include "studio_test_support.h"
#include "studioui/controllers/AdvTrackOutputControllers.h"
#include "studioui/controllers/AspectRatioController.h"
#include "studioui/controllers/ImageOutputControllers.h"
#include "studioui/controllers/OutputTypeControllers.h"
#include "studioui/controllers/ProfileOutputControllers.h"
#include "studioui/controllers/QuickTimeOutputSettings.h"
#include "studioui/controllers/VideoOutputController.h"

using namespace studio_test;

namespace {

// The wording depends on which ratio is larger as well as on the scaling. Taking 4/3 (1.33) to
// 16/9 (1.78) with kVideoScalingLetterBox reads "Pillarbox", while the opposite direction with the
// same value reads "Letterbox". Equal ratios give the ratio's name alone, whatever the scaling.
TEST(AspectRatioController, SummariesNameTheScalingForTheRelationOfTheRatios) {
  const double tv = 4.0 / 3.0, wide = 16.0 / 9.0;
  struct {
    double input, output;
    TVideoScaling scaling;
    const char* text;
  } cases[] = {
      {tv, wide, kVideoScalingLetterBox, "Pillarbox from 4 x 3 - TV to 16 x 9 - Wide"},
      {tv, wide, kVideoScalingPanScan, "Tilt & Scan from 4 x 3 - TV to 16 x 9 - Wide"},
      {wide, tv, kVideoScalingLetterBox, "Letterbox from 16 x 9 - Wide to 4 x 3 - TV"},
      {wide, tv, kVideoScalingPanScan, "Pan & Scan from 16 x 9 - Wide to 4 x 3 - TV"},
      {wide, 2.35, kVideoScalingStretch, "Scale to 2.35"},
      {tv, tv, kVideoScalingLetterBox, "4 x 3 - TV"},
      {1.85, 1.85, kVideoScalingStretch, "1.85"},
  };
  CAspectRatioController controller;
  for (const auto& c : cases) {
    CAspectRatioInfo2 info;
    info.SetInput(c.input);
    info.SetOutput(c.output);
    info.SetScaling(c.scaling);
    // ASSERT stops the test here, since the text below means nothing without an attached object.
    ASSERT_TRUE(controller.SetObject(&info, true));
    EXPECT_STREQ(controller.GetText(), c.text);
    // `info` dies at the end of this pass while the controller lives on to the next one, so it
    // must let go of it first.
    controller.SetObject(nullptr, true);
  }
  // Once detached, the controller shows nothing rather than the "1.85" of the last case.
  EXPECT_STREQ(controller.GetText(), "");
  // Reading accepts a bare number as well as a listed name. Writing gives the number for a ratio
  // that has no name, so 1.85 survives the round trip.
  EXPECT_DOUBLE_EQ(CAspectRatioController::ReadAspectRatio("1.85"), 1.85);
  EXPECT_DOUBLE_EQ(CAspectRatioController::ReadAspectRatio("16 x 9 - Wide"), 16.0 / 9.0);
  EXPECT_EQ(CAspectRatioController::GetAspectRatioText(1.85), "1.85");
  // A scaling value without a text gives an empty string.
  EXPECT_EQ(controller.GetScalingText(7), "");
}

TEST(AspectRatioController, ResetTakesTheRatioOfTheFile) {
  CAspectRatioInfo2 info;
  info.SetOriginal(16.0 / 9.0);
  info.SetInput(4.0 / 3.0);
  CAspectRatioController controller;
  controller.SetObject(&info, true);
  controller.ResetInput();
  EXPECT_DOUBLE_EQ(info.GetInput(), 16.0 / 9.0);
  controller.SetObject(nullptr, true);
}

// Installs a small catalogue of Windows Media profiles for the length of one test. The order of
// the entries matters, because the fallbacks take the first version and the first profile that
// fits.
class ProfileCatalogue : public ::testing::Test {
 protected:
  ProfileCatalogue() {
    CWmProfilesInfo::sInfo = &mProfiles;
    // Version 9 starts with an audio profile and version 10 with a video one. A fallback that took
    // the first entry without looking at its kind would therefore give a wrong name in either
    // version.
    AddProfile(9, "Audio 64", false);
    AddProfile(9, "Video 300", true);
    AddProfile(9, "Video 700", true);
    AddProfile(10, "Video 1000", true);
    AddProfile(10, "Audio 128", false);
  }
  // The static pointer outlives the fixture and mProfiles does not.
  // WithoutCataloguesNothingIsChosen also relies on finding it null.
  ~ProfileCatalogue() override { CWmProfilesInfo::sInfo = nullptr; }

  void AddProfile(USHORT version, const char* name, bool video) {
    auto* profile = new CMediaProfile;
    profile->SetName(name);
    profile->SetHasVideo(video);
    profile->SetHasAudio(true);
    // Add is called once for each profile, also for a version that is already there, so it has to
    // return the entry that gathers that version's profiles.
    mProfiles.Add(version)->AddProfile(profile);
  }

  CWmProfilesInfo mProfiles;
};

TEST_F(ProfileCatalogue, AMissingVersionFallsBackToTheFirstVersionAndItsFirstFittingProfile) {
  CMediaOutput2 output;
  output.SetSplitterType(kSplitterWmvProfile);
  // Neither setting can stay: the catalogue has no version 8, and "Video 1000" belongs to version
  // 10, not to version 9, which the fallback picks.
  output.GetWmOutput().SetVersion(8);
  output.GetWmOutput().SetProfile("Video 1000");
  CWmOutput2Controller controller;
  ASSERT_TRUE(controller.SetObject(&output, true));
  // The corrections are written into the output itself while the controller is being attached, not
  // merely shown by the controller.
  EXPECT_EQ(output.GetWmOutput().GetVersion(), 9);
  EXPECT_EQ(output.GetWmOutput().GetProfile(), "Video 300");
  EXPECT_STREQ(controller.GetText(), "Video 300");
  // Audio only: the first audio profile of the same version.
  output.SetWantsVideo(false);
  // No controller method is called in between: while attached, it answers changes of the output by
  // itself.
  EXPECT_EQ(output.GetWmOutput().GetProfile(), "Audio 64");
  // A new version keeps a profile it has, replaces one it lacks.
  output.GetWmOutput().SetVersion(10);
  // "Audio 64" is missing from version 10 and video is still unwanted, so "Video 1000" is passed
  // over although it comes first.
  EXPECT_EQ(output.GetWmOutput().GetProfile(), "Audio 128");
  output.GetWmOutput().SetProfile("Video 1000");
  output.SetWantsVideo(true);
  EXPECT_EQ(output.GetWmOutput().GetProfile(), "Video 1000");
  controller.SetObject(nullptr, true);
  EXPECT_STREQ(controller.GetText(), "");
}

TEST(ProfileControllers, WithoutCataloguesNothingIsChosen) {
  // The pointer is shared by the tests of this program, so the precondition is checked before
  // anything is built on it.
  ASSERT_EQ(CWmProfilesInfo::sInfo, nullptr);
  CMediaOutput2 output;
  output.GetWmOutput().SetVersion(8);
  output.GetRealOutput().SetProfile("Broadband");
  CWmOutput2Controller wm;
  wm.SetObject(&output, true);
  // With no catalogue there is no first version to fall back to, and the unknown 8 is left as it
  // was.
  EXPECT_EQ(output.GetWmOutput().GetVersion(), 8);
  EXPECT_EQ(wm.GetVersion(), nullptr);
  EXPECT_EQ(wm.GetProfile(), nullptr);
  CRealProfileOutputController real;
  real.SetObject(&output, true);
  EXPECT_EQ(real.GetProfile(), nullptr);
  {
    // An unknown audience gives way to the library's first one that fits.
    CRealSystem system;
    output.SetWantsVideo(false);
    // The controller was not attached again. It returned null a moment ago and finds a profile now
    // that `system` exists.
    ASSERT_NE(real.GetProfile(), nullptr);
    EXPECT_FALSE(real.GetProfile()->GetHasVideo());
    EXPECT_EQ(output.GetRealOutput().GetProfile(), system.FindFirst(true)->GetName());
  }
  // `system` was destroyed at the end of the block, so the text must still be available without
  // it.
  EXPECT_STREQ(real.GetText(), "Voice (RealAudio 1.0, 8 kbps)");
  wm.SetObject(nullptr, true);
  real.SetObject(nullptr, true);
}

TEST(SnapshotOutputController, PositionsShowAsRoundedPercentages) {
  CSnapshotOutput snapshot;
  CSnapshotOutputController controller;
  controller.SetObject(&snapshot, true);
  snapshot.SetFrameCapture(kFrameCaptureNone);
  EXPECT_STREQ(controller.GetText(), "Do not capture thumbnail");
  // The position is kept apart from the capture mode: it is set here while capturing is off and
  // shows once the mode changes.
  snapshot.SetCapturePosition(0.333);
  snapshot.SetFrameCapture(kFrameCaptureByTime);
  EXPECT_STREQ(controller.GetText(), "Capture thumbnail at position 33%");
  EXPECT_TRUE(controller.ShowCaptureOptions());
  // Capture on demand is summarised as capturing; its options stay hidden.
  snapshot.SetFrameCapture(kFrameCaptureOnDemand);
  EXPECT_STREQ(controller.GetText(), "Capture thumbnail at position 33%");
  EXPECT_FALSE(controller.ShowCaptureOptions());
  // 0.335 is 33.5%, which rounds up to 34, where cutting off would give 33. The 0.333 above gives
  // 33 either way.
  EXPECT_EQ(CSnapshotOutputController::GetPercent(0.335), 34);
  controller.SetObject(nullptr, true);
  // The image output's list names every type it can store.
  EXPECT_EQ(CImageOutputController::GetImageTypeText(kImageBMP), "BMP");
}

// The engine catalogues and format table of the studio tests.
class StudioCatalogueTest : public StudioFixture {};

// The two DV rows differ in the TV option alone, which shows that the option by itself withdraws
// the offer for a format that otherwise has it.
TEST_F(StudioCatalogueTest, RemuxIsOfferedForSomeFormatsWithoutATvOption) {
  struct {
    ESplitterType type;
    ETvType tv;
    bool offered;
  } cases[] = {
      {kSplitterAvi, kTvNone, true},      {kSplitterMpeg4, kTvNone, false}, {kSplitterWav, kTvNone, true},
      {kSplitterMatroska, kTvNone, true}, {kSplitterWmv, kTvNone, false},   {kSplitterffMpeg1Vcd, kTvNtsc, false},
      {kSplitterDv, kTvPal, false},       {kSplitterDv, kTvNone, true},
  };
  CMediaOutput2 output;
  CAdvAudioOutputController audio;
  CAdvVideoOutputController video;
  audio.SetObject(&output, true);
  video.SetObject(&output, true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    output.SetSplitterType(c.type);
    output.SetTvType(c.tv);
    EXPECT_EQ(audio.ShowRemux(), c.offered);
    EXPECT_EQ(video.ShowRemux(), c.offered);
  }
  // A format without remuxing clears the flag when the type changes to it.
  output.SetTvType(kTvNone);
  output.SetSplitterType(kSplitterAvi);
  // The flags are set under AVI, which offers remuxing. The change to MPEG-4 then has something to
  // clear, and the attached controllers do it without being called.
  output.GetAudioOutput(0).SetRemux(true);
  output.GetVideoOutput(0).SetRemux(true);
  output.SetSplitterType(kSplitterMpeg4);
  EXPECT_FALSE(output.GetAudioOutput(0).GetRemux());
  EXPECT_FALSE(output.GetVideoOutput(0).GetRemux());
  // Grey scale stops remuxing of the video only.
  output.SetSplitterType(kSplitterAvi);
  // The step before cleared both flags, so they are set again.
  output.GetAudioOutput(0).SetRemux(true);
  output.GetVideoOutput(0).SetRemux(true);
  // Remuxing passes the compressed stream on unchanged, which rules out altering the picture but
  // leaves the sound free.
  output.GetVideoOutput(0).SetGreyScale(true);
  EXPECT_FALSE(video.ShowRemux());
  EXPECT_TRUE(audio.ShowRemux());
  // SetDefault on the video controller drops the video flag that no longer applies, and the audio
  // output keeps its own.
  video.SetDefault();
  EXPECT_FALSE(output.GetVideoOutput(0).GetRemux());
  EXPECT_TRUE(output.GetAudioOutput(0).GetRemux());
  audio.SetObject(nullptr, true);
  video.SetObject(nullptr, true);
}

}  // namespace

namespace {

// The host's panels, by the places the video type controller gives them.
class OutputTypeTest : public StudioFixture {
 protected:
  OutputTypeTest() {
    for (auto& panel : mPanels) panel = std::make_unique<CPanel>(0, nullptr);
  }
  CPanel* Panel(int index) { return mPanels[index].get(); }
  // One digit for each panel, in the order of the places, so a single comparison checks a whole
  // host. `count` limits it to the places that host uses and must not exceed 14.
  std::string Enabled(int count) {
    std::string states;
    for (int i = 0; i < count; ++i) states += mPanels[i]->IsEnabled() ? '1' : '0';
    return states;
  }

  // Sized for the video host, which takes 14 panels. The audio host uses the first 5 and the
  // dynamic host the first 11.
  std::unique_ptr<CPanel> mPanels[14];
};

TEST_F(OutputTypeTest, TheFormatsInterfacesEnableTheVideoHostsPanels) {
  // Places: TV, Windows Media, RealMedia, video 1 and 2, audio 1 and 2,
  // video complexity, key frames, audio complexity, one never touched, one
  // for all but images, two for images.
  struct {
    ESplitterType type;
    bool wantsAudio;
    // Digit i belongs to Panel(i). For kSplitterWmvProfile, place 1 is on for Windows Media, 10
    // because nothing touches it, and 11 because the type is not an image one.
    const char* enabled;
  } cases[] = {
      {kSplitterAvi, true, "00011110001100"},         {kSplitterAvi, false, "00011000001100"},
      {kSplitterWmvProfile, true, "01000000001100"},  {kSplitterRealMedia, true, "00111111111100"},
      {kSplitterffMpeg1Vcd, false, "10011110001100"}, {kSplitterImageUpload, true, "00011000001011"},
  };
  CMediaOutput2 output;
  CVideoOutputTypeController controller;
  controller.SetPanels(Panel(0), Panel(1), Panel(2), Panel(3), Panel(4), Panel(5), Panel(6), Panel(7), Panel(8),
                       Panel(9), Panel(10), Panel(11), Panel(12), Panel(13));
  ASSERT_TRUE(controller.SetObject(&output, true));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // Set before the type, because the type may overrule it: the VCD row asks for no audio and
    // still expects places 5 and 6 to be on.
    output.SetWantsAudio(c.wantsAudio);
    output.SetSplitterType(c.type);
    // The first two rows are both AVI and differ only in the audio, so the panels are refreshed
    // explicitly rather than left to a change of type.
    controller.ReflectSplitterType();
    EXPECT_EQ(Enabled(14), c.enabled);
  }
  // A format with TV options forces the audio on.
  EXPECT_FALSE(controller.HasTvOption());
  // The last row left the audio wanted, so it is switched off here to make the forcing visible.
  output.SetWantsAudio(false);
  output.SetSplitterType(kSplitterffMpeg1Vcd);
  EXPECT_TRUE(controller.HasTvOption());
  EXPECT_TRUE(output.GetWantsAudio());
  controller.SetObject(nullptr, true);
}

TEST_F(OutputTypeTest, AudioAndDynamicHostsAndTheDefaultTypes) {
  COutputType2 type;
  CAudioOutputTypeController audio;
  audio.SetPanels(Panel(0), Panel(1), Panel(2), Panel(3), Panel(4));
  audio.SetObject(&type, true);
  EXPECT_EQ(type.GetSplitterType(), kSplitterWav);
  EXPECT_EQ(Enabled(5), "00110");
  type.SetSplitterType(kSplitterRealMedia);
  // The panels follow the type without a call to the controller. Among the three types tried,
  // places 1 and 4 are on for RealMedia alone and place 0 for the Windows Media profile alone.
  EXPECT_EQ(Enabled(5), "01111");
  type.SetSplitterType(kSplitterWmvProfile);
  EXPECT_EQ(Enabled(5), "10000");
  EXPECT_STREQ(audio.GetText(), CFormatTypes::kAudioWmaProfileText);
  // The dynamic controller below is given the same panels, so this one has to let go of them
  // first.
  audio.SetObject(nullptr, true);

  // An output that wants no video: audio names and WAV by default.
  CMediaOutput2 output;
  output.SetSplitterType(kSplitterNone);
  output.SetWantsVideo(false);
  CDynamicOutputTypeController dynamic;
  dynamic.SetPanels(Panel(0), Panel(1), Panel(2), Panel(3), Panel(4), Panel(5), Panel(6), Panel(7), Panel(8), Panel(9),
                    Panel(10));
  dynamic.SetObject(&output, true);
  EXPECT_EQ(output.GetSplitterType(), kSplitterWav);
  // The name is asked for while WAV is still the current type. It depends on whether the output
  // wants video, as the second query below shows.
  EXPECT_EQ(dynamic.GetSplitterTypeName(kSplitterMpeg4), CFormatTypes::kAudioMpeg4Text);
  output.SetSplitterType(kSplitterMpeg4);
  // Places: TV, WM, RealMedia, video, audio, video complexity, key frames,
  // audio complexity, one never touched, all but images, images.
  EXPECT_EQ(Enabled(11), "00001000110");
  output.SetWantsVideo(true);
  EXPECT_EQ(dynamic.GetSplitterTypeName(kSplitterMpeg4), CFormatTypes::kVideoMpeg4Text);
  EXPECT_EQ(Enabled(11), "00011000110");
  dynamic.OnEnable(false);
  // Disabling the host reaches every place, including place 8, which a change of type leaves
  // alone.
  EXPECT_EQ(Enabled(11), "00000000000");
  dynamic.OnEnable(true);
  // Enabling applies the rules of the current type again instead of restoring the earlier states.
  // Place 8 was on before and stays off, since no type rule sets it.
  EXPECT_EQ(Enabled(11), "00011000010");
  dynamic.SetObject(nullptr, true);

  // A DV output keeps AVI and DV, anything else becomes AVI.
  CDvOutputController dv;
  type.SetSplitterType(kSplitterDv);
  dv.SetObject(&type, true);
  EXPECT_EQ(type.GetSplitterType(), kSplitterDv);
  dv.SetObject(nullptr, true);
  // Changed while nothing is attached, so the correction to AVI comes from attaching the
  // controller.
  type.SetSplitterType(kSplitterMpeg4);
  dv.SetObject(&type, true);
  EXPECT_EQ(type.GetSplitterType(), kSplitterAvi);
  dv.SetObject(nullptr, true);
}

TEST(OutputTypeController, TheInstallMessagesNameWhatIsMissing) {
  std::vector<std::string> shown;
  SetMessageBoxHook([&](const char* text, const char*, UINT kind) {
    EXPECT_EQ(kind, static_cast<UINT>(MB_OKCANCEL));
    shown.emplace_back(text);
    return IDCANCEL;
  });
  // Eight types give six messages: both Windows Media types share one text, and AVI and MPEG-4
  // show no box.
  for (ESplitterType type : {kSplitterDivx, kSplitterXvid, kSplitterWmv, kSplitterWmvProfile, kSplitterOgg,
                             kSplitterMatroska, kSplitterAvi, kSplitterMpeg4})
    COutputType2Controller::PromptErrorMessage(type);
  // The hook holds a reference to the local `shown`, so it must be gone before the test returns.
  SetMessageBoxHook(nullptr);
  const std::string wm = "Please install Windows Media Format 9 runtime to output to Windows Media files.";
  EXPECT_EQ(shown, (std::vector<std::string>{"Please install DivX codecs to output to DivX files.",
                                             "Please install Xvid codecs to output to Xvid files.", wm, wm,
                                             "Please install OGG DirectShow filters to output to OGG files.",
                                             "Please install Matroska Pack to output to Matroska files."}));
}

}  // namespace

namespace {

// Counts the compressor dialogs and answers "cancelled".
class CountingDialogs : public CQuickTimeDialogs {
 public:
  // The comma operator counts the call first and then returns false.
  bool EditCompressorSettings(SQtCompressorChoice&) override { return ++compressor, false; }
  int compressor = 0;
};

TEST_F(StudioCatalogueTest, AQuickTimeMovieOutputUsesTheCompressorSettingsOfItsCodec) {
  CountingDialogs dialogs;
  CQuickTimeDialogs::Set(&dialogs);
  StQuickTimeLoader loader;
  CQuickTimePersist data;
  StQtCodecs* movie = loader.GetSplitterCodecs(kSplitterMov);
  ASSERT_NE(movie, nullptr);
  // Index 0 is read next, so the list must not be empty.
  ASSERT_GT(movie->GetVideoCodecCount(), 0);
  const CString name = movie->GetVideoCodecName(0);
  // Settings are filed under the codec's format, which is how the controller finds them again. The
  // 6 is the length of "stored" without its closing zero.
  data.GetVideoData().AddTag(movie->GetVideoCodecFormatByName(name.c_str()), "stored", 6);

  CMediaOutput2 output;
  output.SetSplitterType(kSplitterMov);
  CVideoOutput2& video = output.GetVideoOutput(0);
  video.SetDisplayName(name.c_str());
  CVideoOutput2Controller controller;
  controller.SetObject(&output, true);
  // A block emptied takes the stored one of the codec, without a dialog.
  video.SetSettings(reinterpret_cast<unsigned char*>(const_cast<char*>("x")), 1);
  // A one-byte block was set just before, so this is a real change from filled to empty, the case
  // in which the stored block is fetched.
  CHandle empty;
  video.SetSettings(empty);
  // The block carries no closing zero, so the string is built from its size.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(video.GetSettings().GetBuffer()), video.GetSettings().GetSize()),
            "stored");
  EXPECT_EQ(dialogs.compressor, 0);
  // Only this explicit request opens the dialog, and the count rises from 0 to 1.
  controller.ShowSettingsDialog();
  EXPECT_EQ(dialogs.compressor, 1);
  controller.SetObject(nullptr, true);
  // `dialogs` is a local object, so the global pointer to it is cleared before it goes out of
  // scope.
  CQuickTimeDialogs::Set(nullptr);
}

}  // namespace

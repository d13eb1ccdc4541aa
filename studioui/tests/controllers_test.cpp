/*
 * Binds the output controllers to a media output and checks that they bring its values back to
 * what the codecs and the TV standard allow. The usual path is SetObject, which corrects the
 * output at once, then a change made on the output itself, which the bound controller hears and
 * answers without being called. Some corrections wait for SetDefault, and the tests keep the two
 * apart. The static text functions are checked in both directions, from value to text and back.
 * Most tests unbind with a null object at their end, before the controller goes away.
 */
#include <cstring>

#include "studio_test_support.h"
#include "studioui/controllers/AudioOutputController.h"
#include "studioui/controllers/EncodingOptionControllers.h"
#include "studioui/controllers/VideoModeController.h"
#include "studioui/controllers/VideoOutputController.h"
#include "graphengine/system/DirectShowSystem.h"

using namespace studio_test;

namespace {

class ControllersTest : public StudioFixture {
 protected:
  // The starting point for the tests: an MPEG-4 output of 320 x 240 at 30 frames. A test that
  // needs another format sets it before or after binding, depending on which of the two moments it
  // is about.
  ControllersTest() {
    mOutput.SetSplitterType(kSplitterMpeg4);
    SetSize(mOutput.GetVideoOutput(0), 320, 240, 30);
  }
  // A member of the fixture, so it outlives the controllers, which are locals of the tests.
  CMediaOutput2 mOutput;
};

}  // namespace

TEST_F(ControllersTest, BindingAppliesTheDefaultCodecOfTheFormatAndKeepsItValid) {
  // A name that no codec has, so that binding must replace it; a valid name could simply have been
  // kept.
  mOutput.GetVideoOutput(0).SetDisplayName("No such codec");
  CVideoOutput2Controller video;
  ASSERT_TRUE(video.SetObject(&mOutput, true));
  EXPECT_EQ(mOutput.GetVideoOutput(0).GetDisplayName(), "MPEG-4 Video");
  EXPECT_EQ(video.GetCodec(), mMpeg4);
  // A type the codec does not support: the type's default codec.
  mOutput.SetSplitterType(kSplitterWmv);
  // No controller was called here. Changing the type on the output was enough to make the bound
  // controller replace the MPEG-4 codec.
  EXPECT_EQ(mOutput.GetVideoOutput(0).GetDisplayName(), "Windows Media Video 9");
  // Type 252 looks its default up among the codecs of type 200.
  mOutput.SetSplitterType(kSplitterWmvProfileCustom);
  EXPECT_EQ(video.GetDefaultCodec(), mWmv);
  // A codec made unsupported is no longer the current one.
  mOutput.SetSplitterType(kSplitterMpeg4);
  // This changes the codec's own list of supported types, not the output. The output's type is
  // still MPEG-4, but its codec no longer qualifies, so GetCodec gives null.
  video.DisableCodec();
  EXPECT_FALSE(mMpeg4->IsSupported(kSplitterMpeg4));
  EXPECT_EQ(video.GetCodec(), nullptr);
  // A wrong object type is refused and leaves the binding.
  CAudioOutput2 audio;
  // The audio output is no CMediaOutput2. The refused call must not unbind either, so the earlier
  // output is checked afterwards.
  EXPECT_FALSE(video.SetObject(&audio, true));
  EXPECT_EQ(video.GetObject(), &mOutput);
  video.SetObject(nullptr, true);
}

TEST_F(ControllersTest, VideoDefaultsFollowTheCodecsBitrateKindsAndTvStandards) {
  CVideoOutput2& out = mOutput.GetVideoOutput(0);
  mOutput.SetSplitterType(kSplitterWmv);
  out.SetEncoderControl(kEncoderVbrPeak);  // not offered: the lowest kind offered
  CVideoOutput2Controller video;
  video.SetObject(&mOutput, true);
  EXPECT_EQ(out.GetEncoderControl(), kEncoderCbr);
  out.SetEncoderControl(kEncoderCbr2);  // offered: kept on the next default pass
  video.SetDefault();
  EXPECT_EQ(out.GetEncoderControl(), kEncoderCbr2);
  // The codec now offers no bitrate kind at all, so the default pass has nothing to choose and the
  // output's kind falls to 0.
  mWmv->SetEncoderControl(0);
  video.SetDefault();
  EXPECT_EQ(out.GetEncoderControl(), 0);

  // A format with TV options gets NTSC, its fixed size and rate, no
  // original size or rate, and regulated timecode.
  out.SetKeepSize(true);
  out.SetKeepFrameRate(true);
  out.SetRegulateTimecode(false);
  mOutput.SetSplitterType(kSplitterffMpeg1Vcd);
  ASSERT_NE(video.GetTvOption(), nullptr);
  EXPECT_EQ(mOutput.GetTvType(), kTvNtsc);
  EXPECT_EQ(out.GetVideoInfo().GetWidth(), 352);
  EXPECT_EQ(out.GetVideoInfo().GetHeight(), 240);
  EXPECT_DOUBLE_EQ(out.GetVideoInfo().GetFrameRate(), 29.97);
  EXPECT_FALSE(out.GetKeepSize());
  EXPECT_FALSE(out.GetKeepFrameRate());
  EXPECT_TRUE(out.GetRegulateTimecode());
  EXPECT_FALSE(video.AllowSameSize(kConfigureFilters, 0));
  // Changing the standard alone fits size and rate again: the height goes from 240 to 288 and the
  // rate from 29.97 to 25.
  mOutput.SetTvType(kTvPal);
  EXPECT_EQ(out.GetVideoInfo().GetHeight(), 288);
  EXPECT_DOUBLE_EQ(out.GetVideoInfo().GetFrameRate(), 25);
  // Back to a format without TV options: no standard.
  mOutput.SetSplitterType(kSplitterMpeg4);
  EXPECT_EQ(mOutput.GetTvType(), kTvNone);
  video.SetObject(nullptr, true);
}

TEST_F(ControllersTest, VideoTextsAndParsing) {
  // Rates with a text of their own come first. The last two have none and are written with two
  // decimals, so 27 becomes "27.00". Each text must also parse back to its rate, even where words
  // follow the number.
  struct {
    double rate;
    const char* text;
  } rates[] = {{23.976, "23.976 fps"}, {24, "24 fps - Film"}, {25, "25 fps - PAL"}, {29.97, "29.97 fps - NTSC"},
               {30, "30 fps"},         {59.94, "59.94 fps"},  {60, "60 fps"},       {27, "27.00"},
               {12.5, "12.50"}};
  for (const auto& r : rates) {
    EXPECT_EQ(CVideoOutput2Controller::GetFrameRateText(r.rate), r.text);
    EXPECT_DOUBLE_EQ(CVideoOutput2Controller::GetFrameRate(r.text), r.rate);
  }
  USHORT w = 0, h = 0;
  // The size comes back through the two references and the result says whether the text had the
  // expected form. With "by" in place of the "x" the text is refused.
  EXPECT_TRUE(CVideoOutput2Controller::GetFixedSize("352 x 288", w, h));
  EXPECT_EQ(w, 352);
  EXPECT_EQ(h, 288);
  EXPECT_FALSE(CVideoOutput2Controller::GetFixedSize("352 by 288", w, h));

  CVideoOutput2Controller video;
  // Without a bound output the text is empty rather than a failure.
  EXPECT_STREQ(video.GetText(), "");
  // With these flags on, the text would name the original size and rate instead of the numbers, as
  // the second half of the test shows.
  mOutput.GetVideoOutput(0).SetKeepSize(false);
  mOutput.GetVideoOutput(0).SetKeepFrameRate(false);
  video.SetObject(&mOutput, true);
  EXPECT_STREQ(video.GetText(), "MPEG-4 Video, 320 x 240, 30 fps");
  mOutput.GetVideoOutput(0).SetKeepSize(true);
  mOutput.GetVideoOutput(0).SetKeepFrameRate(true);
  EXPECT_STREQ(video.GetText(), "MPEG-4 Video, Original size, Original frame rate");
  video.SetObject(nullptr, true);
}

TEST_F(ControllersTest, AudioValuesStayOnePathThroughTheCodecsTree) {
  CAudioOutput2& out = mOutput.GetAudioOutput(0);
  // Rate, channels, bits and bitrate form a combination that the codec has, so binding leaves the
  // bitrate at 128000.
  SetAudio(out, 44100, 2, 16, 128000);
  CAudioOutput2Controller audio;
  audio.SetObject(&mOutput, true);
  EXPECT_EQ(out.GetDisplayName(), "AAC");
  EXPECT_EQ(out.GetBitrate(), 128000u);
  // A new rate re-fits channels, bits and bitrate to the codec's entry.
  out.GetAudioInfo().SetSampleRate(22050);
  EXPECT_EQ(out.GetAudioInfo().GetChannel(), 1);
  EXPECT_EQ(out.GetAudioInfo().GetBitsPerSample(), 16);
  EXPECT_EQ(out.GetBitrate(), 48000u);
  // A rate the codec lacks moves to its nearest on the next default pass.
  out.GetAudioInfo().SetSampleRate(47000);
  audio.SetDefault();
  EXPECT_EQ(out.GetAudioInfo().GetSampleRate(), 48000u);
  EXPECT_EQ(out.GetAudioInfo().GetChannel(), 2);
  EXPECT_EQ(out.GetBitrate(), 256000u);
  EXPECT_TRUE(audio.AllowChangeBitrate(kConfigureFilters, 0));
  EXPECT_STREQ(audio.GetText(), "AAC, 48 khz - DVD Quality Stereo");
  out.SetAutoSettings(true);
  EXPECT_STREQ(audio.GetText(), "AAC, Auto");

  // Fitting leaves the stored values alone and gives the codec's choice.
  ULONG rate = 40000;
  USHORT channels = 2, bits = 16;
  EXPECT_EQ(audio.FindBestFit(rate, channels, bits, ULONG{100000}), 96000u);
  EXPECT_EQ(rate, 44100u);
  EXPECT_EQ(out.GetAudioInfo().GetSampleRate(), 48000u);
  audio.SetObject(nullptr, true);
}

TEST_F(ControllersTest, AudioTextsAndTvOutputs) {
  // 12000 has no name of its own, so it is written as bare digits and still parses back.
  struct {
    ULONG rate;
    const char* text;
  } rates[] = {{8000, "8 khz - Poor"},           {11025, "11.025 khz - Low"},     {22050, "22.05 khz - Medium"},
               {44100, "44.1 khz - CD Quality"}, {48000, "48 khz - DVD Quality"}, {12000, "12000"}};
  for (const auto& r : rates) {
    EXPECT_EQ(CAudioOutput2Controller::GetSampleRateText(r.rate), r.text);
    EXPECT_EQ(CAudioOutput2Controller::GetSampleRate(r.text), r.rate);
  }
  EXPECT_EQ(CAudioOutput2Controller::GetChannelText(6), "5.1");
  EXPECT_EQ(CAudioOutput2Controller::GetChannel("Stereo"), 2);
  EXPECT_EQ(CAudioOutput2Controller::GetBitsPerSampleText(0), "Float");
  EXPECT_EQ(CAudioOutput2Controller::GetBitsPerSample("24 bits - Pro"), 24);

  // An NTSC output takes the TV option's audio and no automatic settings.
  mOutput.SetSplitterType(kSplitterffMpeg1Vcd);
  // The standard is set before the controller exists, so binding itself has to apply the TV
  // option's audio.
  mOutput.SetTvType(kTvNtsc);
  CAudioOutput2& out = mOutput.GetAudioOutput(0);
  // Automatic settings and poor values, all of which the TV option must overwrite: 22050, mono and
  // 8 bits become 44100, stereo and 16 bits, and the bitrate goes from 0 to 224000.
  out.SetAutoSettings(true);
  SetAudio(out, 22050, 1, 8, 0);
  CAudioOutput2Controller audio;
  audio.SetObject(&mOutput, true);
  EXPECT_FALSE(out.GetAutoSettings());
  EXPECT_FALSE(audio.AllowAutomatic(kConfigureFilters, 0));
  EXPECT_EQ(out.GetAudioInfo().GetSampleRate(), 44100u);
  EXPECT_EQ(out.GetAudioInfo().GetChannel(), 2);
  EXPECT_EQ(out.GetAudioInfo().GetBitsPerSample(), 16);
  EXPECT_EQ(out.GetBitrate(), 224000u);
  audio.SetObject(nullptr, true);
}

TEST_F(ControllersTest, TheLameEntryBecomingActiveRunsTheDefaultsAgain) {
  CAudioCodecInfo* lame = AddAudioCodec(CDirectShowSystem2::sLameDllText, {kSplitterWav, kSplitterMp3},
                                        {{44100, 2, 16, 128000}, {44100, 2, 16, 192000}});
  // Made inactive before the controller binds, so the default pass finds no codec for MP3 and
  // leaves the name empty.
  lame->Activate(false);
  mOutput.SetSplitterType(kSplitterMp3);
  CAudioOutput2Controller audio;  // finds the entry as it is made
  audio.SetObject(&mOutput, true);
  EXPECT_EQ(mOutput.GetAudioOutput(0).GetDisplayName(), "");
  // The output is not touched here. The controller hears the codec entry itself and fills in both
  // the name and the audio values.
  lame->Activate(true);
  EXPECT_EQ(mOutput.GetAudioOutput(0).GetDisplayName(), CDirectShowSystem2::sLameDllText);
  EXPECT_EQ(mOutput.GetAudioOutput(0).GetAudioInfo().GetSampleRate(), 44100u);
  audio.SetObject(nullptr, true);
}

TEST_F(ControllersTest, TheModeControllerKeepsTheBitrateInTheTvRange) {
  mOutput.SetSplitterType(kSplitterffMpeg2Dvd);
  mOutput.SetTvType(kTvNtsc);
  CVideoOutput2& out = mOutput.GetVideoOutput(0);
  SetSize(out, 720, 480, 29.97);
  // Above the range for this frame size, so binding must lower it to 7000000. The 6000000 set
  // afterwards lies inside and is kept.
  out.SetBitrate(9000000);
  CVideoModeController mode;
  mode.SetObject(&mOutput, true);
  EXPECT_EQ(out.GetBitrate(), 7000000u);  // binding clamps
  out.SetBitrate(6000000);
  EXPECT_EQ(out.GetBitrate(), 6000000u);
  // A smaller frame has a smaller range: the bitrate follows at once.
  out.GetVideoInfo().SetWidth(352);
  out.GetVideoInfo().SetHeight(240);
  EXPECT_EQ(out.GetBitrate(), 2500000u);
  // The lower end of the range holds as well: 100000 is raised to 256000. This call returns the
  // clamped value for a bitrate passed in.
  EXPECT_EQ(mode.ClampToTvRange(100000), 256000u);
  // Without a TV option nothing is clamped.
  mOutput.SetSplitterType(kSplitterMpeg4);
  EXPECT_EQ(mode.ClampToTvRange(100000), 100000u);
  mode.SetObject(nullptr, true);

  // The text is in thousands and its fraction is dropped before multiplying, so "1400.9" gives
  // 1400000 and not 1400900. A text without digits gives 0.
  EXPECT_EQ(CVideoModeController::GetBitrate("1400"), 1400000u);
  EXPECT_EQ(CVideoModeController::GetBitrate("1400.9"), 1400000u);
  EXPECT_EQ(CVideoModeController::GetBitrate("kb"), 0u);
  EXPECT_EQ(CVideoModeController::GetBitrateText(0), "-");
  EXPECT_EQ(CVideoModeController::GetBitrateText(128000), "128.0 kb/sec");
  // Kinds 2 and 16 share text and label. A quality has no bitrate label, and 3, which is 1 and 2
  // together, is no single kind and gives empty texts.
  struct {
    LONG type;
    const char* text;
    const char* label;
  } types[] = {{1, "Quality", ""},
               {2, "Constant Bitrate", "Constant Bitrate:"},
               {16, "Constant Bitrate", "Constant Bitrate:"},
               {4, "Variable Bitrate - Target", "Target Bitrate:"},
               {64, "Variable Bitrate - Peak", "Peak Bitrate:"},
               {3, "", ""}};
  for (const auto& t : types) {
    EXPECT_EQ(CVideoModeController::GetBitrateTypeText(t.type), t.text) << t.type;
    EXPECT_EQ(CVideoModeController::GetBitrateLabelText(t.type), t.label) << t.type;
  }
}

TEST_F(ControllersTest, ControllersBroadcastTheChangesTheyAnswer) {
  CVideoModeController mode;
  CMessageCounter panel;
  // Listening starts before binding, yet the count is 1 after the first bitrate change, so binding
  // by itself does not send this message.
  mode.AddListener(&panel);
  mode.SetObject(&mOutput, true);
  mOutput.GetVideoOutput(0).SetBitrate(512000);
  EXPECT_EQ(panel.Count(kControllerObjectChangedMessage), 1);
  mOutput.GetVideoOutput(0).SetQuality(40);
  EXPECT_EQ(panel.Count(kControllerObjectChangedMessage), 2);
  // A change it does not answer is not passed on.
  mOutput.GetVideoOutput(0).SetGreyScale(true);
  EXPECT_EQ(panel.Count(kControllerObjectChangedMessage), 2);
  mOutput.GetVideoOutput(0).SetBitrate(512000);  // unchanged: nothing sent
  EXPECT_EQ(panel.Count(kControllerObjectChangedMessage), 2);

  // A bound object that goes away leaves the controller unbound.
  auto* output = new CMediaOutput2;
  CVideoOutput2Controller video;
  video.SetObject(output, true);
  ASSERT_EQ(video.GetTrackOutput(), &output->GetVideoOutput(0));
  delete output;
  // The pointers into the deleted output must be gone too, not just the output itself, or a later
  // call would read freed memory.
  EXPECT_EQ(video.GetObject(), nullptr);
  EXPECT_EQ(video.GetTrackOutput(), nullptr);
  EXPECT_EQ(video.GetVideoInfo(), nullptr);
  mode.SetObject(nullptr, true);
  // The listener was declared after the controller and is destroyed before it, so it has to be
  // taken off here.
  mode.RemoveListener(&panel);
}

TEST_F(ControllersTest, EncodingOptionSummariesAndTexts) {
  CVideoTransformation transformation;
  CVideoTransformationController transform;
  transform.SetObject(&transformation, true);
  // The flip is named first and the rotation follows after a comma. A rotation alone starts the
  // sentence and takes a capital, and with neither the text is empty.
  struct {
    EImageFlip flip;
    EImageRotation rotate;
    const char* text;
  } cases[] = {{kImageFlipNone, kImageRotationNone, ""},
               {kImageFlipHorizontal, kImageRotationRight, "Flip horizontally, then rotate right"},
               {kImageFlipVertical, kImageRotationNone, "Flip vertically"},
               {kImageFlipNone, kImageRotation180, "Rotate 180 degrees"},
               {kImageFlipVertical, kImageRotationLeft, "Flip vertically, then rotate left"}};
  for (const auto& c : cases) {
    transformation.SetFlip(c.flip);
    transformation.SetRotate(c.rotate);
    EXPECT_STREQ(transform.GetText(), c.text);
  }
  transform.SetObject(nullptr, true);

  CVideoOutput2& out = mOutput.GetVideoOutput(0);
  out.SetKeyFrame(15);
  out.SetLatency(3);
  out.SetVideoMode(kVideoModeSharp);
  out.SetComplexity(kComplexityHigh);
  CVideoKeyFrameController keys;
  CVideoComplexityController complexity;
  // An unbound controller has an empty text; the numbers appear once it is bound to the track
  // output.
  EXPECT_STREQ(keys.GetText(), "");
  keys.SetObject(&out, true);
  complexity.SetObject(&out, true);
  EXPECT_STREQ(keys.GetText(), "Key Frame: 15, Latency: 3");
  EXPECT_STREQ(complexity.GetText(), "Sharp High");
  EXPECT_EQ(complexity.GetMode("Slide Show"), kVideoModeSlideShow);
  // An unknown name gives 0 and an unknown value an empty text, so neither direction fails.
  EXPECT_EQ(complexity.GetMode("Loud"), 0);
  EXPECT_EQ(complexity.GetModeText(9), "");
  keys.SetObject(nullptr, true);
  complexity.SetObject(nullptr, true);

  CAudioComplexityController audio;
  mOutput.GetAudioOutput(0).SetAudioMode(kAudioModeVoice);
  audio.SetObject(&mOutput.GetAudioOutput(0), true);
  // The complexity was not set on this output, so "Medium" is the value it came with; the mode
  // comes first in the text.
  EXPECT_STREQ(audio.GetText(), "Voice Medium");
  EXPECT_EQ(audio.GetMode("Slide Show"), 0);  // a video mode is no audio mode
  audio.SetObject(nullptr, true);

  EXPECT_EQ(CTvOutputTypeController::GetTvTypeText(kTvNtsc), "NTSC");
  EXPECT_EQ(CTvOutputTypeController::GetTvTypeText(kTvNone), "");
  EXPECT_EQ(CTvOutputTypeController::GetTvType("PAL"), kTvPal);
  // A standard that is not known reads as no standard, the same value whose text is empty.
  EXPECT_EQ(CTvOutputTypeController::GetTvType("SECAM"), kTvNone);
}

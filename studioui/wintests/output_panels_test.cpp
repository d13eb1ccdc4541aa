// The output settings panels with their windows: what each template binds,
// where a user's action goes, and what the panels look like.
#include <gtest/gtest.h>
#include <wx/event.h>

#include <initializer_list>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/mfc/testing/ToolkitTest.h"
#include "studioui/panels/OutputCodecPanels.h"
#include "studioui/panels/OutputSettingPanels.h"
#include "studioui/panels/OutputTypePanels.h"
#include "studioui/tests/studio_test_support.h"
#include "studioui/wintests/combo_support.h"
#include "studioui/wintests/panel_host.h"
#include "uikit/app/WindowsUtils.h"

using namespace studio_test;

namespace {

// A control without a window counts as not visible, so a false result means hidden or never
// created. IsWindowVisible also needs every parent to be visible, so a panel has to go through
// Show before its controls are asked.
bool Visible(CWnd& window) { return window.GetSafeHwnd() && window.IsWindowVisible(); }
bool Enabled(CWnd& window) { return window.GetSafeHwnd() && window.IsWindowEnabled(); }

// Gives each test an open host window and an output of its own, already set to MPEG-4 with one
// named video and one named audio codec. The panels are locals of the tests, so they are gone
// before TearDown destroys the host they were created in. A test binds a panel with SetObject,
// drives its controls, reads the result from the output, and unbinds with SetObject(nullptr).
class OutputPanels : public StudioFixture {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body, so no panel is created in a host
    // that did not open.
    ASSERT_TRUE(host.Open());
    output.SetSplitterType(kSplitterMpeg4);
    SetSize(output.GetVideoOutput(0), 320, 240, 25);
    // The tests compare the codec lists with these two display names, so a change here has to be
    // made there too.
    output.GetVideoOutput(0).SetDisplayName("MPEG-4 Video");
    output.GetAudioOutput(0).SetDisplayName("AAC");
  }
  void TearDown() override { host.DestroyWindow(); }
  void Show(CPanel& panel, int top = 0) { host.Show(panel, top); }

  // The size is in dialog units, the same units as the offsets given to Show, such as 16, 30 and
  // 50 for panels stacked below another one.
  PanelHost host{32420, 460, 160};
  CMediaOutput2 output;
};

// Every template a panel can load holds every control the panel binds.
template <class Panel>
void CheckTemplates(PanelHost& host, std::initializer_list<ULONG> applications) {
  // The application is a constructor argument, so each one needs a fresh panel.
  for (ULONG application : applications) {
    Panel panel(application);
    // A failed ASSERT leaves only this helper; the calling test goes on with the next panel class.
    // The type name and the application are printed because all instantiations report the same
    // line.
    ASSERT_TRUE(panel.CreateInWindow(&host, false)) << typeid(Panel).name() << " " << application;
    // Binding again fails at the first control the first binding missed.
    EXPECT_TRUE(panel.UpdateData(FALSE)) << typeid(Panel).name() << " in template " << panel.GetId();
    // The window goes before the next round, so the host holds one panel of this kind at a time.
    panel.DestroyWindow();
  }
}

TEST_F(OutputPanels, EveryTemplateHoldsEveryBoundControl) {
  // The application decides which template a panel loads: CVideoOutput2Panel takes 7032 for 1 and
  // 7053 for 34921, as the next test checks. The named list keeps its array alive for all the
  // calls below.
  const std::initializer_list<ULONG> both = {1, 34921};
  CheckTemplates<CVideoOutput2Panel>(host, both);
  CheckTemplates<CAudioOutput2Panel>(host, both);
  CheckTemplates<CCaptureVideoOutput2Panel>(host, both);
  CheckTemplates<CCaptureAudioOutput2Panel>(host, both);
  CheckTemplates<CRealVideoOutputPanel>(host, both);
  CheckTemplates<CRealAudioOutputPanel>(host, both);
  CheckTemplates<CCaptureRealVideoOutputPanel>(host, both);
  CheckTemplates<CCaptureRealAudioOutputPanel>(host, both);
  CheckTemplates<COutputType2Panel>(host, both);
  CheckTemplates<CAudioOutputTypePanel>(host, both);
  CheckTemplates<CVideoOutputTypePanel>(host, both);
  CheckTemplates<CDynamicOutputTypePanel>(host, both);
  CheckTemplates<CCaptureVideoOutputTypePanel>(host, both);
  CheckTemplates<CDvOutputTypePanel>(host, both);
  // This panel and CVideoTransformationPanel are also created for application 2.
  CheckTemplates<CAspectRatioInfo2Panel>(host, {1, 34921, 2});
  CheckTemplates<CTvStandardPanel>(host, both);
  CheckTemplates<CWmOutput2Panel>(host, both);
  CheckTemplates<CRealProfilePanel>(host, both);
  CheckTemplates<CVideoModePanel>(host, both);
  CheckTemplates<CVideoQualityPanel>(host, both);
  CheckTemplates<CVideoBitratePanel>(host, both);
  CheckTemplates<CVideoQualityBitratePanel>(host, both);
  CheckTemplates<CVideoComplexityPanel>(host, both);
  CheckTemplates<CAudioComplexityPanel>(host, both);
  CheckTemplates<CVideoKeyFramePanel>(host, both);
  CheckTemplates<CVideoTransformationPanel>(host, {1, 34921, 2});
  CheckTemplates<CImageOutputPanel>(host, both);
  CheckTemplates<CSnapshotOutputPanel>(host, both);
  CheckTemplates<CAdvAudioOutputPanel>(host, both);
  CheckTemplates<CAdvVideoOutputPanel>(host, both);
}

TEST_F(OutputPanels, TheCodecPanelsOfBothLayoutsRouteTheSameControls) {
  // Both rounds share the fixture's output and codecs, so each round has to put back what it
  // changes: the splitter type, and the support that the "Disable" button takes away.
  for (ULONG application : {1ul, 34921ul}) {
    SCOPED_TRACE(application);
    CVideoOutput2Panel video(application);
    Show(video);
    EXPECT_EQ(video.GetId(), application == 34921 ? 7053u : 7032u);
    video.SetObject(&output);
    // The codec list offers the format's codecs; a choice stores the codec.
    EXPECT_EQ(Items(video.GetCodecList()), std::vector<std::string>{"MPEG-4 Video"});
    output.SetSplitterType(kSplitterffMpeg1Vcd);
    // The panel was bound before the format changed, so the list has to follow the output without
    // another SetObject.
    EXPECT_EQ(Selected(video.GetCodecList()), "MPEG-1 Video");
    output.SetSplitterType(kSplitterMpeg4);
    mfc::testing::Choose(&video.GetCodecList(), 0);
    EXPECT_EQ(output.GetVideoOutput(0).GetDisplayName(), "MPEG-4 Video");
    // The size radios reach the controller: "Specify:" shows the fields.
    output.GetVideoOutput(0).SetKeepSize(true);
    // Keep size was set to true just before, so this click has a visible effect; the click on the
    // other radio button then takes it back.
    mfc::testing::Click(&video.GetSpecifySize());
    EXPECT_FALSE(output.GetVideoOutput(0).GetKeepSize());
    mfc::testing::Click(&video.GetKeepSize());
    EXPECT_TRUE(output.GetVideoOutput(0).GetKeepSize());
    // The hidden "Disable" button and the re-encode box: bound in every
    // layout; the box does nothing, the wide layout hides and disables it.
    EXPECT_FALSE(Visible(video.GetDisableButton()));
    // One expression covers both rounds: application 1 expects the box shown and enabled, 34921
    // expects it hidden and disabled.
    EXPECT_EQ(Visible(video.GetRemuxCheck()), application != 34921);
    EXPECT_EQ(Enabled(video.GetRemuxCheck()), application != 34921);
    // The value is read rather than assumed, since the test only claims that the click leaves it
    // as it was.
    const bool remux = output.GetVideoOutput(0).GetRemux();
    mfc::testing::Click(&video.GetRemuxCheck());
    EXPECT_EQ(output.GetVideoOutput(0).GetRemux(), remux);
    mfc::testing::Click(&video.GetDisableButton());
    EXPECT_FALSE(mMpeg4->IsSupported(kSplitterMpeg4));
    // The click took MPEG-4 away from the fixture's codec. Without this line the second round
    // would start with the codec unsupported and could not expect "MPEG-4 Video" in its list.
    mMpeg4->SetSupported(kSplitterMpeg4, true);
    video.SetObject(nullptr);
    video.DestroyWindow();
  }
}

TEST_F(OutputPanels, TheAudioQualityIsTakenOnceWhenTheSliderIsLetGo) {
  CAudioOutput2Panel audio(34921);
  Show(audio);
  EXPECT_EQ(audio.GetId(), 7050u);
  CAudioOutput2& track = output.GetAudioOutput(0);
  // Automatic settings show the quality slider; with them off the sample-format lists take its
  // place, as the end of this test checks.
  track.SetAutoSettings(true);
  audio.SetObject(&output);
  EXPECT_EQ(Selected(audio.GetCodecList()), "AAC");
  EXPECT_TRUE(Visible(audio.GetQualitySlider()));
  CMessageCounter changes;
  // The counter joins after SetObject, so messages sent while binding are not counted. It is a
  // local while the track belongs to the fixture, so it has to be removed before the test ends.
  track.AddListener(&changes);
  const LPARAM slider = reinterpret_cast<LPARAM>(audio.GetQualitySlider().GetSafeHwnd());
  const BYTE before = track.GetQuality();
  // The target always differs from the stored quality: a quality of 30 gives 70, any other gives
  // 30. Otherwise neither the unchanged value during the drag nor the new one after it would prove
  // anything.
  const int position = before == 30 ? 70 : 30;
  // SetPos moves the thumb without telling the parent, so the scroll messages are sent by hand,
  // with the slider's handle in the LPARAM as a real trackbar does.
  audio.GetQualitySlider().SetPos(position);
  audio.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, position), slider);
  EXPECT_EQ(track.GetQuality(), before);
  // This message carries 0 as its position, so the expected quality can only come from the slider
  // itself.
  audio.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), slider);
  EXPECT_EQ(track.GetQuality(), position);
  // The whole drag makes one change: tracking adds none, letting go adds one.
  EXPECT_EQ(changes.Count(1), 1);
  EXPECT_STREQ(UWindowsUtils::GetWindowTextA(&audio.GetQualityValue()), std::to_string(position).c_str());
  track.RemoveListener(&changes);

  // "Specify" shows the sample-format lists in place of the quality.
  mfc::testing::Click(&audio.GetSpecify());
  EXPECT_FALSE(track.GetAutoSettings());
  EXPECT_TRUE(Visible(audio.GetSampleRateList()));
  EXPECT_FALSE(Visible(audio.GetQualitySlider()));
  // Position 0 of the rate list stands for 22050.
  mfc::testing::Choose(&audio.GetSampleRateList(), 0);
  EXPECT_EQ(track.GetAudioInfo().GetSampleRate(), 22050u);
  audio.SetObject(nullptr);
}

// Marks a format as tested, with or without its components.
void SetInstalled(CFormatTypes& formats, ESplitterType type, bool installed) {
  CFormatType* row = formats.FindFileType(type);
  // Leaves the helper before the null row is used; the calling test itself goes on.
  ASSERT_NE(row, nullptr);
  row->SetTested(true);
  row->SetLoaded(installed);
}

TEST_F(OutputPanels, TheVideoTypePanelRefusesAMissingFormatAndFollowsTheChosenOne) {
  // AVI and MPEG-1 VCD are marked installed and only WMV is marked missing, so the refusal below
  // concerns that one format.
  for (ESplitterType type : {kSplitterAvi, kSplitterWmv, kSplitterffMpeg1Vcd})
    SetInstalled(mFormats, type, type != kSplitterWmv);
  std::vector<std::string> messages;
  // The hook collects the text and answers IDOK, so no box waits for a user. It holds a reference
  // to the local vector and therefore has to be taken off before the test returns.
  SetMessageBoxHook([&](const char* text, const char*, UINT) {
    messages.emplace_back(text);
    return IDOK;
  });
  CVideoOutputTypePanel typePanel(34921);
  CTvStandardPanel tvPanel(34921);
  CAudioOutput2Panel audioPanel(34921);
  Show(typePanel);
  Show(tvPanel, 16);
  Show(audioPanel, 30);
  EXPECT_EQ(typePanel.GetId(), 7054u);
  // The panels are told apart by position: the TV standard panel is first and the audio panel
  // sixth of fourteen, the rest are absent. They are handed over before SetObject because their
  // enabled state is checked right after binding.
  typePanel.SetPanels(&tvPanel, nullptr, nullptr, nullptr, nullptr, &audioPanel, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr, nullptr, nullptr);
  output.SetSplitterType(kSplitterAvi);
  typePanel.SetObject(&output);
  tvPanel.SetObject(&output);
  audioPanel.SetObject(&output);
  EXPECT_FALSE(Visible(typePanel.GetConfigure()));
  EXPECT_EQ(Selected(typePanel.GetFormatList()), CFormatTypes::kVideoAviText);
  EXPECT_TRUE(Visible(typePanel.GetVideoOnly()));
  // AVI has no TV options, so binding alone turns the TV panel off and leaves the audio panel on.
  EXPECT_FALSE(tvPanel.IsEnabled());
  EXPECT_TRUE(audioPanel.IsEnabled());

  // Windows Media without its runtime: the message, and AVI stays.
  mfc::testing::Choose(&typePanel.GetFormatList(), IndexOf(typePanel.GetFormatList(), CFormatTypes::kVideoWmvText));
  // Comparing the whole vector also checks that the message came exactly once.
  EXPECT_EQ(messages, std::vector<std::string>{
                          "Please install Windows Media Format 9 runtime to output to Windows Media files."});
  EXPECT_EQ(output.GetSplitterType(), kSplitterAvi);
  // Choosing had already moved the selection to Windows Media, so the panel must put the list back
  // as well as keep the output's type.
  EXPECT_EQ(Selected(typePanel.GetFormatList()), CFormatTypes::kVideoAviText);

  // "Video Only" keeps no audio, and the audio panel goes off.
  mfc::testing::Click(&typePanel.GetVideoOnly());
  EXPECT_FALSE(output.GetWantsAudio());
  EXPECT_FALSE(audioPanel.IsEnabled());

  // A format with TV options: no "Video Only", the audio forced on, the TV
  // standard panel on.
  mfc::testing::Choose(&typePanel.GetFormatList(),
                       IndexOf(typePanel.GetFormatList(), CFormatTypes::kVideoffMpeg1VcdText));
  EXPECT_EQ(output.GetSplitterType(), kSplitterffMpeg1Vcd);
  EXPECT_FALSE(Visible(typePanel.GetVideoOnly()));
  // "Video Only" had left this false, so true here shows that the change of format turned the
  // audio back on.
  EXPECT_TRUE(output.GetWantsAudio());
  EXPECT_FALSE(typePanel.GetVideoOnly().GetCheck());
  EXPECT_TRUE(tvPanel.IsEnabled());
  EXPECT_TRUE(audioPanel.IsEnabled());
  EXPECT_EQ(Items(tvPanel.GetList()), (std::vector<std::string>{"NTSC", "PAL"}));
  mfc::testing::Choose(&tvPanel.GetList(), 1);
  EXPECT_EQ(output.GetTvType(), kTvPal);
  EXPECT_FALSE(mfc::testing::SaveScreenshot(&host, "output_type_and_audio_panels").empty());
  SetMessageBoxHook(nullptr);
  typePanel.SetObject(nullptr);
  tvPanel.SetObject(nullptr);
  audioPanel.SetObject(nullptr);
}

TEST_F(OutputPanels, AnAudioOnlyDynamicOutputListsAudioNames) {
  CDynamicOutputTypePanel panel;
  Show(panel);
  // The output starts without video and without a format, so binding the panel has to pick one
  // itself, and it picks WAV.
  output.SetWantsVideo(false);
  output.SetSplitterType(kSplitterNone);
  panel.SetObject(&output);
  EXPECT_EQ(output.GetSplitterType(), kSplitterWav);
  EXPECT_EQ(Selected(panel.GetFormatList()), CFormatTypes::kAudioWavText);
  // IndexOf gives a negative number for a missing entry: the MPEG-4 format must be listed under
  // its audio name and not under its video name.
  EXPECT_GE(IndexOf(panel.GetFormatList(), CFormatTypes::kAudioMpeg4Text), 0);
  EXPECT_LT(IndexOf(panel.GetFormatList(), CFormatTypes::kVideoMpeg4Text), 0);
  EXPECT_FALSE(Visible(panel.GetVideoOnly()));
  panel.SetObject(nullptr);
}

TEST_F(OutputPanels, AspectRatioScalingFollowsTheRatiosAndResetTakesTheFilesRatio) {
  CAspectRatioInfo2 info;
  // The file's ratio differs from both input and output, so "Reset" later has something to change.
  info.SetOriginal(1.85);
  info.SetInput(4.0 / 3.0);
  info.SetOutput(16.0 / 9.0);
  info.SetScaling(kVideoScalingLetterBox);
  CAspectRatioInfo2Panel panel;
  Show(panel);
  panel.SetObject(&info);
  EXPECT_EQ(Items(panel.GetInputList()), (std::vector<std::string>{"4 x 3 - TV", "16 x 9 - Wide", "2.11", "2.35"}));
  EXPECT_EQ(Items(panel.GetScalingList()), (std::vector<std::string>{"Pillarbox", "Scale to Fit", "Tilt & Scan"}));
  // The mode is stored as letterbox but named by the ratios: the output of 1.78 is wider than the
  // input of 1.33, so the bars stand at the sides.
  EXPECT_EQ(Selected(panel.GetScalingList()), "Pillarbox");
  // Equal ratios offer only scaling to fit.
  mfc::testing::Choose(&panel.GetOutputList(), 0);
  // Input and output are now both 4:3.
  EXPECT_DOUBLE_EQ(info.GetOutput(), 4.0 / 3.0);
  EXPECT_EQ(Items(panel.GetScalingList()), std::vector<std::string>{"Scale to Fit"});
  EXPECT_EQ(Selected(panel.GetScalingList()), "Scale to Fit");
  // Equal ratios: a stored mode 1 or 2 shows no selection.
  info.SetScaling(kVideoScalingLetterBox);
  EXPECT_EQ(Selected(panel.GetScalingList()), "");
  // Output below input: the other pair of names.
  info.SetInput(16.0 / 9.0);
  // Now the input is 1.78 and the output 1.33. The entries also change places: "Scale to Fit" was
  // at position 1 in the first list and is at 2 here, so a position means a mode only together
  // with the ratios.
  EXPECT_EQ(Items(panel.GetScalingList()), (std::vector<std::string>{"Letterbox", "Pan & Scan", "Scale to Fit"}));
  mfc::testing::Choose(&panel.GetScalingList(), 1);
  EXPECT_EQ(info.GetScaling(), kVideoScalingPanScan);
  // A typed ratio is read as a number and shown as one.
  Commit(&panel.GetOutputList(), "2.5");
  EXPECT_DOUBLE_EQ(info.GetOutput(), 2.5);
  EXPECT_STREQ(UWindowsUtils::GetWindowTextA(&panel.GetOutputList()), "2.50");
  // "Reset" takes the file's ratio and changes nothing else.
  CMessageCounter changes;
  // Added only now, so the edits above are not counted and "Reset" has to account for exactly one
  // change.
  info.AddListener(&changes);
  mfc::testing::Click(&panel.GetResetButton());
  EXPECT_DOUBLE_EQ(info.GetInput(), 1.85);
  EXPECT_DOUBLE_EQ(info.GetOutput(), 2.5);
  EXPECT_EQ(changes.Count(1), 1);
  info.RemoveListener(&changes);
  panel.SetObject(nullptr);
}

TEST_F(OutputPanels, SnapshotPositionsAndWhatTheSwitchesShow) {
  CSnapshotOutput& snapshot = output.GetSnapshotOutput();
  snapshot.SetFrameCapture(kFrameCaptureByTime);
  snapshot.SetCapturePosition(0.333);
  snapshot.SetResize(true);
  CSnapshotOutputPanel panel;
  Show(panel);
  panel.SetObject(&snapshot);
  // The position is stored as a fraction and shown as a whole percentage: 0.333 appears as 33.
  EXPECT_STREQ(UWindowsUtils::GetWindowTextA(&panel.GetPositionField()), "33");
  EXPECT_EQ(Items(panel.GetFormatList()), (std::vector<std::string>{"BMP", "GIF", "JPG"}));
  // The rounds build on each other: while "50" is typed the value is still 0.333, and while "33.9"
  // is typed it is the 0.5 that Enter stored in the first round.
  for (const char* typed : {"50", "33.9"}) {
    panel.GetPositionField().SetWindowText("");
    mfc::testing::Type(&panel.GetPositionField(), typed);
    // Nothing is taken keystroke by keystroke.
    EXPECT_DOUBLE_EQ(snapshot.GetCapturePosition(), typed[0] == '5' ? 0.333 : 0.5);
    mfc::testing::PressKey(&panel.GetPositionField(), WXK_RETURN);
  }
  // The part after the point is cut, not rounded: 33.9 becomes 0.33, not 0.34.
  EXPECT_DOUBLE_EQ(snapshot.GetCapturePosition(), 0.33);
  mfc::testing::Choose(&panel.GetFormatList(), 0);
  EXPECT_EQ(snapshot.GetImageType(), kImageBMP);
  // Resize off hides the size rows only; capture off hides everything else.
  mfc::testing::Click(&panel.GetResize());
  EXPECT_FALSE(snapshot.GetResize());
  EXPECT_FALSE(Visible(panel.GetWidthField()));
  EXPECT_TRUE(Visible(panel.GetFormatList()));
  // Capture was on by time from the start, so this click switches it off.
  mfc::testing::Click(&panel.GetSaveThumbnails());
  EXPECT_EQ(snapshot.GetFrameCapture(), kFrameCaptureNone);
  // The controls have different types, so the list needs its element type spelled out before the
  // loop can take it.
  for (CWnd* control : std::initializer_list<CWnd*>{&panel.GetFormatList(), &panel.GetPositionField(),
                                                    &panel.GetResize(), &panel.GetWidthField()})
    EXPECT_FALSE(Visible(*control));
  // The switch itself has to stay, or the user could not turn capture on again.
  EXPECT_TRUE(Visible(panel.GetSaveThumbnails()));
  panel.SetObject(nullptr);
}

TEST_F(OutputPanels, AnImageOutputTakesEveryTypeItsListOffers) {
  CImageOutput image;
  CImageOutputPanel panel;
  Show(panel);
  panel.SetObject(&image);
  const std::vector<std::string> offered = Items(panel.GetTypeList());
  EXPECT_EQ(offered, (std::vector<std::string>{"BMP", "GIF", "JPEG"}));
  // Stands in the order of the list's entries, one type for each; a new entry in the list needs
  // its type added at the same place.
  const EImageType stored[] = {kImageBMP, kImageGIF, kImageJPG};
  for (int i = 0; i < static_cast<int>(offered.size()); ++i) {
    mfc::testing::Choose(&panel.GetTypeList(), i);
    EXPECT_EQ(image.GetType(), stored[i]) << offered[i];
    // After the choice is stored, the list must still show the same entry.
    EXPECT_EQ(Selected(panel.GetTypeList()), offered[i]);
  }
  panel.GetQualitySlider().SetPos(40);
  panel.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0),
                    reinterpret_cast<LPARAM>(panel.GetQualitySlider().GetSafeHwnd()));
  // The slider's position is stored unchanged as the quality, and only once the scroll has ended.
  EXPECT_EQ(image.GetQuality(), 40);
  panel.SetObject(nullptr);
}

TEST_F(OutputPanels, FlipAndRotationListsMapPositionsInEveryLayout) {
  for (ULONG application : {1ul, 34921ul, 2ul}) {
    SCOPED_TRACE(application);
    // Declared before the panel and new in each round, so it outlives the panel bound to it and no
    // choice carries over to the next layout.
    CVideoTransformation transformation;
    CVideoTransformationPanel panel(application);
    Show(panel);
    panel.SetObject(&transformation);
    EXPECT_EQ(Items(panel.GetRotationList()), (std::vector<std::string>{"None", "Left", "Right", "180 degrees"}));
    EXPECT_EQ(Items(panel.GetFlipList()), (std::vector<std::string>{"None", "Vertical", "Horizontal"}));
    mfc::testing::Choose(&panel.GetRotationList(), 2);
    EXPECT_EQ(transformation.GetRotate(), kImageRotationRight);
    mfc::testing::Choose(&panel.GetFlipList(), 1);
    EXPECT_EQ(transformation.GetFlip(), kImageFlipVertical);
    // The other direction: a change made to the object has to move the list's selection, here to
    // position 2, "Horizontal".
    transformation.SetFlip(kImageFlipHorizontal);
    EXPECT_EQ(panel.GetFlipList().GetCurSel(), 2);
    panel.SetObject(nullptr);
    panel.DestroyWindow();
  }
}

TEST_F(OutputPanels, KeyFramesAreTakenOnEnterOrLeavingTheField) {
  CVideoOutput2& video = output.GetVideoOutput(0);
  CVideoKeyFramePanel panel(34921);
  Show(panel);
  panel.SetObject(&video);
  video.SetKeyFrame(30);
  // Clears what the field shows, so that the entry is 15 alone.
  panel.GetKeyFrameField().SetWindowText("");
  mfc::testing::Type(&panel.GetKeyFrameField(), "15");
  EXPECT_EQ(video.GetKeyFrame(), 30u);
  mfc::testing::LoseFocus(&panel.GetKeyFrameField());
  EXPECT_EQ(video.GetKeyFrame(), 15u);
  // Commit presses Enter, so the two fields together cover both ways of taking an entry.
  Commit(&panel.GetLatencyField(), "7");
  EXPECT_EQ(video.GetLatency(), 7);
  panel.SetObject(nullptr);
}

TEST_F(OutputPanels, TheAdvancedSwitchesAndAScreenshotOfTwoPanels) {
  output.SetSplitterType(kSplitterAvi);
  CVideoOutput2Panel codec(34921);
  CAdvVideoOutputPanel advanced(34921);
  Show(codec);
  Show(advanced, 50);
  codec.SetObject(&output);
  advanced.SetObject(&output);
  EXPECT_TRUE(Enabled(advanced.GetRemuxCheck()));
  mfc::testing::Click(&advanced.GetRemuxCheck());
  EXPECT_TRUE(output.GetVideoOutput(0).GetRemux());
  // The remux flag was switched on first on purpose: grey scale has to clear it and then disable
  // its box, which shows only if it was set.
  mfc::testing::Click(&advanced.GetGreyScaleCheck());
  EXPECT_TRUE(output.GetVideoOutput(0).GetGreyScale());
  EXPECT_FALSE(output.GetVideoOutput(0).GetRemux());
  EXPECT_FALSE(Enabled(advanced.GetRemuxCheck()));
  EXPECT_FALSE(mfc::testing::SaveScreenshot(&host, "output_codec_and_advanced_panels").empty());
  codec.SetObject(nullptr);
  advanced.SetObject(nullptr);
}

}  // namespace

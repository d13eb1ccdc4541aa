// The output controllers with the controls of a panel: what the lists offer
// and show, and what a user's choice or typed entry stores.
#include <gtest/gtest.h>
#include <wx/event.h>

#include "platform/mfc/testing/ToolkitTest.h"
#include "studioui/wintests/combo_support.h"
#include "studioui/controllers/AudioOutputController.h"
#include "studioui/controllers/EncodingOptionControllers.h"
#include "studioui/controllers/VideoModeController.h"
#include "studioui/controllers/VideoOutputController.h"
#include "studioui/tests/studio_test_support.h"
#include "uikit/app/WindowsUtils.h"
#include "uikit/controls/EntryFields.h"

using namespace studio_test;

namespace {

// The template is registered, and the form built and created, under this one number, so the three
// uses have to agree.
constexpr UINT kFormTemplate = 32400;
// The ids run on from 1401 to 1409. RegisterForm and DoDataExchange both use them, so a new
// control needs an entry in each.
enum { kCodec = 1401, kTypeList, kBitrates, kRates, kChannels, kBits, kOther, kKeyFrame, kLatency };

void RegisterForm() {
  DialogTemplate t;
  t.id = kFormTemplate;
  t.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
  t.cx = 240;
  t.cy = 140;
  t.caption = "Output";
  t.items = {
      dlg::ComboBox(kCodec, 7, 7, 100, 60, CBS_DROPDOWN),
      dlg::ComboBox(kTypeList, 7, 26, 100, 60, CBS_DROPDOWNLIST),
      dlg::ComboBox(kBitrates, 7, 45, 100, 60, CBS_DROPDOWN),
      dlg::ComboBox(kRates, 120, 7, 100, 60, CBS_DROPDOWNLIST),
      dlg::ComboBox(kChannels, 120, 26, 100, 60, CBS_DROPDOWNLIST),
      dlg::ComboBox(kBits, 120, 45, 100, 60, CBS_DROPDOWNLIST),
      dlg::EditText(kOther, 7, 70, 100, 14),
      dlg::EditText(kKeyFrame, 7, 90, 50, 14),
      dlg::EditText(kLatency, 60, 90, 50, 14),
  };
  RegisterDialogTemplate(t);
}

// A dialog with no message handlers of its own. A choice made in a plain list is therefore handed
// to the controller by the test, through calls such as EnterBitrateType.
class Form : public CDialog {
 public:
  Form() : CDialog(kFormTemplate) {}
  CEntryCombo codecs;
  CComboBox types;
  CEntryCombo bitrates;
  CComboBox rates;
  CComboBox channels;
  CComboBox bits;
  CEdit other;
  CEntryField keyFrame;
  CEntryField latency;

 protected:
  // Ties each member to its control by id. The boxes that accept typing (CBS_DROPDOWN) go with
  // CEntryCombo, the pure lists (CBS_DROPDOWNLIST) with plain CComboBox.
  void DoDataExchange(CDataExchange* dx) override {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kCodec, codecs);
    DDX_Control(dx, kTypeList, types);
    DDX_Control(dx, kBitrates, bitrates);
    DDX_Control(dx, kRates, rates);
    DDX_Control(dx, kChannels, channels);
    DDX_Control(dx, kBits, bits);
    DDX_Control(dx, kOther, other);
    DDX_Control(dx, kKeyFrame, keyFrame);
    DDX_Control(dx, kLatency, latency);
  }
};

class OutputControls : public StudioFixture {
 protected:
  void SetUp() override {
    // The template has to be registered before Create looks it up, and the controls are bound by
    // the time a test hands them to a controller.
    RegisterForm();
    ASSERT_TRUE(form.Create(kFormTemplate));
    form.ShowWindow(SW_SHOW);
    mfc::testing::Settle();
  }
  void TearDown() override { form.DestroyWindow(); }

  // Types the text into the entry combo and commits it with Enter.
  void Commit(CEntryCombo& combo, const char* text) {
    // The box is emptied first, so the typed text replaces the shown entry and is not added to it.
    combo.SetWindowText("");
    mfc::testing::Type(&combo, text);
    mfc::testing::PressKey(&combo, WXK_RETURN);
  }

  // The form and the output belong to the fixture and outlive the controllers, which are locals of
  // the tests. The tests set the controller's object to null before it goes.
  Form form;
  CMediaOutput2 mOutput;
};

}  // namespace

TEST_F(OutputControls, TvBitratesAreListedAndTypedOnesBroughtIntoTheRange) {
  mOutput.SetSplitterType(kSplitterffMpeg1Vcd);
  mOutput.SetTvType(kTvNtsc);
  SetSize(mOutput.GetVideoOutput(0), 352, 240, 29.97);
  mOutput.GetVideoOutput(0).SetDisplayName("MPEG-1 Video");
  CVideoModeController mode;
  mode.SetControls(&form.types, &form.bitrates, nullptr);
  mode.SetObject(&mOutput, true);
  EXPECT_EQ(Items(form.bitrates), std::vector<std::string>{"1150.0 kb/sec"});
  // Typed bitrates are in kb/sec, stored ones in bits per second. This format and TV standard
  // allow 1150 alone, so 3000 is brought down to it and stored as 1150000.
  Commit(form.bitrates, "3000");
  EXPECT_EQ(mOutput.GetVideoOutput(0).GetBitrate(), 1150000u);
  EXPECT_EQ(Selected(form.bitrates), "1150.0 kb/sec");

  // A wider range: its minimum, the standard bitrates within it, its maximum.
  mOutput.SetSplitterType(kSplitterffMpeg2Dvd);
  // The controller still holds mOutput, so the new type and size refill the list without another
  // SetObject.
  SetSize(mOutput.GetVideoOutput(0), 720, 480, 29.97);
  // The range runs from 1000 to 7000 kb/sec. Its two ends are listed although the five entries
  // between them come from the standard bitrates.
  std::vector<std::string> dvd = {"1000.0 kb/sec", "1024.0 kb/sec", "1400.0 kb/sec", "1600.0 kb/sec",
                                  "1800.0 kb/sec", "2048.0 kb/sec", "7000.0 kb/sec"};
  EXPECT_EQ(Items(form.bitrates), dvd);
  Commit(form.bitrates, "500");
  EXPECT_EQ(mOutput.GetVideoOutput(0).GetBitrate(), 1000000u);
  // 2000.9 lies inside the range, so it need not match an entry. Its fraction is dropped and not
  // rounded: 2000 kb/sec is stored, and the box is rewritten to show that.
  Commit(form.bitrates, "2000.9");
  EXPECT_EQ(mOutput.GetVideoOutput(0).GetBitrate(), 2000000u);
  EXPECT_STREQ(UWindowsUtils::GetWindowTextA(&form.bitrates), "2000.0 kb/sec");
  mode.SetObject(nullptr, true);
}

TEST_F(OutputControls, TheBitrateTypesAreTheCodecsAndAChoiceStoresItsKind) {
  // The codec is given two kinds of bitrate control, and the list has to offer exactly these two.
  mMpeg4->SetEncoderControl(kEncoderCbr | kEncoderVbr2);
  mOutput.SetSplitterType(kSplitterMpeg4);
  mOutput.GetVideoOutput(0).SetDisplayName("MPEG-4 Video");
  mOutput.GetVideoOutput(0).SetEncoderControl(kEncoderCbr);
  CVideoModeController mode;
  mode.SetControls(&form.types, &form.bitrates, nullptr);
  mode.SetObject(&mOutput, true);
  EXPECT_EQ(Items(form.types), (std::vector<std::string>{"Constant Bitrate", "Variable Bitrate - Target"}));
  EXPECT_EQ(Selected(form.types), "Constant Bitrate");
  // No TV range narrows this format, so the whole table of standard bitrates is listed.
  EXPECT_EQ(form.bitrates.GetCount(), static_cast<int>(std::size(CVideoModeController::kStandardBitrates)));
  mfc::testing::Choose(&form.types, 1);
  // Choose moves the selection, and this call makes the controller read it. Position 1 is the
  // second kind the codec has, so kEncoderVbr2 is stored.
  mode.EnterBitrateType();
  EXPECT_EQ(mOutput.GetVideoOutput(0).GetEncoderControl(), kEncoderVbr2);
  mode.SetObject(nullptr, true);
}

TEST_F(OutputControls, ACodecTheListLacksIsStillShown) {
  mOutput.SetSplitterType(kSplitterOgg);  // no video codec writes it here
  mOutput.GetVideoOutput(0).SetDisplayName("Theora");
  CVideoOutput2Controller video;
  video.SetControls(&form.codecs, nullptr, nullptr, nullptr);
  video.SetObject(&mOutput, true);
  // With no codec to list for the format, the one item comes from the name already stored in the
  // output.
  EXPECT_EQ(Items(form.codecs), std::vector<std::string>{"Theora"});
  EXPECT_EQ(Selected(form.codecs), "Theora");
  // A name typed and committed becomes the codec.
  Commit(form.codecs, "MPEG-4 Video");
  EXPECT_EQ(mOutput.GetVideoOutput(0).GetDisplayName(), "MPEG-4 Video");
  video.SetObject(nullptr, true);
}

TEST_F(OutputControls, AudioListsOfferAtMostStereoAndSixteenBits) {
  // The columns are sample rate, channels, bits and bitrate. The rows with 24 bits and with 6
  // channels are there to be left out of the lists.
  AddAudioCodec("Multi", {kSplitterAvi},
                {{48000, 1, 16, 64000},
                 {48000, 2, 8, 96000},
                 {48000, 2, 16, 128000},
                 {48000, 2, 24, 192000},
                 {48000, 6, 16, 384000},
                 {12000, 1, 16, 24000}});
  mOutput.SetSplitterType(kSplitterAvi);
  CAudioOutput2& out = mOutput.GetAudioOutput(0);
  out.SetDisplayName("Multi");
  out.SetAutoSettings(false);
  SetAudio(out, 48000, 2, 16, 128000);
  CAudioOutput2Controller audio;
  audio.SetControls(&form.codecs, &form.bitrates, nullptr, nullptr);
  audio.SetMoreControls(nullptr, nullptr, &form.rates, &form.channels, &form.bits);
  audio.SetObject(&mOutput, true);
  // Rates are listed once each in rising order. 48000 has a descriptive text, while 12000 appears
  // as the bare number.
  EXPECT_EQ(Items(form.rates), (std::vector<std::string>{"12000", "48 khz - DVD Quality"}));
  EXPECT_EQ(Items(form.channels), (std::vector<std::string>{"Mono", "Stereo"}));
  EXPECT_EQ(Items(form.bits), (std::vector<std::string>{"8 bits - Low", "16 bits - Normal"}));
  // The bitrates are those of the exact format chosen: 48000, 2 channels and 16 bits match one
  // row, 128000.
  EXPECT_EQ(Items(form.bitrates), std::vector<std::string>{"128.0 kb/sec"});
  // Choosing Mono re-fits the bitrate to that entry.
  mfc::testing::Choose(&form.channels, 0);
  // With one channel the matching row is 48000, 1, 16, so the bitrate moves from 128000 to 64000
  // and the list follows.
  audio.EnterChannel();
  EXPECT_EQ(out.GetAudioInfo().GetChannel(), 1);
  EXPECT_EQ(out.GetBitrate(), 64000u);
  EXPECT_EQ(Selected(form.bitrates), "64.0 kb/sec");
  // Six channels set elsewhere stay, and the list shows no choice.
  out.GetAudioInfo().SetChannel(6);
  EXPECT_EQ(out.GetAudioInfo().GetChannel(), 6);
  EXPECT_EQ(Selected(form.channels), "");
  audio.SetObject(nullptr, true);
}

TEST_F(OutputControls, OptionListsMapTheirPositionsAndTypedNumbersAreStored) {
  // The TV list: a standard of 0 selects nothing and leaves a shown choice.
  CTvOutputTypeController tv;
  // Here the object is set before the controls. The list is still filled once the controls arrive.
  tv.SetObject(&mOutput, false);
  tv.SetControls(&form.types);
  EXPECT_EQ(Items(form.types), (std::vector<std::string>{"NTSC", "PAL"}));
  EXPECT_EQ(Selected(form.types), "");
  mOutput.SetTvType(kTvPal);
  EXPECT_EQ(Selected(form.types), "PAL");
  mOutput.SetTvType(kTvNone);
  EXPECT_EQ(Selected(form.types), "PAL");
  mfc::testing::Choose(&form.types, 0);
  tv.EnterTvType();
  EXPECT_EQ(mOutput.GetTvType(), kTvNtsc);
  tv.SetObject(nullptr, false);

  // The flip list shows vertical before horizontal.
  CVideoTransformation transformation;
  CVideoTransformationController transform;
  // The flip and rotation lists borrow the form's rate and bit boxes, which are plain lists that
  // the controller fills with its own texts.
  transform.SetControls(&form.rates, &form.bits);
  transform.SetObject(&transformation, true);
  EXPECT_EQ(Items(form.rates), (std::vector<std::string>{"None", "Vertical", "Horizontal"}));
  EXPECT_EQ(Items(form.bits), (std::vector<std::string>{"None", "Left", "Right", "180 degrees"}));
  mfc::testing::Choose(&form.rates, 1);
  transform.EnterFlip();
  EXPECT_EQ(transformation.GetFlip(), kImageFlipVertical);
  // The change is made on the record and not in the list, and the selection has to follow it.
  transformation.SetFlip(kImageFlipHorizontal);
  EXPECT_EQ(Selected(form.rates), "Horizontal");
  // Position 3 is the half turn, after None, Left and Right.
  mfc::testing::Choose(&form.bits, 3);
  transform.EnterRotate();
  EXPECT_EQ(transformation.GetRotate(), kImageRotation180);
  transform.SetObject(nullptr, false);

  // Typed key-frame intervals and latencies are read as decimal integers.
  CVideoOutput2& video = mOutput.GetVideoOutput(0);
  CVideoKeyFrameController keys;
  keys.SetControls(&form.keyFrame, &form.latency);
  keys.SetObject(&video, true);
  form.keyFrame.SetFocus();
  form.keyFrame.SetWindowText("");
  mfc::testing::Type(&form.keyFrame, "16");
  mfc::testing::PressKey(&form.keyFrame, WXK_RETURN);
  EXPECT_EQ(video.GetKeyFrame(), 16u);
  form.latency.SetFocus();
  form.latency.SetWindowText("");
  // Reading stops at the first character that is not a digit, so "7ms" stores 7.
  mfc::testing::Type(&form.latency, "7ms");
  mfc::testing::PressKey(&form.latency, WXK_RETURN);
  EXPECT_EQ(video.GetLatency(), 7);
  EXPECT_STREQ(keys.GetText(), "Key Frame: 16, Latency: 7");
  // The record is changed directly, and the field shows the new interval without a commit.
  video.SetKeyFrame(30);
  EXPECT_STREQ(UWindowsUtils::GetWindowTextA(&form.keyFrame), "30");
  keys.SetObject(nullptr, false);
}

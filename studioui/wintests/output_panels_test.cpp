// The output settings panels with their windows: what each template binds,
// where a user's action goes, and what the panels look like.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/testing/ToolkitTest.h"
#include "studioui/panels/OutputCodecPanels.h"
#include "studioui/tests/studio_test_support.h"
#include "studioui/wintests/combo_support.h"
#include "uikit/app/WindowsUtils.h"

using namespace studio_test;

namespace {

constexpr UINT kHostTemplate = 32420;

class Host : public CDialog {
 public:
  Host() : CDialog(kHostTemplate) {}
};

bool Visible(CWnd& window) { return window.GetSafeHwnd() && window.IsWindowVisible(); }
bool Enabled(CWnd& window) { return window.GetSafeHwnd() && window.IsWindowEnabled(); }

class OutputPanels : public StudioFixture {
 protected:
  void SetUp() override {
    DialogTemplate t;
    t.id = kHostTemplate;
    t.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
    t.cx = 460;
    t.cy = 160;
    t.caption = "Output";
    RegisterDialogTemplate(t);
    ASSERT_TRUE(host.Create(kHostTemplate));
    host.ShowWindow(SW_SHOW);
    output.SetSplitterType(kSplitterMpeg4);
    SetSize(output.GetVideoOutput(0), 320, 240, 25);
    output.GetVideoOutput(0).SetDisplayName("MPEG-4 Video");
    output.GetAudioOutput(0).SetDisplayName("AAC");
  }
  void TearDown() override { host.DestroyWindow(); }

  // Created in the host, at a vertical offset in dialog units.
  void Show(CPanel& panel, int top = 0) {
    ASSERT_TRUE(panel.CreateInWindow(&host, false));
    CRect r(0, top, 0, 0);
    host.MapDialogRect(&r);
    panel.SetWindowPos(nullptr, 0, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    panel.ShowWindow(SW_SHOW);
    mfc::testing::Settle();
  }

  Host host;
  CMediaOutput2 output;
};

TEST_F(OutputPanels, TheCodecPanelsOfBothLayoutsRouteTheSameControls) {
  for (ULONG application : {1ul, 34921ul}) {
    SCOPED_TRACE(application);
    CVideoOutput2Panel video(application);
    Show(video);
    EXPECT_EQ(video.GetId(), application == 34921 ? 7053u : 7032u);
    video.SetObject(&output);
    // The codec list offers the format's codecs; a choice stores the codec.
    EXPECT_EQ(Items(video.GetCodecList()), std::vector<std::string>{"MPEG-4 Video"});
    output.SetSplitterType(kSplitterffMpeg1Vcd);
    EXPECT_EQ(Selected(video.GetCodecList()), "MPEG-1 Video");
    output.SetSplitterType(kSplitterMpeg4);
    mfc::testing::Choose(&video.GetCodecList(), 0);
    EXPECT_EQ(output.GetVideoOutput(0).GetDisplayName(), "MPEG-4 Video");
    // The size radios reach the controller: "Specify:" shows the fields.
    output.GetVideoOutput(0).SetKeepSize(true);
    mfc::testing::Click(&video.GetSpecifySize());
    EXPECT_FALSE(output.GetVideoOutput(0).GetKeepSize());
    mfc::testing::Click(&video.GetKeepSize());
    EXPECT_TRUE(output.GetVideoOutput(0).GetKeepSize());
    // The hidden "Disable" button and the re-encode box: bound in every
    // layout; the box does nothing, the wide layout hides and disables it.
    EXPECT_FALSE(Visible(video.GetDisableButton()));
    EXPECT_EQ(Visible(video.GetRemuxCheck()), application != 34921);
    EXPECT_EQ(Enabled(video.GetRemuxCheck()), application != 34921);
    const bool remux = output.GetVideoOutput(0).GetRemux();
    mfc::testing::Click(&video.GetRemuxCheck());
    EXPECT_EQ(output.GetVideoOutput(0).GetRemux(), remux);
    mfc::testing::Click(&video.GetDisableButton());
    EXPECT_FALSE(mMpeg4->IsSupported(kSplitterMpeg4));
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
  track.SetAutoSettings(true);
  audio.SetObject(&output);
  EXPECT_EQ(Selected(audio.GetCodecList()), "AAC");
  EXPECT_TRUE(Visible(audio.GetQualitySlider()));
  CMessageCounter changes;
  track.AddListener(&changes);
  const LPARAM slider = reinterpret_cast<LPARAM>(audio.GetQualitySlider().GetSafeHwnd());
  const BYTE before = track.GetQuality();
  const int position = before == 30 ? 70 : 30;
  audio.GetQualitySlider().SetPos(position);
  audio.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, position), slider);
  EXPECT_EQ(track.GetQuality(), before);
  audio.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), slider);
  EXPECT_EQ(track.GetQuality(), position);
  EXPECT_EQ(changes.Count(1), 1);
  EXPECT_STREQ(UWindowsUtils::GetWindowTextA(&audio.GetQualityValue()), std::to_string(position).c_str());
  track.RemoveListener(&changes);

  // "Specify" shows the sample-format lists in place of the quality.
  mfc::testing::Click(&audio.GetSpecify());
  EXPECT_FALSE(track.GetAutoSettings());
  EXPECT_TRUE(Visible(audio.GetSampleRateList()));
  EXPECT_FALSE(Visible(audio.GetQualitySlider()));
  mfc::testing::Choose(&audio.GetSampleRateList(), 0);
  EXPECT_EQ(track.GetAudioInfo().GetSampleRate(), 22050u);
  audio.SetObject(nullptr);
}

}  // namespace

// The conversion media panel over one item: the media types its input
// offers, the aspect ratio typed or reset, the audio stream, the subtitle
// controls, the output file's name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphengine/system/DirectShowSystem.h"
#include "mediamodel/AudioTrack.h"
#include "mediamodel/ConversionList.h"
#include "mediamodel/SubtitleTrack.h"
#include "mediamodel/VideoTrack.h"
#include "platform/mfc/testing/ToolkitTest.h"
#include "studioui/panels/ConversionMediaPanel.h"
#include "studioui/wintests/combo_support.h"
#include "studioui/wintests/host_support.h"
#include "uikit/app/WindowsUtils.h"

using namespace studio_test;

namespace {

// One host window, one panel and one item. The item starts without tracks, so each test adds the
// streams it needs before it gives the item to the panel.
class ConversionMedia : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CreateHost(host, 32414, 460, 40));
    // The host and the panel are both shown because IsWindowVisible is true only when the parents
    // are visible too. Without this the visibility checks would say nothing about the panel's own
    // choices.
    host.ShowWindow(SW_SHOW);
    ASSERT_TRUE(panel.CreateInWindow(&host, false));
    panel.ShowWindow(SW_SHOW);
    mfc::testing::Settle();
    item.GetInput().GetOutputFile().SetFilePath("/out/clip.mp4");
  }
  void TearDown() override {
    // Members are destroyed in reverse order, so item goes before panel. The panel has to let go
    // of it first.
    panel.SetObject(nullptr);
    host.DestroyWindow();
  }
  // The original and the input ratio start out equal, which is the state in which the panel hides
  // Reset. The track is handed to the input and not deleted here.
  void AddVideo() {
    auto* video = new CVideoTrack;
    video->GetAspectRatio().SetOriginal(4.0 / 3.0);
    video->GetAspectRatio().SetInput(4.0 / 3.0);
    item.GetInput().AddVideoTrack(video);
  }
  // Needs AddVideo to have run, since it reads the first video track without a check.
  CAspectRatioInfo2& Ratio() { return item.GetInput().GetVideoTrack(0)->GetAspectRatio(); }

  CDialog host;
  CConversionMediaPanel panel;
  CMediaConversionData item;
};

TEST_F(ConversionMedia, AnAudioOnlyInputOffersAudioAndHidesThePicturesControls) {
  item.GetInput().AddAudioTrack(new CAudioTrack);
  item.GetMediaOutput().SetWantsVideo(false);
  panel.SetObject(&item);
  EXPECT_EQ(Items(panel.GetType()), std::vector<std::string>{"Audio"});
  EXPECT_EQ(Selected(panel.GetType()), "Audio");
  EXPECT_FALSE(panel.GetAspectRatio().IsWindowVisible());
  EXPECT_FALSE(panel.GetReset().IsWindowVisible());
  EXPECT_FALSE(panel.GetShowSubtitle().IsWindowVisible()) << "no subtitle streams";
  EXPECT_FALSE(panel.GetSubtitle().IsWindowVisible());
  // The field shows the name without its folder, although the item holds /out/clip.mp4.
  EXPECT_STREQ(UWindowsUtils::GetWindowTextA(&panel.GetFileName()), "clip.mp4");
  EXPECT_STREQ(panel.GetMediaController().GetText(), "Save to clip.mp4.");
}

TEST_F(ConversionMedia, TheAspectRatioIsTypedAndResetAndStreamsAreChosen) {
  AddVideo();
  item.GetInput().AddAudioTrack(new CAudioTrack);
  item.GetInput().AddAudioTrack(new CAudioTrack);
  item.GetInput().AddSubtitleTrack(new CSubtitleTrack);
  item.GetMediaOutput().SetWantsVideo(true);
  item.GetMediaOutput().SetWantsAudio(true);
  panel.SetObject(&item);
  EXPECT_EQ(Items(panel.GetType()), (std::vector<std::string>{"Audio", "Video"}));
  EXPECT_EQ(Selected(panel.GetType()), "Video");
  EXPECT_EQ(Items(panel.GetAspectRatio()), (std::vector<std::string>{"4 x 3 - TV", "16 x 9 - Wide", "2.11", "2.35"}));
  EXPECT_EQ(Selected(panel.GetAspectRatio()), "4 x 3 - TV");
  EXPECT_TRUE(panel.GetAspectRatio().IsWindowVisible());
  // The input ratio still equals the original 4 / 3, so there is nothing to reset.
  EXPECT_FALSE(panel.GetReset().IsWindowVisible());

  panel.GetAspectRatio().SetWindowText("");
  // 1.85 matches no entry of the list. It is taken as typed, and since it differs from the
  // original ratio, Reset appears.
  mfc::testing::Type(&panel.GetAspectRatio(), "1.85");
  mfc::testing::PressKey(&panel.GetAspectRatio(), WXK_RETURN);
  EXPECT_DOUBLE_EQ(Ratio().GetInput(), 1.85);
  EXPECT_STREQ(UWindowsUtils::GetWindowTextA(&panel.GetAspectRatio()), "1.85");
  EXPECT_TRUE(panel.GetReset().IsWindowVisible());
  // Reset brings back the original 4 / 3 and hides itself again, as the two ratios are equal once
  // more.
  mfc::testing::Click(&panel.GetReset());
  EXPECT_DOUBLE_EQ(Ratio().GetInput(), 4.0 / 3.0);
  EXPECT_FALSE(panel.GetReset().IsWindowVisible());
  mfc::testing::Choose(&panel.GetAspectRatio(), 1);
  EXPECT_DOUBLE_EQ(Ratio().GetInput(), 16.0 / 9.0);

  EXPECT_EQ(Items(panel.GetAudio()), (std::vector<std::string>{"1", "2"}));
  // Streams are shown counted from 1 and stored counted from 0, so the entry "2" at position 1
  // stores 1.
  mfc::testing::Choose(&panel.GetAudio(), 1);
  EXPECT_EQ(item.GetInput().GetSelectAudio(), 1);

  // Choosing Audio turns off the output's wish for video, and the picture controls disappear with
  // it.
  mfc::testing::Choose(&panel.GetType(), 0);
  EXPECT_FALSE(item.GetMediaOutput().GetWantsVideo());
  EXPECT_FALSE(panel.GetAspectRatio().IsWindowVisible());

  panel.GetFileName().SetWindowText("");
  // The full path is typed and stored, while the field goes back to showing the name alone.
  mfc::testing::Type(&panel.GetFileName(), "/out/other.mp4");
  mfc::testing::PressKey(&panel.GetFileName(), WXK_RETURN);
  EXPECT_EQ(item.GetInput().GetOutputFile().GetFilePath(), "/out/other.mp4");
  EXPECT_STREQ(UWindowsUtils::GetWindowTextA(&panel.GetFileName()), "other.mp4");
  mfc::testing::SaveScreenshot(&host, "conversion_media_panel");
}

TEST_F(ConversionMedia, SubtitlesAreOfferedWhenTheEngineCanMixThem) {
  AddVideo();
  item.GetInput().AddSubtitleTrack(new CSubtitleTrack);
  item.GetInput().AddSubtitleTrack(new CSubtitleTrack);
  // The engine's answer, as if its subtitle mixer had been found.
  const bool tested = CDirectShowSystem2::sSupportSubtitleTested;
  // Both flags are static and shared by the whole process, so their values are kept and put back
  // at the end. The checks in between are EXPECTs, which do not leave the test early, so the
  // restoring lines are reached.
  const bool found = CDirectShowSystem2::sHasSubtitleFilter;
  CDirectShowSystem2::sSupportSubtitleTested = true;
  CDirectShowSystem2::sHasSubtitleFilter = true;
  item.GetInput().SetShowSubtitle(false);
  panel.SetObject(&item);
  EXPECT_TRUE(panel.GetShowSubtitle().IsWindowVisible());
  EXPECT_TRUE(panel.GetSubtitle().IsWindowVisible());
  EXPECT_FALSE(panel.GetSubtitle().IsWindowEnabled()) << "the list waits for the box";
  // The click does two things: it stores the choice in the input and enables the list of streams.
  mfc::testing::Click(&panel.GetShowSubtitle());
  EXPECT_TRUE(item.GetInput().GetShowSubtitle());
  EXPECT_TRUE(panel.GetSubtitle().IsWindowEnabled());
  EXPECT_EQ(Items(panel.GetSubtitle()), (std::vector<std::string>{"1", "2"}));
  mfc::testing::Choose(&panel.GetSubtitle(), 1);
  EXPECT_EQ(item.GetInput().GetSelectSubtitle(), 1);
  CDirectShowSystem2::sSupportSubtitleTested = tested;
  CDirectShowSystem2::sHasSubtitleFilter = found;
}

TEST(ConversionMediaTexts, RatiosAndStreamsReadAsTheyAreShown) {
  EXPECT_EQ(CZandoroController::GetAspectRatioText(4.0 / 3.0), "4 x 3 - TV");
  // 1.777 is near 16 / 9 but not equal to it, so it gets no name and is shown rounded to two
  // decimals.
  EXPECT_EQ(CZandoroController::GetAspectRatioText(1.777), "1.78");
  EXPECT_DOUBLE_EQ(CZandoroController::GetAspectRatio("16 x 9 - Wide"), 16.0 / 9.0);
  EXPECT_DOUBLE_EQ(CZandoroController::GetAspectRatio("2.35"), 2.35);
  EXPECT_DOUBLE_EQ(CZandoroController::GetAspectRatio("1.5"), 1.5);
  EXPECT_EQ(CZandoroController::GetAudioText(0), "1");
  // The text counts from 1 and the result from 0, the reverse of GetAudioText.
  EXPECT_EQ(CZandoroController::GetAudio("3"), 2);
}

}  // namespace

// The slide and slide show pages: a slide's aspect ratio picked or typed and
// its time; the show's timing and the time for all slides, picked or typed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/testing/ToolkitTest.h"
#include "studioui/panels/SlideShowPanels.h"
#include "studioui/wintests/combo_support.h"
#include "studioui/wintests/panel_host.h"

using namespace studio_test;

namespace {

// Goes both ways through the panel: values set on the slide must appear in the controls, and
// values picked or typed must reach the slide.
TEST(SlideShow, ASlidesAspectRatioAndTime) {
  PanelHost host(32441, 300, 50);
  ASSERT_TRUE(host.Open());
  CSlideInfo2Panel panel(1);
  host.Show(panel);
  CSlideInfo2 slide;
  slide.GetImageFile().SetFilePath("/pictures/beach.jpg");
  slide.GetAspectRatio().SetInput(16.0 / 9.0);
  panel.SetObject(&slide);
  EXPECT_EQ(Items(panel.GetAspectRatio()), (std::vector<std::string>{"4 x 3 - TV", "16 x 9 - Wide", "2.11", "2.35"}));
  EXPECT_EQ(Selected(panel.GetAspectRatio()), "16 x 9 - Wide");
  EXPECT_EQ(WindowText(panel.GetDuration()), "3.000000");
  EXPECT_EQ(WindowText(panel.GetFilePath()), "/pictures/beach.jpg") << "the path, not the template's placeholder";

  // The ratio is changed on the slide, not through the panel, so the panel has to be listening to
  // it. As 1.85 is not in the list, no row is selected and the number stands as text.
  slide.GetAspectRatio().SetInput(1.85);
  EXPECT_EQ(panel.GetAspectRatio().GetCurSel(), -1);
  EXPECT_EQ(WindowText(panel.GetAspectRatio()), "1.85");

  mfc::testing::Choose(&panel.GetAspectRatio(), 0);
  EXPECT_DOUBLE_EQ(slide.GetAspectRatio().GetInput(), 4.0 / 3.0);
  // Typing is committed as text, yet a text equal to a listed name has to end in the same value as
  // picking that row.
  Commit(&panel.GetAspectRatio(), "2.35");
  EXPECT_EQ(slide.GetAspectRatio().GetInput(), 2.35) << "the typed name of a listed ratio gives that ratio";
  Commit(&panel.GetAspectRatio(), "1.9");
  EXPECT_EQ(slide.GetAspectRatio().GetInput(), 1.9);

  Commit(&panel.GetDuration(), "4.5");
  EXPECT_EQ(slide.GetDuration(), 4.5);
  Commit(&panel.GetDuration(), "later");
  EXPECT_EQ(slide.GetDuration(), 0.0) << "a slide takes any time, unreadable text as 0";
  EXPECT_EQ(WindowText(panel.GetDuration()), "0.000000");

  // The slide is declared after the panel and so is destroyed before it. Unbinding here removes
  // the panel's listener from the ratio while both exist.
  panel.SetObject(nullptr);
  EXPECT_EQ(slide.GetAspectRatio().GetListenerCount(), 0) << "the record is let go with the slide";
  host.DestroyWindow();
}

// The choice of timing depends on whether the show has an audio file, so the same rows are picked
// twice, first without one and then with one.
TEST(SlideShow, TheShowsTimingAndTimeForAllSlides) {
  PanelHost host(32442, 300, 20);
  ASSERT_TRUE(host.Open());
  CSlideShow2Panel panel(1);
  host.Show(panel);
  CSlideShow2 show;
  // The slide is there so that a time set for the show can be seen to reach its slides.
  show.AddSlideAt(new CSlideInfo2, -1);
  panel.SetObject(&show);
  const std::vector<std::string> types{CSlideShow2Controller::kAutomaticDurationText,
                                       CSlideShow2Controller::kSpecifyDurationAllSlidesText,
                                       CSlideShow2Controller::kSpecifyDurationEachSlideText};
  // The order matters below, where the timings are picked by index: 0 is automatic, 1 is one time
  // for all slides, and 2 is a time for each.
  EXPECT_EQ(Items(panel.GetDurationType()), types);
  EXPECT_EQ(Items(panel.GetDuration()), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(Selected(panel.GetDurationType()), "Specify for all slides");
  EXPECT_EQ(WindowText(panel.GetDuration()), "3.000000");
  EXPECT_TRUE(panel.GetDuration().IsWindowVisible());
  EXPECT_TRUE(panel.GetUnitLabel().IsWindowVisible());

  // Without an audio file the show keeps one time for all slides.
  mfc::testing::Choose(&panel.GetDurationType(), 0);
  // The refused pick must be undone in two places: the show keeps its value, and the list goes
  // back from the row just picked to the one in force.
  EXPECT_EQ(show.GetDurationType(), kSlideDurationSame);
  EXPECT_EQ(Selected(panel.GetDurationType()), "Specify for all slides");
  EXPECT_TRUE(panel.GetDuration().IsWindowVisible());

  // Picking a listed time sets it, for every slide.
  mfc::testing::Choose(&panel.GetDuration(), 4);
  // Index 4 is the fifth row, "5". The value is checked on the show and on the slide, since
  // setting the one has to update the other.
  EXPECT_EQ(show.GetSlideDuration(), 5.0);
  EXPECT_EQ(show.GetSlide(0)->GetDuration(), 5.0);
  Commit(&panel.GetDuration(), "2.5");
  EXPECT_EQ(show.GetSlideDuration(), 2.5);
  // One thirtieth is about 0.033, so 0.02 falls below the limit. The show keeps 2.5, and the box
  // is written again so that it does not go on showing the refused text.
  Commit(&panel.GetDuration(), "0.02");
  EXPECT_EQ(show.GetSlideDuration(), 2.5) << "one thirtieth of a second or less is refused";
  EXPECT_EQ(WindowText(panel.GetDuration()), "2.500000");

  // With an audio file every timing is offered; only "for all slides" shows
  // the time.
  show.GetAudioFile().GetFilePath().SetFilePath("/music/song.mp3");
  // The same list now accepts each row. Picking a time for each slide hides the common time with
  // its unit label, and picking row 1 again brings the time back.
  mfc::testing::Choose(&panel.GetDurationType(), 2);
  EXPECT_EQ(show.GetDurationType(), kSlideDurationSpecifyEach);
  EXPECT_FALSE(panel.GetDuration().IsWindowVisible());
  EXPECT_FALSE(panel.GetUnitLabel().IsWindowVisible());
  mfc::testing::Choose(&panel.GetDurationType(), 0);
  EXPECT_EQ(show.GetDurationType(), kSlideDurationAuto);
  mfc::testing::Choose(&panel.GetDurationType(), 1);
  EXPECT_EQ(show.GetDurationType(), kSlideDurationSame);
  EXPECT_TRUE(panel.GetDuration().IsWindowVisible());

  // Values outside the expected input have fixed answers: a timing that is not in the enumeration
  // gives an empty text, and no show at all counts as one time for all slides.
  EXPECT_STREQ(CSlideShow2Controller::GetDurationTypeText(static_cast<ESlideDuration>(7)), "");
  EXPECT_EQ(CSlideShow2Controller::GetDurationType(nullptr), kSlideDurationSame);
  panel.SetObject(nullptr);
  host.DestroyWindow();
}

}  // namespace

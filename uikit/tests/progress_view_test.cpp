/*
 * Checks how UProgressView::Compute turns the figures of a running action into texts and bar
 * positions. Each test sets plain fields on a FakeAction, Compute is handed that action, whose
 * overridden getters return the fields, and the resulting SProgressView is compared member by
 * member. The main figures and the figures of the current item are tested apart.
 */
#include <gtest/gtest.h>

#include <string>

#include "uikit/dialogs/ProgressDialogs.h"
#include "winkit/WindowsProgressAction.h"

namespace {

class FakeAction : public CWindowsProgressAction {
 public:
  char* GetText() override { return const_cast<char*>(text); }
  double GetProgress() override { return progress; }
  double GetPassedTime() override { return passed; }
  double GetEstimateTime() override { return left; }
  char* GetDetailText() override { return const_cast<char*>(detail); }
  double GetDetailProgress() override { return detailProgress; }
  double GetDetailPassedTime() override { return detailPassed; }
  double GetDetailEstimateTime() override { return detailLeft; }

  const char* text = "Converting";
  double progress = 0, passed = 0, left = 0;
  const char* detail = nullptr;
  double detailProgress = 0, detailPassed = 0, detailLeft = 0;
};

TEST(ProgressView, TextsTimesAndBars) {
  // Traced rows: 0.0099 rounds to position 1 but lies below 0.01, so no estimate is shown. 3725.9
  // seconds lose their fraction and give 1 h 2 min 5 s. 0.995 rounds up to 100, while 1.7 is held
  // at 100 and a passed time of -3 at zero.
  struct Case {
    double progress, passed, left;
    std::string time, timeLeft;
    int position;
  } cases[] = {
      {0.0099, 5, 600, "00:00:05", "", 1},
      {0.01, 5, 600, "00:00:05", "Estimated time left: 10 minutes", 1},
      {0.994, 3725.9, 1.9, "01:02:05", "Estimated time left: 1 second", 99},
      {0.995, 0, 0, "00:00:00", "Estimated time left: ", 100},
      {1.7, -3, 0, "00:00:00", "Estimated time left: ", 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.progress);
    FakeAction action;
    action.progress = c.progress, action.passed = c.passed, action.left = c.left;
    SProgressView view = UProgressView::Compute(action);
    EXPECT_EQ(view.mainText, "Converting");
    EXPECT_EQ(view.mainTime, c.time);
    // Only the beginning is compared. An empty expectation would match any text this way, hence
    // the exact check below.
    EXPECT_EQ(view.mainLeft.substr(0, c.timeLeft.size()), c.timeLeft);
    if (c.timeLeft.empty()) {
      EXPECT_EQ(view.mainLeft, "");
    }
    EXPECT_EQ(view.mainPosition, c.position);
    EXPECT_FALSE(view.hasDetail);
    EXPECT_EQ(view.detailText + view.detailTime + view.detailLeft, "");
    EXPECT_EQ(view.detailPosition, 0);
  }
}

TEST(ProgressView, DetailOfTheCurrentItem) {
  FakeAction action;
  action.progress = 0.5;
  action.detail = "track 3.mp3";
  action.detailProgress = 0.25;
  action.detailPassed = 61;
  action.detailLeft = 183;
  SProgressView view = UProgressView::Compute(action);
  EXPECT_TRUE(view.hasDetail);
  EXPECT_EQ(view.detailText, "track 3.mp3");
  EXPECT_EQ(view.detailTime, "00:01:01");
  EXPECT_EQ(view.detailLeft.rfind("Estimated time left: 3 minutes", 0), 0u) << view.detailLeft;
  EXPECT_EQ(view.detailPosition, 25);
  // Half a percent is under the 0.01 limit of the main estimate, and the item's estimate is left
  // out in the same way.
  action.detailProgress = 0.005;
  EXPECT_EQ(UProgressView::Compute(action).detailLeft, "");
}

}  // namespace

// The preview's rectangle fitted to the output shape: letter box when the
// rectangle is too tall, pillar box when it is too wide, centred either way.
#include <gtest/gtest.h>

#include "mediamodel/AspectRatioInfo2.h"
#include "studioui/panels/VideoWindowLocator.h"

namespace {

struct SFitCase {
  CRect rect;
  double ratio;
  CRect fitted;
};

TEST(VideoWindowLocator, FitsTheRectangleToTheRatio) {
  const SFitCase cases[] = {
      {CRect(0, 0, 400, 300), 16.0 / 9.0, CRect(0, 37, 400, 262)},  // 400 × 225, moved down 37
      {CRect(0, 0, 400, 300), 4.0 / 3.0, CRect(0, 0, 400, 300)},    // W = 400: letter box, unchanged
      {CRect(0, 0, 400, 300), 1.0, CRect(50, 0, 350, 300)},         // 300 × 300, moved right 50
      {CRect(10, 20, 410, 320), 1.0, CRect(60, 20, 360, 320)},      // from the rectangle's own corner
      {CRect(0, 0, 401, 300), 1.0, CRect(50, 0, 350, 300)},         // an odd margin rounds down
      {CRect(0, 0, 0, 0), 16.0 / 9.0, CRect(0, 0, 0, 0)},
      // A record without a shape yet leaves the anchored rectangle alone.
      {CRect(0, 0, 400, 300), 0.0, CRect(0, 0, 400, 300)},
      {CRect(0, 0, 400, 300), -1.0, CRect(0, 0, 400, 300)},
  };
  for (const SFitCase& c : cases) {
    const CRect fitted = CVideoWindowLocator::Fit(c.rect, c.ratio);
    EXPECT_EQ(fitted, c.fitted) << c.ratio << " in " << c.rect.Width() << " × " << c.rect.Height() << ": "
                                << fitted.left << "," << fitted.top << "," << fitted.right << "," << fitted.bottom;
  }
}

TEST(VideoWindowLocator, CopiesListenToTheRecordOnTheirOwn) {
  CVideoWindowLocator copy;
  {
    CAspectRatioInfo2 record;
    CVideoWindowLocator locator;
    locator.SetAspectRatio(&record);
    copy = locator;
    CVideoWindowLocator second(locator);
    EXPECT_EQ(second.GetAspectRatio(), &record);
    EXPECT_EQ(copy.GetAspectRatio(), &record);
    EXPECT_EQ(record.GetListenerCount(), 3);
  }
  EXPECT_EQ(copy.GetAspectRatio(), nullptr) << "the record's end reached the copy";
}

}  // namespace

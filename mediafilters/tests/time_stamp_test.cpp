// The Time Stamp: the strip drawn into frames where the text goes (the
// bottom 12 rows, centred, at most 140 pixels wide) and nowhere else.
#include <gtest/gtest.h>

#include "corekit/media/FilterInterfaces.h"
#include "mediafilters/DateTimeStamp.h"
#include "mediafilters/Filters.h"
#include "mediafilters/testing/FilterUnderTest.h"
#include "mediafilters/tests/VideoGraph.h"
#include "platform/dshow/testing/FilterHarness.h"

using namespace mediafilters;
using namespace mediafilters::tests;
using dshow::testing::FilterHarness;

namespace {

// Pushes uniformly grey RGB24 frames through the filter and finds the stamped area by looking for
// pixels that are no longer grey. Stamp runs one frame through a fresh filter and harness and
// returns the bounds of the changes, which the tests compare with the expected strip. The last
// test leaves the filter out and draws with the bitmap class directly, once for each colour
// format.
constexpr BYTE kGrey = 0x55;

// Which pixels of a stamped RGB24 frame changed, by picture row (0 the top).
struct Changes {
  // The bounds start inverted, so the first changed pixel sets all four. A frame that passes
  // unchanged keeps maxX at -1, which the tests use as the sign of no stamp.
  int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1, white = 0;
};

Changes Stamp(int width, int height, bool topDown, bool enabled = true) {
  auto filter = MakeFilter(CreateTimeStamp);
  FilterHarness h(filter.get());
  CMediaType type = VideoType(kColorRgb24, static_cast<WORD>(width), static_cast<WORD>(height), topDown);
  EXPECT_TRUE(ConnectVideo(h, type));
  if (!enabled) Ask<ITimeStamp>(filter.get(), IID_ITimeStamp)->SetEnabled(0);
  h.Run();
  // Rows of a DIB are padded to a multiple of 4 bytes: a width of 100 gives (300 + 3) & ~3 = 300.
  const int line = (width * 3 + 3) & ~3;
  std::vector<BYTE> frame(static_cast<size_t>(line) * height, kGrey);
  EXPECT_EQ(h.Source().Push(frame, 0, 1), S_OK);
  Changes c;
  auto got = h.Sink().Received();
  EXPECT_EQ(got.size(), 1u);
  if (got.empty()) return c;
  for (int row = 0; row < height; ++row)
    for (int x = 0; x < width; ++x) {
      const BYTE* p = got[0].bytes.data() + static_cast<size_t>(row) * line + x * 3;
      if (p[0] == kGrey && p[1] == kGrey && p[2] == kGrey) continue;
      // A bottom-up frame stores its lowest picture row first, so with a height of 576 buffer row
      // 0 is picture row 575.
      const int y = topDown ? row : height - 1 - row;
      c.minX = std::min(c.minX, x);
      c.maxX = std::max(c.maxX, x);
      c.minY = std::min(c.minY, y);
      c.maxY = std::max(c.maxY, y);
      c.white += p[0] > 200 && p[1] > 200 && p[2] > 200;
    }
  return c;
}

TEST(TimeStamp, TheStripGoesIntoTheBottomRowsCentred) {
  struct Case {
    int width, height;
    bool topDown;
    int x, stripWidth;
  } cases[] = {{720, 576, false, 290, 140}, {720, 576, true, 290, 140}, {100, 80, false, 0, 100}};
  // A wide frame centres the strip at (720 - 140) / 2 = 290. A frame of 100 pixels is narrower
  // than 140, so the strip starts at 0 and fills the width.
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.width) + (k.topDown ? " top-down" : " bottom-up"));
    const Changes c = Stamp(k.width, k.height, k.topDown);
    EXPECT_EQ(c.minX, k.x);
    EXPECT_EQ(c.maxX, k.x + k.stripWidth - 1);
    EXPECT_EQ(c.minY, k.height - 12);
    EXPECT_EQ(c.maxY, k.height - 1);
    EXPECT_GT(c.white, 20);  // the text, white on the black strip
  }
}

TEST(TimeStamp, LowFramesAndADisabledStampPassUnchanged) {
  // The limit lies between these heights: 40 rows pass unchanged and 41 rows get the strip.
  EXPECT_EQ(Stamp(320, 40, false).maxX, -1);
  EXPECT_EQ(Stamp(320, 240, false, false).maxX, -1);
  EXPECT_GE(Stamp(320, 41, false).maxX, 0);

  auto filter = MakeFilter(CreateTimeStamp);
  auto stamp = Ask<ITimeStamp>(filter.get(), IID_ITimeStamp);
  bool enabled = false;
  EXPECT_EQ(stamp->GetEnabled(&enabled), S_OK);
  EXPECT_TRUE(enabled);
  EXPECT_EQ(stamp->GetEnabled(nullptr), E_FAIL);
  FilterHarness h(filter.get());
  CMediaType mpeg = VideoType(kColorRgb24, 320, 240);
  const GUID unknown = com::MakeGuid("00000000-1111-2222-3333-444444444444");
  mpeg.SetSubtype(&unknown);
  EXPECT_NE(h.ConnectInput(&mpeg), S_OK);
}

TEST(TimeStamp, TheBitmapDrawsInEveryFormatItCanMake) {
  for (EColorFormat c : {kColorRgb32, kColorArgb32, kColorRgb24, kColorRgb565, kColorRgb555}) {
    SCOPED_TRACE(c);
    CDateTimeBitmap bitmap;
    bitmap.SetSize(140, 12);
    ASSERT_TRUE(bitmap.CreateDib(c));
    ASSERT_TRUE(bitmap.Render("12:34:56 27/12/2026"));
    EXPECT_EQ(bitmap.GetColor(), c);
    const int bytes = c == kColorRgb24 ? 3 : (c == kColorRgb32 || c == kColorArgb32) ? 4 : 2;
    const int line = (140 * bytes + 3) & ~3;
    int lit = 0;
    // This counts non-zero bytes, not pixels, so one white pixel adds several, depending on the
    // format.
    for (int i = 0; i < line * 12; ++i) lit += bitmap.GetBits()[i] != 0;
    EXPECT_GT(lit, 40);
  }
  CDateTimeBitmap bitmap;
  EXPECT_FALSE(bitmap.CreateDib(kColorUyvy));
  // A refused format must leave the object without a bitmap.
  EXPECT_FALSE(bitmap.IsCreated());
  const std::string text = CDateTimeBitmap::CurrentText();
  // The text follows the clock, so only the fixed separators of the time part can be checked.
  EXPECT_EQ(text[2], ':');
  EXPECT_EQ(text[5], ':');
  EXPECT_EQ(text[8], ' ');
}

}  // namespace

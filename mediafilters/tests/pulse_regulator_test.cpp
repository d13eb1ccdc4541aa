// The Pulse Regulator: frames repeated and dropped to a constant rate, frames
// retimed to the next one's start, the types it offers and its settings.
#include <gtest/gtest.h>

#include "corekit/media/FilterInterfaces.h"
#include "mediafilters/Filters.h"
#include "mediafilters/testing/FilterUnderTest.h"
#include "mediafilters/tests/VideoGraph.h"
#include "platform/dshow/testing/FilterHarness.h"

using namespace mediafilters;
using namespace mediafilters::tests;
using dshow::testing::FilterHarness;

namespace {

// Each line takes 8 * 3 = 24 bytes, a multiple of four, so an RGB24 line needs no padding here. A
// width such as 7 would need it, and the kW * kH * 3 sizes below would no longer hold.
constexpr WORD kW = 8, kH = 2;  // RGB24 frames of 48 bytes

// The frame time is in units of 100 ns: 400000 stands for 25 frames a second, and 0 gives a type
// that names no rate.
CMediaType Rgb24(REFERENCE_TIME frameTime) {
  CMediaType type = VideoType(kColorRgb24, kW, kH);
  reinterpret_cast<VIDEOINFOHEADER*>(type.Format())->AvgTimePerFrame = frameTime;
  return type;
}

struct Frame {
  BYTE fill;
  REFERENCE_TIME start, stop;
};

// Each frame is filled with one byte value, so a repeated or dropped frame can be told from its
// neighbours by its fill alone.
void Push(FilterHarness& h, const std::vector<Frame>& frames) {
  for (const Frame& f : frames)
    EXPECT_EQ(h.Source().Push(std::vector<BYTE>(kW * kH * 3, f.fill), f.start, f.stop), S_OK);
}

// Compares stamps and the first and last byte of each frame. A failed ASSERT leaves only this
// helper, so the calling test goes on to its next statement.
void Expect(FilterHarness& h, const std::vector<Frame>& want) {
  auto got = h.Sink().Received();
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].start, want[i].start);
    EXPECT_EQ(got[i].stop, want[i].stop);
    ASSERT_EQ(got[i].bytes.size(), static_cast<size_t>(kW * kH * 3));
    EXPECT_EQ(got[i].bytes[0], want[i].fill);
    EXPECT_EQ(got[i].bytes.back(), want[i].fill);
  }
}

com::Ptr<IPulseRegulator> Settings(IBaseFilter* filter) { return Ask<IPulseRegulator>(filter, IID_IPulseRegulator); }

TEST(PulseRegulator, RegulatingRepeatsAndDropsFramesToTheRate) {
  auto filter = MakeFilter(CreatePulseRegulator);
  // The rate is set before the pins connect, because the output type is offered with it.
  Settings(filter.get())->SetFrameRate(25.0);
  FilterHarness h(filter.get());
  ASSERT_TRUE(Connect(h, Rgb24(0)));
  ASSERT_EQ(h.Run(), S_OK);
  // Up to count 3; a frame ending at 0.2 s gives frames 3 and 4 (4 a copy of
  // 3); one ending at 0.21 s rounds to count 5 and is dropped.
  Push(h, {{1, 0, 1200000}, {2, 1200000, 2000000}, {3, 2000000, 2100000}});
  Expect(h, {{1, 0, 400000}, {1, 400000, 800000}, {1, 800000, 1200000}, {2, 1200000, 1600000}, {2, 1600000, 2000000}});
  // The first frame announces the rate's frame time.
  auto got = h.Sink().Received();
  EXPECT_TRUE(got[0].typeChanged);
  EXPECT_FALSE(got[1].typeChanged);
  const CMediaType& type = h.Sink().CurrentMediaType();
  // The output connected with the type it offers: the rate's frame time.
  EXPECT_EQ(reinterpret_cast<const VIDEOINFOHEADER*>(type.Format())->AvgTimePerFrame, 400000);

  // A stop starts the count again: the next frame begins at 0.
  ASSERT_EQ(h.Stop(), S_OK);
  // Without this the frames of the first run would still stand in front of those checked below.
  h.Sink().Clear();
  ASSERT_EQ(h.Run(), S_OK);
  Push(h, {{4, 5000000, 5400000}});
  auto again = h.Sink().Received();
  ASSERT_FALSE(again.empty());
  // Only the first start is checked: the frame came in at 0.5 s, yet goes out at 0 because the
  // count does not survive a stop.
  EXPECT_EQ(again[0].start, 0);
  EXPECT_TRUE(again[0].typeChanged);
  h.Teardown();
}

// The frame lasts 800000, two frame times of 400000, so it goes out twice. With only two lines
// each field is a single line, and the repeat can be checked byte for byte.
TEST(PulseRegulator, RepeatsOfTwoFieldInterlacedFramesLoseOneField) {
  CMediaType type(&MEDIATYPE_Video);
  type.SetFormatType(&FORMAT_VideoInfo2);
  UDirectShowUtils::MakeVideoInfo2(&type, kColorRgb24, false, kW, kH);
  auto* info = reinterpret_cast<VIDEOINFOHEADER2*>(type.Format());
  info->AvgTimePerFrame = 400000;
  info->dwInterlaceFlags = 1;  // interlaced, both fields in each sample
  auto filter = MakeFilter(CreatePulseRegulator);
  FilterHarness h(filter.get());
  ASSERT_TRUE(Connect(h, type));
  ASSERT_EQ(h.Run(), S_OK);
  std::vector<BYTE> frame(kW * kH * 3, 1);
  // The first kW * 3 = 24 bytes keep the value 1, which marks the first field; the rest become 2.
  std::fill(frame.begin() + kW * 3, frame.end(), 2);  // the second line
  ASSERT_EQ(h.Source().Push(frame, 0, 800000), S_OK);
  auto got = h.Sink().Received();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].bytes, frame);                              // the received frame goes on unchanged
  EXPECT_EQ(got[1].bytes, std::vector<BYTE>(kW * kH * 3, 1));  // the first line over the second
  h.Teardown();
}

TEST(PulseRegulator, WithoutARateRegulatesAtThirtyFrames) {
  auto filter = MakeFilter(CreatePulseRegulator);
  FilterHarness h(filter.get());
  ASSERT_TRUE(Connect(h, Rgb24(0)));
  ASSERT_EQ(h.Run(), S_OK);
  Push(h, {{7, 0, 1000000}});
  // The bounds are worked out from the frame count and not by adding a rounded frame time: 2 / 30
  // s rounds to 666667, while 333333 twice would give 666666 and drift further with each frame.
  Expect(h, {{7, 0, 333333}, {7, 333333, 666667}, {7, 666667, 1000000}});
  double fps = 0;
  Settings(filter.get())->GetFrameRate(&fps);
  EXPECT_EQ(fps, 30.0);
  h.Teardown();
}

TEST(PulseRegulator, RetimingStretchesEachFrameToTheNextStart) {
  {
    auto filter = MakeFilter(CreatePulseRegulator);
    Settings(filter.get())->SetRegulate(false);
    FilterHarness h(filter.get());
    ASSERT_TRUE(Connect(h, Rgb24(400000)));
    ASSERT_EQ(h.Run(), S_OK);
    // The incoming stop times play no part in the result: the first frame's stop of 10 becomes
    // 400000, the start of the second.
    Push(h, {{1, 0, 10}, {2, 400000, 410000}, {3, 1000000, 1000001}});
    // A frame's stop is unknown until its successor arrives, so the third is still held back when
    // this is checked.
    EXPECT_EQ(h.Sink().Received().size(), 2u);  // one step late
    // The end of the stream releases the held frame. Its length is 1000000 - 400000 = 600000,
    // which gives the stop at 1600000.
    EXPECT_EQ(h.Source().DeliverEndOfStream(), S_OK);
    // The last lasts as long as the distance between the last two starts.
    Expect(h, {{1, 0, 400000}, {2, 400000, 1000000}, {3, 1000000, 1600000}});
    EXPECT_EQ(h.Sink().endOfStreams.load(), 1);
    h.Teardown();
  }
  auto filter = MakeFilter(CreatePulseRegulator);
  Settings(filter.get())->SetRegulate(false);
  FilterHarness h(filter.get());
  ASSERT_TRUE(Connect(h, Rgb24(400000)));
  ASSERT_EQ(h.Run(), S_OK);
  Push(h, {{5, 700000, 900000}});
  EXPECT_TRUE(h.Sink().Received().empty());
  EXPECT_EQ(h.Source().DeliverEndOfStream(), S_OK);
  // A single frame has no earlier start to measure from, so it goes out with a length of zero.
  Expect(h, {{5, 700000, 700000}});
  h.Teardown();
}

TEST(PulseRegulator, PassThroughLeavesTheStamps) {
  auto filter = MakeFilter(CreatePulseRegulator);
  Settings(filter.get())->SetPassThrough(true);
  FilterHarness h(filter.get());
  ASSERT_TRUE(Connect(h, Rgb24(400000)));
  ASSERT_EQ(h.Run(), S_OK);
  // The gap between the frames and their very short lengths would be changed by either of the
  // other modes.
  Push(h, {{1, 10, 20}, {2, 5000000, 5000001}});
  Expect(h, {{1, 10, 20}, {2, 5000000, 5000001}});
  h.Teardown();
}

TEST(PulseRegulator, OffersTheUpstreamTypesAtItsRateAndTakesTheRateFromTheInput) {
  {
    auto filter = MakeFilter(CreatePulseRegulator);
    Settings(filter.get())->SetFrameRate(50.0);
    FilterHarness h(filter.get());
    CMediaType in = Rgb24(400000);
    h.Source().types = {in};
    ASSERT_EQ(h.ConnectInput(&in), S_OK);
    AM_MEDIA_TYPE* offered = UDirectShowUtils::GetMediaType(FirstPin(filter.get(), PINDIR_OUTPUT).get(), 0);
    ASSERT_NE(offered, nullptr);
    // 50 frames a second make 10000000 / 50 = 200000, which replaces the 400000 of the input type.
    EXPECT_EQ(reinterpret_cast<VIDEOINFOHEADER*>(offered->pbFormat)->AvgTimePerFrame, 200000);
    DeleteMediaType(offered);
    // The downstream side connects with the offered type.
    ASSERT_EQ(h.ConnectOutput(), S_OK);
    EXPECT_EQ(reinterpret_cast<const VIDEOINFOHEADER*>(h.Sink().CurrentMediaType().Format())->AvgTimePerFrame, 200000);
    h.Teardown();
  }
  auto filter = MakeFilter(CreatePulseRegulator);
  FilterHarness h(filter.get());
  ASSERT_TRUE(Connect(h, Rgb24(400000)));
  double fps = 0;
  Settings(filter.get())->GetFrameRate(&fps);
  // With no rate set, the input's frame time decides: 10000000 / 400000 = 25.
  EXPECT_EQ(fps, 25.0);
  h.Teardown();
}

TEST(PulseRegulator, InterfaceUnderItsThreeIdentifiersAndItsPage) {
  auto filter = MakeFilter(CreatePulseRegulator);
  auto first = Settings(filter.get());
  for (const IID& iid : {IID_IPulseRegulator2, IID_IPulseRegulator3}) {
    auto other = Ask<IPulseRegulator>(filter.get(), iid);
    // The pointers themselves are compared, so all three identifiers have to lead to one and the
    // same interface.
    EXPECT_EQ(other.get(), first.get());
  }
  auto pages = Ask<ISpecifyPropertyPages>(filter.get(), IID_ISpecifyPropertyPages);
  CAUUID list{};
  ASSERT_EQ(pages->GetPages(&list), S_OK);
  ASSERT_EQ(list.cElems, 1u);
  EXPECT_EQ(list.pElems[0], com::MakeGuid("766B3354-94EE-4F50-A5D0-20BCC0045219"));
  // The array was allocated for the caller by GetPages, so the test has to free it.
  CoTaskMemFree(list.pElems);
}

}  // namespace

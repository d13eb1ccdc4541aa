// The timing filters: the stamps they give each sample and their settings.
#include <gtest/gtest.h>

#include "corekit/media/FilterInterfaces.h"
#include "mediafilters/Filters.h"
#include "mediafilters/testing/FilterUnderTest.h"
#include "platform/dshow/testing/FilterHarness.h"

using namespace mediafilters;
using namespace mediafilters::tests;
using dshow::testing::FilterHarness;

namespace {

// Sends samples with chosen start and stop times through one timing filter at a time and compares
// the times that reach the sink. PushAll starts the harness, pushes the samples and collects the
// results, and ExpectStamps compares them pair by pair. Tests that need a sample back, or a call
// between two pushes, drive the harness directly. Filter settings are made before the harness
// runs, except for Rebase, whose effect depends on when it comes. This video type has no format
// block and serves every test but the audio one.
const CMediaType kVideo = dshow::testing::MakeType(MEDIATYPE_Video, MEDIASUBTYPE_RGB24, FORMAT_None);

// Both times are in units of 100 ns, as REFERENCE_TIME always is.
struct Stamp {
  REFERENCE_TIME start, stop;
};

// Pushes samples of `bytes` each with the given stamps, returns what arrived.
std::vector<Stamp> PushAll(FilterHarness& h, const std::vector<Stamp>& in, size_t bytes = 16) {
  EXPECT_EQ(h.Run(), S_OK);
  for (const Stamp& s : in) EXPECT_EQ(h.Source().Push(std::vector<BYTE>(bytes, 1), s.start, s.stop), S_OK);
  std::vector<Stamp> out;
  for (const auto& r : h.Sink().Received()) out.push_back({r.start, r.stop});
  return out;
}

void ExpectStamps(const std::vector<Stamp>& got, const std::vector<Stamp>& want) {
  // A fatal failure leaves this function at once, which keeps the loop from indexing past the end
  // of the shorter list.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].start, want[i].start) << "sample " << i;
    EXPECT_EQ(got[i].stop, want[i].stop) << "sample " << i;
  }
}

TEST(TimeChange, ModesClearScaleOrLeave) {
  struct Case {
    LONG mode;
    double factor;
    Stamp want;
  };
  // Mode 0 leaves the stamps, 1 sets both to zero and 2 multiplies them by the factor: 4000 * 0.5
  // = 2000. The unknown mode 7 is stored and read back but changes no stamps, even with a factor
  // of 0.5.
  const Case cases[] = {{0, 1.0, {4000, 8000}}, {1, 1.0, {0, 0}}, {2, 0.5, {2000, 4000}}, {7, 0.5, {4000, 8000}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    auto filter = MakeFilter(CreateTimeChanger);
    auto settings = Ask<ITimeChange>(filter.get(), IID_ITimeChange);
    settings->SetMode(c.mode);
    settings->SetFactor(c.factor);
    LONG mode = -1;
    double factor = 0;
    EXPECT_EQ(settings->GetMode(&mode), S_OK);
    EXPECT_EQ(settings->GetFactor(&factor), S_OK);
    EXPECT_EQ(mode, c.mode);
    EXPECT_EQ(settings->GetMode(nullptr), E_FAIL);
    EXPECT_EQ(settings->GetFactor(nullptr), E_FAIL);
    FilterHarness h(filter.get());
    ASSERT_TRUE(Connect(h, kVideo));
    ExpectStamps(PushAll(h, {{4000, 8000}}), {c.want});
  }
}

TEST(TimeShifter, StartsAtZeroOrByAFixedShift) {
  {
    auto filter = MakeFilter(CreateTimeShifter);
    FilterHarness h(filter.get());
    ASSERT_TRUE(Connect(h, kVideo));
    // Without a set shift the first start is taken off every stamp: 5040 - 5000 = 40 ms for the
    // second sample.
    ExpectStamps(PushAll(h, {{5000 * kMs, 5040 * kMs}, {5040 * kMs, 5080 * kMs}}),
                 {{0, 40 * kMs}, {40 * kMs, 80 * kMs}});
  }
  auto filter = MakeFilter(CreateTimeShifter);
  // The shift is subtracted: 20000000 units are 2 s, so a start of 5000 ms becomes 3000 ms.
  Ask<ITimeShifter>(filter.get(), IID_ITimeShifter)->SetShift(20000000.0);
  FilterHarness h(filter.get());
  ASSERT_TRUE(Connect(h, kVideo));
  ExpectStamps(PushAll(h, {{5000 * kMs, 5040 * kMs}}), {{3000 * kMs, 3040 * kMs}});
}

TEST(TimeDropper, ClosesGapsAndGivesTheSampleItsStampsBack) {
  auto filter = MakeFilter(CreateTimeDropper);
  FilterHarness h(filter.get());
  ASSERT_TRUE(Connect(h, kVideo));
  ASSERT_EQ(h.Run(), S_OK);
  IMediaSample* kept = nullptr;
  ASSERT_EQ(h.Source().Push(std::vector<BYTE>(8, 1), 0, 40 * kMs), S_OK);
  ASSERT_EQ(h.Source().Push(std::vector<BYTE>(8, 1), 1000 * kMs, 1040 * kMs, &kept), S_OK);
  REFERENCE_TIME start = 0, stop = 0;
  // The sink recorded 40 to 80 ms for this sample, yet after Push returns it must carry its own
  // times again. The extra reference keeps it readable until the Release.
  kept->GetTime(&start, &stop);
  kept->Release();
  EXPECT_EQ(start, 1000 * kMs);
  EXPECT_EQ(stop, 1040 * kMs);
  std::vector<Stamp> out;
  for (const auto& r : h.Sink().Received()) out.push_back({r.start, r.stop});
  ExpectStamps(out, {{0, 40 * kMs}, {40 * kMs, 80 * kMs}});
}

TEST(TimeDropper, WithoutContinuousTheOffsetMovesOnlyAtRebase) {
  auto filter = MakeFilter(CreateTimeDropper);
  auto settings = Ask<ITimeDropper>(filter.get(), IID_ITimeDropper);
  settings->SetContinuous(false);
  FilterHarness h(filter.get());
  ASSERT_TRUE(Connect(h, kVideo));
  ASSERT_EQ(h.Run(), S_OK);
  h.Source().Push({1}, 100 * kMs, 140 * kMs);
  h.Source().Push({1}, 300 * kMs, 340 * kMs);
  settings->Rebase();
  h.Source().Push({1}, 1000 * kMs, 1040 * kMs);
  h.Source().Push({1}, 1100 * kMs, 1140 * kMs);
  std::vector<Stamp> out;
  for (const auto& r : h.Sink().Received()) out.push_back({r.start, r.stop});
  // The offset is 0 until Rebase. The next sample then joins the last stop, 340 ms, which makes
  // the offset 1000 - 340 = 660 ms. The last one uses the same offset, 1100 - 660 = 440 ms, so its
  // 60 ms gap stays.
  ExpectStamps(out, {{100 * kMs, 140 * kMs}, {300 * kMs, 340 * kMs}, {340 * kMs, 380 * kMs}, {440 * kMs, 480 * kMs}});
}

TEST(TimeCleaner, AudioJoinsWithinFiftyMillisecondsAndTakesItsLengthFromTheBytes) {
  // The byte rate is 44100 * 4 = 176400, and the sample lengths are worked out from it: 1764 /
  // 176400 s = 10 ms.
  WAVEFORMATEX f{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
  CMediaType type = dshow::testing::MakeType(MEDIATYPE_Audio, MEDIASUBTYPE_PCM, FORMAT_WaveFormatEx, &f, sizeof f);
  auto filter = MakeFilter(CreateTimeCleaner);
  FilterHarness h(filter.get());
  ASSERT_TRUE(Connect(h, type));
  // 1764 bytes are 10 ms.
  auto out = PushAll(h, {{0, 999}, {30 * kMs, 0}, {100 * kMs, 0}}, 1764);
  // The second start is 20 ms after the previous stop and is pulled back to 10 ms. The third is 80
  // ms after the stop at 20 ms, beyond the limit, and keeps its start. The pushed stops have no
  // effect.
  ExpectStamps(out, {{0, 10 * kMs}, {10 * kMs, 20 * kMs}, {100 * kMs, 110 * kMs}});
}

TEST(TimeCleaner, VideoMovesEarlyFramesToThePreviousStop) {
  auto filter = MakeFilter(CreateTimeCleaner);
  FilterHarness h(filter.get());
  ASSERT_TRUE(Connect(h, kVideo));
  auto out = PushAll(h, {{0, 40 * kMs}, {30 * kMs, 70 * kMs}, {60 * kMs, 65 * kMs}});
  // The second keeps its stop; the third starts after its own stop and keeps its length.
  ExpectStamps(out, {{0, 40 * kMs}, {40 * kMs, 70 * kMs}, {70 * kMs, 75 * kMs}});
}

TEST(TimeSpy, PassesSamplesUntouched) {
  auto filter = MakeFilter(CreateTimeSpy);
  FilterHarness h(filter.get());
  ASSERT_TRUE(Connect(h, kVideo));
  // Stamps this small, far below a millisecond, would also reveal any rounding.
  ExpectStamps(PushAll(h, {{10, 20}}), {{10, 20}});
}

}  // namespace

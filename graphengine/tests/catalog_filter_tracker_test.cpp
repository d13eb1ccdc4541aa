// The filter test tracker: one answer per filter CLSID for the run, first
// record first, and records that announce their fields' codes.
#include <gtest/gtest.h>

#include "catalog_test_support.h"
#include "graphengine/catalog/FilterTracker.h"
#include "platform/dshow/guids.h"

namespace {

// Checks CFilterTracker as a plain list of filter ids with an installed flag: Add appends, and
// Find and IsTested search from the front. The tests use local trackers, apart from the last,
// which looks at the process-wide one and needs it untouched by the tests before it.
constexpr GUID kMuxer = dshow::MakeGuid("11111111-2222-3333-4444-555555555555");
constexpr GUID kWriter = dshow::MakeGuid("66666666-7777-8888-9999-AAAAAAAAAAAA");

TEST(FilterTracker, AnswersOnlyForTestedFilters) {
  CFilterTracker tracker;
  bool installed = true;
  // The return value says whether a record exists; the flag is written only then, so callers must
  // check the result first.
  EXPECT_FALSE(tracker.IsTested(kMuxer, installed));
  EXPECT_TRUE(installed);  // untouched
  tracker.Add(kMuxer, false);
  EXPECT_TRUE(tracker.IsTested(kMuxer, installed));
  EXPECT_FALSE(installed);
  EXPECT_FALSE(tracker.IsTested(kWriter, installed));
  tracker.Add(GUID_NULL, true);
  EXPECT_TRUE(tracker.IsTested(GUID_NULL, installed));
  EXPECT_TRUE(installed);
}

TEST(FilterTracker, KeepsDuplicateRecordsAndFindsTheFirst) {
  CFilterTracker tracker;
  tracker.Add(kWriter, true);
  tracker.Add(kWriter, false);
  EXPECT_EQ(tracker.GetCount(), 2);
  ASSERT_NE(tracker.Find(kWriter), nullptr);
  EXPECT_TRUE(tracker.Find(kWriter)->GetInstalled());
  bool installed = false;
  EXPECT_TRUE(tracker.IsTested(kWriter, installed));
  EXPECT_TRUE(installed);

  CFilterTracker copy(tracker);
  tracker.Add(kMuxer, true);
  EXPECT_EQ(copy.GetCount(), 2);
  EXPECT_EQ(copy.Find(kMuxer), nullptr);
  // Different addresses show that the copy holds records of its own.
  EXPECT_NE(copy.Find(kWriter), tracker.Find(kWriter));
}

TEST(FilterTracker, RecordsAnnounceTheirFields) {
  CFilterCheck check;
  catalog_test::Log log(check);
  // Setting the value a field already has returns false and logs nothing, hence two codes for four
  // calls.
  EXPECT_FALSE(check.SetId(GUID_NULL));
  EXPECT_TRUE(check.SetId(kMuxer));
  EXPECT_FALSE(check.SetId(kMuxer));
  EXPECT_TRUE(check.SetInstalled(true));
  EXPECT_EQ(log.codes, (std::vector<LONG>{FourCC("ficl"), FourCC("ficm")}));
}

TEST(FilterTracker, TheProcessWideTrackerStartsEmpty) { EXPECT_EQ(CFilterTracker::sFilterTracker.GetCount(), 0); }

}  // namespace

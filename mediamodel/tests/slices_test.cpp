// Slice editing of a media file (lookups, boundary moves, links, trims,
// splits and removals, each against the slices it must leave) and the slide
// show's rules.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "corekit/persist/EnumMap.h"
#include "mediamodel/SlideShow2.h"
#include "mediamodel/tests/model_test_support.h"

namespace {

// Runs slice edits on a media file from a table, then tests lookups, notifications and the slide
// show one by one. For each EditCase the parameterised test builds a new file with Fill, runs the
// edit, compares its answer and reads the whole list back through Slices. Comparing the whole list
// catches a neighbour wrongly moved, deleted or relinked as well as a wrong result for the edited
// slice. Edits find their slices by position when they run, because the slices don't exist while
// the table is being built.
constexpr double kLength = 100;

// A slice reduced to the three values the cases compare. The comparison is exact, with no
// tolerance, so an edit must take over a boundary such as 5 or 9.95 unchanged.
struct S {
  double start;
  double end;
  bool link;
  bool operator==(const S& o) const { return std::tie(start, end, link) == std::tie(o.start, o.end, o.link); }
};

// GoogleTest finds PrintTo through the argument's namespace, so it has to stay beside S. A failure
// then reads "0-8 linked" instead of raw bytes.
void PrintTo(const S& s, std::ostream* os) { *os << s.start << "-" << s.end << (s.link ? " linked" : ""); }

// Adds the slices in the order given, without sorting, so a case must list them by time. The new
// slices are handed to the file and the tests don't delete them.
void Fill(CMediaFile2& file, const std::vector<S>& slices) {
  for (const S& s : slices) {
    auto* slice = new CSliceDuration2;
    // Each value is set once the larger one that bounds it is in place: for 10-20 the maximum 100,
    // then the end 20, then the start 10. Setting the start first would put it against an end that
    // isn't final yet.
    slice->SetMax(kLength);
    slice->SetEnd(s.end);
    slice->SetStart(s.start);
    // The link is set on the slice itself, not through the file's SetLinkNext, which closes gaps
    // and refuses the last slice. That lets a case begin with a linked slice before a gap, such as
    // 0-8 linked and then 10-20.
    slice->SetLinkNext(s.link);
    file.AddSlice(slice);
  }
}

// Copies the values out, so the result doesn't depend on slices that are deleted later.
std::vector<S> Slices(CMediaFile2& file) {
  std::vector<S> out;
  for (int i = 0; i < file.GetSliceCount(); ++i) {
    CSliceDuration2* s = file.GetSliceAt(i);
    out.push_back({s->GetStart(), s->GetEnd(), s->GetLinkNext()});
  }
  return out;
}

struct EditCase {
  // Becomes part of the GoogleTest test name, so it must be unique in the table and hold only
  // letters, digits or underscores.
  const char* name;
  std::vector<S> before;
  // The edit; its answer (true for the operations that answer nothing).
  std::function<bool(CMediaFile2&)> edit;
  // For a refused edit this is false and after equals before. Operations wrapped in Do have true
  // here even when they refuse, so only the slices show the refusal.
  bool answer;
  std::vector<S> after;
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

// The index counts positions before the edit, as the arguments are evaluated before the file
// changes anything.
CSliceDuration2* At(CMediaFile2& f, int index) { return f.GetSliceAt(index); }

// Gives an operation without a result the signature that EditCase needs. It captures f by value
// because the returned function is called long after Do has ended.
template <typename F>
std::function<bool(CMediaFile2&)> Do(F f) {
  return [f](CMediaFile2& file) {
    f(file);
    return true;
  };
}

// Boundary rules: a start must lie strictly before its end, so 20 is refused for 10-20. A boundary
// moved over neighbours deletes those it covers and cuts the one it lands in: moving the start of
// 16-20 to 5 deletes 12-14 and cuts 0-10 to 0-5. In a gap a neighbour stays put unless it is
// linked, and then it follows: linked 0-8 becomes 0-9. SetLinkNext closes a gap by moving this
// slice's end (5 to 8), SetLinkPrevious by moving this slice's start (8 to 5), even when it
// unlinks.
std::vector<EditCase> EditCases() {
  // A split links the first part to the second, which keeps the old link. Pieces of 0.05 are
  // refused, so 5.05 and 9.95 don't split 5-10. A new slice in a gap runs to the next slice, or
  // else to the length passed in: 30 with length 31 gives 30-31. Removing a slice unlinks the one
  // before it but doesn't move its end. Trimming outside a slice stretches the nearest one that is
  // kept: TrimLeft(2) turns 5-10 into 2-10 and TrimRight(7) turns 0-5 into 0-7, while TrimLeft
  // past everything does nothing.
  return {
      {"StartPastTheEndIsRefused",
       {{0, 8, false}, {10, 20, true}},
       [](CMediaFile2& f) { return f.SetStart(At(f, 1), 25); },
       false,
       {{0, 8, false}, {10, 20, true}}},
      {"StartAtTheEndIsRefused",
       {{10, 20, false}},
       [](CMediaFile2& f) { return f.SetStart(At(f, 0), 20); },
       false,
       {{10, 20, false}}},
      {"NullSliceIsRefused",
       {{10, 20, false}},
       [](CMediaFile2& f) { return f.SetStart(nullptr, 5); },
       false,
       {{10, 20, false}}},
      {"StartInsideThePreviousSliceCutsIt",
       {{0, 8, false}, {10, 20, false}},
       [](CMediaFile2& f) { return f.SetStart(At(f, 1), 5); },
       true,
       {{0, 5, false}, {5, 20, false}}},
      {"StartInAGapLeavesAnUnlinkedPrevious",
       {{0, 8, false}, {10, 20, false}},
       [](CMediaFile2& f) { return f.SetStart(At(f, 1), 9); },
       true,
       {{0, 8, false}, {9, 20, false}}},
      {"StartInAGapDrawsALinkedPrevious",
       {{0, 8, true}, {10, 20, false}},
       [](CMediaFile2& f) { return f.SetStart(At(f, 1), 9); },
       true,
       {{0, 9, true}, {9, 20, false}}},
      {"StartTwoSlicesBackDeletesTheOneBetween",
       {{0, 10, false}, {12, 14, false}, {16, 20, false}},
       [](CMediaFile2& f) { return f.SetStart(At(f, 2), 5); },
       true,
       {{0, 5, false}, {5, 20, false}}},
      {"StartBeforeEverySliceDeletesThem",
       {{2, 4, false}, {6, 8, false}, {10, 20, false}},
       [](CMediaFile2& f) { return f.SetStart(At(f, 2), 1); },
       true,
       {{1, 20, false}}},
      {"EndIntoTheNextSlicePushesItsStart",
       {{0, 10, false}, {12, 20, false}},
       [](CMediaFile2& f) { return f.SetEnd(At(f, 0), 15); },
       true,
       {{0, 15, false}, {15, 20, false}}},
      {"EndBeforeTheStartIsRefused",
       {{5, 10, false}},
       [](CMediaFile2& f) { return f.SetEnd(At(f, 0), 5); },
       false,
       {{5, 10, false}}},
      {"LinkedEndInAGapDrawsTheNext",
       {{0, 10, true}, {12, 20, false}},
       [](CMediaFile2& f) { return f.SetEnd(At(f, 0), 11); },
       true,
       {{0, 11, true}, {11, 20, false}}},
      {"EndPastEverySliceDeletesThem",
       {{0, 10, false}, {12, 14, false}, {16, 20, false}},
       [](CMediaFile2& f) { return f.SetEnd(At(f, 0), 30); },
       true,
       {{0, 30, false}}},
      {"LinkNextClosesTheGap",
       {{0, 5, false}, {8, 20, false}},
       [](CMediaFile2& f) { return f.SetLinkNext(At(f, 0), true); },
       true,
       {{0, 8, true}, {8, 20, false}}},
      {"LinkNextOfTheLastIsRefused",
       {{0, 5, false}},
       [](CMediaFile2& f) { return f.SetLinkNext(At(f, 0), true); },
       false,
       {{0, 5, false}}},
      {"LinkPreviousClosesTheGap",
       {{0, 5, false}, {8, 20, false}},
       [](CMediaFile2& f) { return f.SetLinkPrevious(At(f, 1), true); },
       true,
       {{0, 5, true}, {5, 20, false}}},
      {"UnlinkPreviousStillClosesTheGap",
       {{0, 5, true}, {8, 20, false}},
       [](CMediaFile2& f) { return f.SetLinkPrevious(At(f, 1), false); },
       true,
       {{0, 5, false}, {5, 20, false}}},
      {"LinkPreviousOfTheFirstIsRefused",
       {{0, 5, false}},
       [](CMediaFile2& f) { return f.SetLinkPrevious(At(f, 0), true); },
       false,
       {{0, 5, false}}},
      {"SplitNearTheStartIsRefused",
       {{5, 10, false}},
       Do([](CMediaFile2& f) { f.AddSliceAtTime(5.05, kLength); }),
       true,
       {{5, 10, false}}},
      {"SplitNearTheEndIsRefused",
       {{5, 10, false}},
       Do([](CMediaFile2& f) { f.AddSliceAtTime(9.95, kLength); }),
       true,
       {{5, 10, false}}},
      {"SplitKeepsTheOldLinkOnTheSecondPart",
       {{5, 10, false}, {10, 20, false}},
       Do([](CMediaFile2& f) { f.AddSliceAtTime(7, kLength); }),
       true,
       {{5, 7, true}, {7, 10, false}, {10, 20, false}}},
      {"SplitOfALinkedSlice",
       {{5, 10, true}, {10, 20, false}},
       Do([](CMediaFile2& f) { f.AddSliceAtTime(8, kLength); }),
       true,
       {{5, 8, true}, {8, 10, true}, {10, 20, false}}},
      {"AddInAGapFillsUpToTheNext",
       {{0, 5, false}, {10, 20, false}},
       Do([](CMediaFile2& f) { f.AddSliceAtTime(6, kLength); }),
       true,
       {{0, 5, false}, {6, 10, false}, {10, 20, false}}},
      {"AddTooCloseToTheNextIsRefused",
       {{0, 5, false}, {10, 20, false}},
       Do([](CMediaFile2& f) { f.AddSliceAtTime(9.95, kLength); }),
       true,
       {{0, 5, false}, {10, 20, false}}},
      {"AddAfterTheLastRunsToTheLength",
       {{0, 20, false}},
       Do([](CMediaFile2& f) { f.AddSliceAtTime(30, 31); }),
       true,
       {{0, 20, false}, {30, 31, false}}},
      {"AddTooCloseToTheLengthIsRefused",
       {{0, 20, false}},
       Do([](CMediaFile2& f) { f.AddSliceAtTime(30.95, 31); }),
       true,
       {{0, 20, false}}},
      {"AddIntoAnEmptyFile", {}, Do([](CMediaFile2& f) { f.AddSliceAtTime(0, 60); }), true, {{0, 60, false}}},
      {"RemoveTheMiddleOfThreeLinkedUnlinksTheFirst",
       {{0, 5, true}, {5, 10, true}, {10, 15, false}},
       Do([](CMediaFile2& f) { f.RemoveSliceAtTime(7); }),
       true,
       {{0, 5, false}, {10, 15, false}}},
      {"RemoveInAGapDoesNothing",
       {{0, 5, true}, {8, 10, false}},
       Do([](CMediaFile2& f) { f.RemoveSliceAtTime(6); }),
       true,
       {{0, 5, true}, {8, 10, false}}},
      {"TrimLeftBeforeEverySliceDrawsTheFirst",
       {{5, 10, false}, {12, 20, false}},
       Do([](CMediaFile2& f) { f.TrimLeft(2); }),
       true,
       {{2, 10, false}, {12, 20, false}}},
      {"TrimLeftInsideDeletesTheSlicesBefore",
       {{0, 5, false}, {10, 20, false}},
       Do([](CMediaFile2& f) { f.TrimLeft(12); }),
       true,
       {{12, 20, false}}},
      {"TrimLeftPastEverySliceDoesNothing",
       {{0, 5, false}},
       Do([](CMediaFile2& f) { f.TrimLeft(7); }),
       true,
       {{0, 5, false}}},
      {"TrimRightInsideDeletesTheSlicesAfter",
       {{0, 5, false}, {10, 20, false}},
       Do([](CMediaFile2& f) { f.TrimRight(3); }),
       true,
       {{0, 3, false}}},
      {"TrimRightInAGapDrawsThePrevious",
       {{0, 5, false}, {10, 20, false}},
       Do([](CMediaFile2& f) { f.TrimRight(7); }),
       true,
       {{0, 7, false}}},
      {"RemoveBefore",
       {{0, 1, false}, {2, 3, false}, {4, 5, false}},
       Do([](CMediaFile2& f) { f.RemoveBefore(At(f, 2)); }),
       true,
       {{4, 5, false}}},
      {"RemoveAfter",
       {{0, 1, false}, {2, 3, false}, {4, 5, false}},
       Do([](CMediaFile2& f) { f.RemoveAfter(At(f, 0)); }),
       true,
       {{0, 1, false}}},
      {"RemoveBetween",
       {{0, 1, false}, {2, 3, false}, {4, 5, false}, {6, 7, false}},
       Do([](CMediaFile2& f) { f.RemoveBetween(At(f, 0), At(f, 3)); }),
       true,
       {{0, 1, false}, {6, 7, false}}},
      {"RemoveBeforeASliceNotInTheFile",
       {{0, 1, false}, {2, 3, false}},
       Do([](CMediaFile2& f) {
         // A slice that isn't in the file must make all three calls do nothing, even where the
         // other slice given is a real one. It lives on the stack, so it must not be deleted by
         // them either.
         CSliceDuration2 stranger;
         f.RemoveBefore(&stranger);
         f.RemoveAfter(&stranger);
         f.RemoveBetween(&stranger, At(f, 1));
       }),
       true,
       {{0, 1, false}, {2, 3, false}}},
  };
}

class SliceEdits : public ::testing::TestWithParam<EditCase> {};

TEST_P(SliceEdits, LeaveTheExpectedSlices) {
  const EditCase& c = GetParam();
  CMediaFile2 file;
  Fill(file, c.before);
  // An EXPECT rather than an ASSERT, so a wrong answer still lets the slices be compared and both
  // failures are shown.
  EXPECT_EQ(c.edit(file), c.answer);
  EXPECT_EQ(Slices(file), c.after);
}

// The case name replaces the running number, as in
// MediaFile/SliceEdits.LeaveTheExpectedSlices/RemoveBetween, so a single case can be picked with a
// filter.
INSTANTIATE_TEST_SUITE_P(MediaFile, SliceEdits, ::testing::ValuesIn(EditCases()),
                         [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

TEST(SliceLookups, ByTime) {
  CMediaFile2 linked, gap;
  // The two files differ at time 10: here one slice ends and the next begins there, while in the
  // other a gap follows. Where both touch, the slice that starts at 10 wins; where nothing starts,
  // the slice that ends at 10 still counts as containing it.
  Fill(linked, {{0, 10, true}, {10, 20, false}});
  Fill(gap, {{0, 10, false}, {12, 20, false}});
  EXPECT_EQ(linked.GetSlice(10.0), linked.GetSliceAt(1));
  EXPECT_EQ(linked.GetSlice(0.0), linked.GetSliceAt(0));
  EXPECT_EQ(gap.GetSlice(10.0), gap.GetSliceAt(0));
  EXPECT_EQ(gap.GetSlice(11.0), nullptr);
  EXPECT_EQ(gap.GetSlice(20.5), nullptr);
  // A slice counts as before a time when its end is at or before it: 20.0 finds the slice ending
  // at 20. At 9.0 the first slice is still running and nothing has ended, so the answer is null.
  EXPECT_EQ(gap.GetSliceBefore(11.0), gap.GetSliceAt(0));
  EXPECT_EQ(gap.GetSliceBefore(20.0), gap.GetSliceAt(1));
  EXPECT_EQ(gap.GetSliceBefore(9.0), nullptr);
  // The mirror rule: a slice counts as after a time when its start is at or past it, so 0.0 finds
  // the slice starting at 0 and 13.0, inside the last slice, finds none.
  EXPECT_EQ(gap.GetSliceAfter(11.0), gap.GetSliceAt(1));
  EXPECT_EQ(gap.GetSliceAfter(0.0), gap.GetSliceAt(0));
  EXPECT_EQ(gap.GetSliceAfter(13.0), nullptr);
  EXPECT_EQ(gap.GetPrevious(gap.GetSliceAt(0)), nullptr);
  EXPECT_EQ(gap.GetPrevious(gap.GetSliceAt(1)), gap.GetSliceAt(0));
  EXPECT_EQ(gap.GetNext(gap.GetSliceAt(0)), gap.GetSliceAt(1));
  EXPECT_EQ(gap.GetNext(gap.GetSliceAt(1)), nullptr);
  CSliceDuration2 stranger;
  // An unknown slice gets the same null as the first or last one, so null alone doesn't say that a
  // slice is at the edge.
  EXPECT_EQ(gap.GetNext(&stranger), nullptr);
  EXPECT_EQ(gap.GetPrevious(&stranger), nullptr);
}

TEST(SliceEdits, DeletedSlicesAreAnnouncedByTheList) {
  CMediaFile2 file;
  Fill(file, {{0, 1, false}, {2, 3, false}, {4, 5, false}});
  NotifyLog log;
  // The listener goes on the slice list, not on the media file, because the list sends the removal
  // codes.
  file.GetSlices().AddListener(&log);
  file.RemoveAfter(file.GetSliceAt(0));
  file.GetSlices().RemoveListener(&log);
  // Two slices removed by one call give two codes, one for each slice rather than one for the
  // batch.
  EXPECT_EQ(model_test::Codes(log),
            (std::vector<LONG>{CPersistList::kItemRemovedNotify, CPersistList::kItemRemovedNotify}));
}

// The caller receives a new slide and passes it on to a show; the tests delete one only after
// taking it out again.
CSlideInfo2* Slide(double seconds) {
  auto* slide = new CSlideInfo2;
  slide->SetDuration(seconds);
  return slide;
}

TEST(SlideShow, SlideDurationIsRefusedUpToAThirtiethAndGivenToEverySlide) {
  CSlideShow2 show;
  show.AddSlide(Slide(5));
  show.AddSlide(Slide(7));
  NotifyLog own, first;
  show.AddListener(&own);
  show.GetSlide(0)->AddListener(&first);
  EXPECT_FALSE(show.SetSlideDuration(0.02));
  // The minimum itself is refused too, so a duration has to be strictly longer than it.
  EXPECT_FALSE(show.SetSlideDuration(CSlideShow2::kMinimumSlideDuration));
  // The refused calls leave both the show's default of 3 and the slides' own 5 and 7 as they were.
  EXPECT_EQ(show.GetSlideDuration(), 3.0);
  EXPECT_EQ(show.GetSlide(0)->GetDuration(), 5);
  // An accepted duration overwrites what each slide had: 5 and 7 both become 2.
  EXPECT_TRUE(show.SetSlideDuration(2));
  EXPECT_EQ(show.GetSlide(0)->GetDuration(), 2);
  EXPECT_EQ(show.GetSlide(1)->GetDuration(), 2);
  // Both listeners were in place before the refused calls, so a single code in each log also shows
  // that refusals send nothing.
  EXPECT_EQ(model_test::Codes(own), std::vector<LONG>{FourCC("slsi")});
  EXPECT_EQ(model_test::Codes(first), std::vector<LONG>{FourCC("slig")});
  show.GetSlide(0)->RemoveListener(&first);
  show.RemoveListener(&own);
}

TEST(SlideShow, DurationTypeStaysSameWithoutAnAudioFile) {
  CSlideShow2 show;
  NotifyLog log;
  show.AddListener(&log);
  EXPECT_EQ(show.GetDurationType(), kSlideDurationSame);
  EXPECT_FALSE(show.SetDurationType(kSlideDurationAuto));
  EXPECT_EQ(show.GetDurationType(), kSlideDurationSame);
  // Only the path counts here; the test creates no such file.
  show.GetAudioFile().GetFilePath().SetFilePath("/music/a.mp3");
  EXPECT_TRUE(show.SetDurationType(kSlideDurationAuto));
  EXPECT_EQ(show.GetDurationType(), kSlideDurationAuto);
  show.RemoveListener(&log);
  // One code for the accepted change: neither the refusal nor the new audio path reached this
  // listener.
  EXPECT_EQ(model_test::Codes(log), std::vector<LONG>{FourCC("slsh")});
  CEnumMap texts;
  ASSERT_TRUE(show.GetEnumText("duration option", texts));
  ASSERT_EQ(texts.GetCount(), 3);
  EXPECT_STREQ(texts.Find(0)->GetText(), "Auto");
  EXPECT_STREQ(texts.Find(1)->GetText(), "Same");
  EXPECT_STREQ(texts.Find(2)->GetText(), "Specify Each");
  CEnumMap none;
  // A key without a list of texts is answered with false.
  EXPECT_FALSE(show.GetEnumText("duration", none));
}

TEST(SlideShow, AddingAtAnIndexGivesTheShowsDuration) {
  CSlideShow2 show;
  show.SetSlideDuration(4);
  CSlideInfo2* kept = Slide(9);
  // AddSlide keeps the slide's own 9 seconds, whereas AddSlideAt below replaces them with the
  // show's 4.
  show.AddSlide(kept);
  CSlideInfo2* front = Slide(9);
  show.AddSlideAt(front, 0);
  CSlideInfo2* back = Slide(9);
  // Index -1 appends to the end.
  show.AddSlideAt(back, -1);
  // A null slide is ignored, so the count stays at three.
  show.AddSlideAt(nullptr, 0);
  ASSERT_EQ(show.GetSlideCount(), 3);
  EXPECT_EQ(show.GetSlide(0), front);
  EXPECT_EQ(show.GetSlide(2), back);
  EXPECT_EQ(kept->GetDuration(), 9);
  EXPECT_EQ(front->GetDuration(), 4);
  EXPECT_EQ(show.GetSlideIndex(back), 2);
  // Removing a slide gives it back to the caller without deleting it. The pointer can still be
  // looked up, now giving -1, and has to be deleted here.
  show.RemoveSlide(back);
  EXPECT_EQ(show.GetSlideIndex(back), -1);
  EXPECT_EQ(show.GetSlide(2), nullptr);
  delete back;
}

TEST(SlideShow, ClearingASlideKeepsItsDuration) {
  CSlideInfo2 slide;
  // The image and ratio give Clear something to reset, so the duration is kept by a clear that had
  // work to do.
  slide.GetImageFile().SetFilePath("/pictures/a.jpg");
  slide.GetAspectRatio().SetOriginal(1.5);
  slide.SetDuration(8);
  slide.Clear();
  EXPECT_EQ(slide.GetDuration(), 8);
}

}  // namespace

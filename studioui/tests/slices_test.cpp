// The times of a file's slices without controls: timecode entry, the
// boundaries the skip buttons go to, moving a boundary, and which buttons
// the playhead enables; the stream list items and the crop summary.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "corekit/persist/TimeText.h"
#include "studioui/controllers/SliceControllers.h"
#include "studioui/controllers/StreamSelectControllers.h"
#include "studioui/panels/ResourcePanel.h"

namespace {

using Edit = CSliceEditController;

// A file of the given length cut into the given slices; each slice linked to
// the next one when it ends where the next starts and `link` says so.
void Cut(CMediaFile2& file, double duration, std::initializer_list<std::pair<double, double>> slices,
         bool link = true) {
  file.SetDuration(duration);
  std::vector<CSliceDuration2*> made;
  for (auto [start, end] : slices) {
    auto* slice = new CSliceDuration2;
    slice->SetMax(duration);
    slice->SetEnd(end);
    slice->SetStart(start);
    file.AddSlice(slice);
    made.push_back(slice);
  }
  // A new slice starts linked.
  for (size_t i = 0; i < made.size(); ++i)
    made[i]->SetLinkNext(link && i + 1 < made.size() && made[i]->GetEnd() == made[i + 1]->GetStart());
}

std::vector<std::pair<double, double>> Slices(const CMediaFile2& file) {
  std::vector<std::pair<double, double>> out;
  for (int i = 0; i < file.GetSliceCount(); ++i)
    out.emplace_back(file.GetSliceAt(i)->GetStart(), file.GetSliceAt(i)->GetEnd());
  return out;
}

TEST(SliceTimes, TimecodeTextReadsAsTheFieldsShowIt) {
  struct Case {
    const char* text;
    double seconds;
  };
  // The digits after the point count as hundredths; missing or foreign
  // text reads as 0.
  const Case cases[] = {{"1:30.50", 90.5}, {"1:30.5", 90.05}, {"00:01:30.50", 90.5},
                        {"2:00:00", 7200}, {"45", 45},        {"1:02:03.04", 3723.04},
                        {"", 0},           {"abc", 0}};
  for (const Case& c : cases) EXPECT_NEAR(UTimecodeUtils::Parse(c.text), c.seconds, 1e-9) << c.text;
  EXPECT_STREQ(UTimecodeUtils::Format(90.5), "00:01:30.50");
  EXPECT_STREQ(UTimecodeUtils::Format(90.05), "00:01:30.05");
  EXPECT_STREQ(UTimecodeUtils::Format(3723.999), "01:02:03.99") << "hundredths are cut, not rounded";
}

TEST(SliceTimes, DurationControllerTakesTheDurationsOwnRules) {
  CDuration duration;
  duration.SetMax(100);
  duration.SetEnd(100);
  CDuration2Controller controller;
  ASSERT_TRUE(controller.SetObject(&duration, true));
  // Without fields nothing is read.
  controller.EnterStartTime();
  EXPECT_EQ(duration.GetStart(), 0);
  CSliceDuration2 slice;
  EXPECT_TRUE(controller.SetObject(&slice, false)) << "a slice is a duration";
  CSliceDuration2Controller sliceController;
  EXPECT_FALSE(sliceController.SetObject(&duration, false)) << "a plain duration is no slice";
  controller.SetObject(nullptr, false);
}

TEST(SliceTimes, SkipGoesFromBoundaryToBoundary) {
  CMediaFile2 file;
  Cut(file, 30, {{0, 10}, {10, 20}});
  Edit edit;
  ASSERT_TRUE(edit.SetObject(&file, false));
  // On the meeting point of two linked slices: back to the start of the
  // earlier one, on to the end of the later one.
  EXPECT_EQ(edit.SkipPrevious(10), 0);
  EXPECT_EQ(edit.SkipNext(10, 30), 20);
  EXPECT_EQ(edit.SkipPrevious(15), 10);
  EXPECT_EQ(edit.SkipNext(15, 30), 20);
  EXPECT_EQ(edit.SkipPrevious(0), 0);
  EXPECT_EQ(edit.SkipNext(20, 30), 30) << "after the last slice the duration";
  EXPECT_EQ(edit.SkipPrevious(25), 20) << "between slices the end before";
  EXPECT_EQ(edit.SkipPrevious(20), 10) << "the later slice holds 20: its start";

  CMediaFile2 gaps;
  Cut(gaps, 30, {{5, 10}, {15, 20}}, false);
  edit.SetObject(&gaps, false);
  EXPECT_EQ(edit.SkipNext(12, 30), 15);
  EXPECT_EQ(edit.SkipNext(10, 30), 15) << "on the end of the earlier slice: the start of the next";
  EXPECT_EQ(edit.SkipPrevious(15), 10) << "on the start of a slice: the end of the one before";
  EXPECT_EQ(edit.SkipPrevious(3), 0);
  EXPECT_EQ(edit.SkipNext(2, 30), 5);
  edit.SetObject(nullptr, false);
  EXPECT_EQ(edit.SkipPrevious(12), 0);
  EXPECT_EQ(edit.SkipNext(12, 30), 30);
}

TEST(SliceTimes, SplitAtThePlayheadKeepsPartsLongerThanATenth) {
  CMediaFile2 file;
  Cut(file, 30, {{0, 10}, {10, 20}});
  file.AddSliceAtTime(15, 30);
  ASSERT_EQ(Slices(file), (std::vector<std::pair<double, double>>{{0, 10}, {10, 15}, {15, 20}}));
  EXPECT_TRUE(file.GetSliceAt(1)->GetLinkNext()) << "the first part runs on into the second";
  EXPECT_FALSE(file.GetSliceAt(2)->GetLinkNext()) << "the second keeps the old link";

  CMediaFile2 near;
  Cut(near, 30, {{0, 10}, {10, 20}});
  near.AddSliceAtTime(10.05, 30);
  EXPECT_EQ(Slices(near), (std::vector<std::pair<double, double>>{{0, 10}, {10, 20}})) << "too close to the start";
}

TEST(SliceTimes, MovingABoundaryKeepsTheSlicesApart) {
  CMediaFile2 file;
  Cut(file, 30, {{0, 10}, {10, 20}});
  Edit edit;
  edit.SetObject(&file, false);
  // Inside a slice the playhead only steps.
  EXPECT_FALSE(edit.MoveBoundary(15, 15.04));
  EXPECT_EQ(Slices(file), (std::vector<std::pair<double, double>>{{0, 10}, {10, 20}}));
  // The shared start of a linked pair moves both sides: the slices neither
  // overlap nor part.
  EXPECT_TRUE(edit.MoveBoundary(10, 9.96));
  EXPECT_EQ(Slices(file), (std::vector<std::pair<double, double>>{{0, 9.96}, {9.96, 20}}));
  EXPECT_TRUE(edit.MoveBoundary(20, 20.04));
  EXPECT_EQ(file.GetSliceAt(1)->GetEnd(), 20.04);

  CMediaFile2 apart;
  Cut(apart, 30, {{0, 10}, {15, 20}}, false);
  edit.SetObject(&apart, false);
  EXPECT_TRUE(edit.MoveBoundary(15, 15.04));
  EXPECT_EQ(Slices(apart), (std::vector<std::pair<double, double>>{{0, 10}, {15.04, 20}}))
      << "an unlinked neighbour stays where it is";
  edit.SetObject(nullptr, false);
}

TEST(SliceTimes, ThePlayheadEnablesTheButtons) {
  CMediaFile2 file;
  Cut(file, 30, {{0, 10}, {15, 20}}, false);
  Edit edit;
  EXPECT_EQ(edit.GetEnabledButtons(true, 5), 0u) << "without a file every button is off";
  edit.SetObject(&file, false);
  const unsigned first = Edit::kVideoOnButtons;
  const unsigned move = Edit::Bit(Edit::kMoveBackward) | Edit::Bit(Edit::kMoveForward);
  const unsigned onSlice = Edit::Bit(Edit::kSplit) | Edit::Bit(Edit::kRemove);
  struct Case {
    bool graph;
    double position;
    unsigned enabled;
  };
  const Case cases[] = {
      {false, 5, 0},                              // no graph
      {true, 5, first | onSlice},                 // inside a slice
      {true, 12, first | Edit::Bit(Edit::kAdd)},  // between slices
      {true, 15, first | onSlice | move},         // on a start
      {true, 10, first | onSlice | move},         // on an end
      {true, 25, first | Edit::Bit(Edit::kAdd)},  // after the last
  };
  for (const Case& c : cases)
    EXPECT_EQ(edit.GetEnabledButtons(c.graph, c.position), c.enabled) << c.graph << " at " << c.position;
  EXPECT_EQ(first & (Edit::Bit(Edit::kSplit) | Edit::Bit(Edit::kAdd) | Edit::Bit(Edit::kRemove) | move), 0u);
  // Without a player every action is a no-op.
  edit.ActionSplit(nullptr);
  edit.ActionRemove(nullptr);
  edit.ActionTrimLeft(nullptr);
  edit.ActionMoveForward(nullptr);
  EXPECT_EQ(file.GetSliceCount(), 2);
  edit.Update(nullptr);
  edit.SetObject(nullptr, false);
}

}  // namespace

namespace {

TEST(StreamSelect, ListItemsAreStreamNumbersAndNoneIsNoStream) {
  struct Case {
    const char* text;
    unsigned char index;
  };
  const Case cases[] = {{"1", 0}, {"2", 1}, {"10", 9}, {"None", 255}, {nullptr, 255}, {"x", 255}};
  for (const Case& c : cases)
    EXPECT_EQ(CStreamSelect2Controller::GetSelectIndex(c.text), c.index) << (c.text ? c.text : "null");
  EXPECT_EQ(CStreamSelect2Controller::GetSelectText(0), "1");
  EXPECT_EQ(CStreamSelect2Controller::GetSelectText(11), "12");
}

TEST(StreamSelect, AudioOnlyApplicationsLoadTheInputLayoutWithoutVideo) {
  EXPECT_EQ(GetPanelDialogId(7074, 34911), 7075u);
  EXPECT_EQ(GetPanelDialogId(7074, 34912), 7075u);
  EXPECT_EQ(GetPanelDialogId(7074, 34921), 7074u);
  EXPECT_EQ(GetPanelDialogId(7074, 2), 7076u);
  EXPECT_EQ(GetPanelDialogId(7074, 3), 7077u);
  EXPECT_FALSE(IsAudioOnlyApplication(34921));
}

TEST(VideoCrop, TheSummaryNamesAnyCropButTheWholeFrame) {
  CVideoTrack track;
  track.GetVideoInfo().SetWidth(720);
  track.GetVideoInfo().SetHeight(576);
  CVideoCropController crop;
  EXPECT_STREQ(crop.GetText(), "") << "no track";
  ASSERT_TRUE(crop.SetObject(&track, true));
  EXPECT_STREQ(crop.GetText(), "") << "the whole frame";
  track.SetCropLeft(8);
  track.SetCropRight(712);
  EXPECT_STREQ(crop.GetText(), "Cropping 8, 0, 712, 576");
  crop.ResetCrop();
  EXPECT_STREQ(crop.GetText(), "");
  EXPECT_EQ(track.GetCropRight(), 720);

  CVideoTrack sizeless;
  crop.SetObject(&sizeless, false);
  EXPECT_STREQ(crop.GetText(), "") << "no frame size: no crop to speak of";
  CVideoCropController copy(crop);
  EXPECT_EQ(copy.GetObject(), &sizeless);
  crop.SetObject(nullptr, false);
}

}  // namespace

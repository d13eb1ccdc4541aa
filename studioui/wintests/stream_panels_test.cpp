// The input panel (times and streams of a file), the crop panel, and the
// slice button rows before any player is given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphengine/system/DirectShowSystem.h"
#include "platform/mfc/testing/ToolkitTest.h"
#include "studioui/panels/SlicePanels.h"
#include "studioui/panels/StreamPanels.h"
#include "studioui/wintests/combo_support.h"
#include "studioui/wintests/host_support.h"
#include "studioui/wintests/panel_host.h"

using namespace studio_test;

namespace {

// The subtitle filter's answer, as if the engine had tested it.
class SubtitleSupport {
 public:
  // Both static answers are saved in the initializers, before the body overwrites them. Marking
  // the question as tested makes the given answer count as the result of a test.
  explicit SubtitleSupport(bool supported)
      : mTested(CDirectShowSystem2::sSupportSubtitleTested), mHas(CDirectShowSystem2::sHasSubtitleFilter) {
    CDirectShowSystem2::sSupportSubtitleTested = true;
    CDirectShowSystem2::sHasSubtitleFilter = supported;
  }
  // Puts the saved answers back, so that one test's setting does not leak into the next. Each test
  // declares this object first, so it is destroyed last, after the panel that relies on it.
  ~SubtitleSupport() {
    CDirectShowSystem2::sSupportSubtitleTested = mTested;
    CDirectShowSystem2::sHasSubtitleFilter = mHas;
  }

 private:
  bool mTested, mHas;
};

TEST(InputPanel, AnAudioFileListsItsAudioStreamsAndItsTimes) {
  SubtitleSupport support(false);
  CDialog host;
  ASSERT_TRUE(CreateHost(host, 32490, 320, 80));
  host.ShowWindow(SW_SHOW);
  CInputVideo2Panel panel(2);
  ASSERT_TRUE(panel.CreateInWindow(&host, false));
  panel.ShowWindow(SW_SHOW);
  EXPECT_TRUE(Items(panel.GetAudio()).empty()) << "no file: empty, never \"None\"";
  EXPECT_FALSE(panel.GetAudio().IsWindowVisible());

  CMediaFile2 file;
  file.SetDuration(120);
  file.AddAudioTrack(new CAudioTrack);
  file.AddAudioTrack(new CAudioTrack);
  file.AddSubtitleTrack(new CSubtitleTrack);
  // Tracks count from 0 in the file and from 1 in the list, so index 1 appears as "2".
  file.SetSelectAudio(1);
  panel.SetObject(&file);
  EXPECT_EQ(Items(panel.GetAudio()), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(Selected(panel.GetAudio()), "2");
  EXPECT_TRUE(panel.GetAudio().IsWindowVisible());
  EXPECT_FALSE(panel.GetVideo().IsWindowVisible()) << "no video track";
  // A file without video tracks gives the entry "None", while no file at all gives an empty list.
  // The list is filled even though it is hidden.
  EXPECT_EQ(Items(panel.GetVideo()), std::vector<std::string>{"None"});
  // The file does have a subtitle track, so it is the missing filter alone that hides the box and
  // the list.
  EXPECT_FALSE(panel.GetShowSubtitle().IsWindowVisible()) << "no subtitle filter on this machine";
  EXPECT_FALSE(panel.GetSubtitle().IsWindowVisible());

  mfc::testing::Choose(&panel.GetAudio(), 0);
  EXPECT_EQ(file.GetSelectAudio(), 0);

  // The test added no slice. Binding the panel made one from 0 to 120 s, and its ends fill the
  // time fields below.
  ASSERT_EQ(file.GetSliceCount(), 1) << "the panel edits the first slice, made for the whole file";
  EXPECT_EQ(WindowText(panel.GetStart()), "00:00:00.00");
  EXPECT_EQ(WindowText(panel.GetEnd()), "00:02:00.00");
  // Minutes and seconds are enough: 1 * 60 + 30 + 50 / 100 = 90.5. The field is then rewritten in
  // the full form with hours.
  Commit(&panel.GetStart(), "1:30.50");
  EXPECT_DOUBLE_EQ(file.GetSlice()->GetStart(), 90.5);
  EXPECT_EQ(WindowText(panel.GetStart()), "00:01:30.50");
  // A single digit is not read as a decimal fraction: ".5" is 5 hundredths, so the start becomes
  // 90.05.
  Commit(&panel.GetStart(), "1:30.5");
  EXPECT_DOUBLE_EQ(file.GetSlice()->GetStart(), 90.05) << "the digits after the point are hundredths";
  // One minute is 60 s, which lies before the start at 90.05, so the end stays at 120 and the
  // field returns to it.
  Commit(&panel.GetEnd(), "1:00");
  EXPECT_EQ(file.GetSlice()->GetEnd(), 120) << "an end before the start keeps the old end";
  EXPECT_EQ(WindowText(panel.GetEnd()), "00:02:00.00");

  // The file is declared after the panel and is destroyed first, so the panel lets go of it here
  // and empties its fields.
  panel.SetObject(nullptr);
  EXPECT_TRUE(Items(panel.GetAudio()).empty());
  EXPECT_EQ(WindowText(panel.GetStart()), "");
  host.DestroyWindow();
}

// With the filter present, the file's own flag decides whether the subtitle list can be used. The
// list stays visible and is only disabled.
TEST(InputPanel, TheSubtitleListFollowsTheShowSubtitleBox) {
  SubtitleSupport support(true);
  CDialog host;
  ASSERT_TRUE(CreateHost(host, 32491, 320, 80));
  host.ShowWindow(SW_SHOW);
  CInputVideo2Panel panel(2);
  ASSERT_TRUE(panel.CreateInWindow(&host, false));
  panel.ShowWindow(SW_SHOW);
  CMediaFile2 file;
  file.SetDuration(60);
  file.AddVideoTrack(new CVideoTrack);
  file.AddSubtitleTrack(new CSubtitleTrack);
  file.AddSubtitleTrack(new CSubtitleTrack);
  file.SetShowSubtitle(true);
  panel.SetObject(&file);
  EXPECT_TRUE(panel.GetVideo().IsWindowVisible());
  EXPECT_TRUE(panel.GetShowSubtitle().IsWindowVisible());
  EXPECT_EQ(panel.GetShowSubtitle().GetCheck(), BST_CHECKED);
  EXPECT_TRUE(panel.GetSubtitle().IsWindowEnabled());
  EXPECT_EQ(Items(panel.GetSubtitle()), (std::vector<std::string>{"1", "2"}));

  // The click changes the file, and the file's announcement then disables the list. The box does
  // not need to know about the list.
  mfc::testing::Click(&panel.GetShowSubtitle());
  EXPECT_FALSE(file.GetShowSubtitle());
  EXPECT_FALSE(panel.GetSubtitle().IsWindowEnabled()) << "the file announced the change";
  // The list is disabled by now, yet a choice made from the test still arrives at the file.
  mfc::testing::Choose(&panel.GetSubtitle(), 1);
  EXPECT_EQ(file.GetSelectSubtitle(), 1);
  mfc::testing::SaveScreenshot(&host, "input_panel");
  panel.SetObject(nullptr);
  host.DestroyWindow();
}

TEST(CropPanel, FieldsShowTheRectangleAndTheTrackKeepsItValid) {
  CDialog host;
  ASSERT_TRUE(CreateHost(host, 32492, 320, 40));
  host.ShowWindow(SW_SHOW);
  CVideoCropPanel panel(1);
  ASSERT_TRUE(panel.CreateInWindow(&host, false));
  panel.ShowWindow(SW_SHOW);
  CVideoTrack track;
  track.GetVideoInfo().SetWidth(720);
  track.GetVideoInfo().SetHeight(576);
  panel.SetObject(&track);
  // No crop has been set, so the right and bottom edges stand at the size of the video, 720 by
  // 576.
  EXPECT_EQ(WindowText(panel.GetRight()), "720");
  EXPECT_EQ(WindowText(panel.GetBottom()), "576");
  Commit(&panel.GetLeft(), "8");
  EXPECT_EQ(track.GetCropLeft(), 8);
  // The left edge is at 8, so a right edge of 5 would turn the rectangle inside out. It is moved
  // to 8 + 1 = 9, which leaves one column.
  Commit(&panel.GetRight(), "5");
  EXPECT_EQ(track.GetCropRight(), 9) << "a right edge not past the left one";
  EXPECT_EQ(WindowText(panel.GetRight()), "9");
  // The bottom edge cannot go beyond the picture, so 70000 ends at the height of 576.
  Commit(&panel.GetBottom(), "70000");
  EXPECT_EQ(track.GetCropBottom(), 576) << "a huge number is the largest, not a wrapped small one";
  Commit(&panel.GetTop(), "abc");
  EXPECT_EQ(track.GetCropTop(), 0);
  EXPECT_EQ(WindowText(panel.GetTop()), "0") << "refused: the stored value again";
  // Reset brings back the whole picture, and a crop that covers everything is described by an
  // empty text.
  mfc::testing::Click(panel.GetDlgItem(kCropResetId));
  EXPECT_EQ(WindowText(panel.GetLeft()), "0");
  EXPECT_EQ(WindowText(panel.GetRight()), "720");
  EXPECT_STREQ(panel.GetCropController().GetText(), "");
  panel.SetObject(nullptr);
  host.DestroyWindow();
}

// Without a player the buttons that act on playback or on slices are disabled, but the volume
// button is not. The second half applies the enabling rules directly, so no real player is needed.
TEST(SliceButtons, EveryButtonWaitsForAPlayer) {
  PanelHost host(32493, 340, 60);
  ASSERT_TRUE(host.Open());
  CSliceEditPanel slices(1);
  CDurationEditPanel durations(1);
  host.Show(slices);
  host.Show(durations, 24);
  CMediaFile2 file;
  file.SetDuration(30);
  slices.SetObject(&file);
  for (int id : {kSlicePlayId, kSliceStopId, kSliceSkipForwardId, kSliceMoveBackwardId, kSliceSplitId, kSliceAddId,
                 kSliceRemoveId, kSliceCaptureId}) {
    ASSERT_NE(slices.GetButton(id), nullptr) << id;
    EXPECT_FALSE(slices.GetButton(id)->IsWindowEnabled()) << id;
  }
  EXPECT_TRUE(slices.GetButton(kSliceVolumeId)->IsWindowEnabled());
  EXPECT_EQ(durations.GetButton(kSliceSplitId), nullptr) << "no slice editing in the duration row";
  EXPECT_EQ(durations.GetDlgItem(kSliceAddId), nullptr);
  ASSERT_NE(durations.GetButton(kSliceCaptureId), nullptr);
  EXPECT_FALSE(durations.GetButton(kSliceCaptureId)->IsWindowEnabled());
  // The handlers do nothing without a player.
  mfc::testing::Click(slices.GetButton(kSliceVolumeId));
  // Unlike the input panel, this row does not create the whole-file slice when it is bound, and
  // the volume click adds none either.
  EXPECT_EQ(file.GetSliceCount(), 0);

  // The enabling table applied to the buttons: a graph, the playhead
  // between two slices.
  file.AddSliceAtTime(0, 10);
  file.AddSliceAtTime(20, 30);
  CSliceEditController& edit = slices.GetOwnController();
  // The arguments stand for a graph being there and a time of 15 s, which lies between the slices
  // 0 to 10 and 20 to 30. A slice can be added there, but there is none to split, remove or move.
  edit.EnableButtons(edit.GetEnabledButtons(true, 15));
  EXPECT_TRUE(slices.GetButton(kSlicePlayId)->IsWindowEnabled());
  EXPECT_TRUE(slices.GetButton(kSliceAddId)->IsWindowEnabled());
  EXPECT_FALSE(slices.GetButton(kSliceSplitId)->IsWindowEnabled());
  EXPECT_FALSE(slices.GetButton(kSliceRemoveId)->IsWindowEnabled());
  EXPECT_FALSE(slices.GetButton(kSliceMoveForwardId)->IsWindowEnabled());
  mfc::testing::Settle(200);
  mfc::testing::SaveScreenshot(&host, "slice_buttons");
  // The file was declared after the panels, so it has to be unbound before it goes out of scope.
  slices.SetObject(nullptr);
}

}  // namespace

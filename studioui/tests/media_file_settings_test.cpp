// What OK in the media details dialog copies back into the caller's file:
// each video track's aspect ratio, flip and rotation and crop, the first
// slice's times and the stream choices, and nothing else.
#include <gtest/gtest.h>

#include "mediamodel/MediaFile2.h"
#include "studioui/controllers/MediaFileController.h"
#include "studioui/tests/studio_test_support.h"

using namespace studio_test;

namespace {

void MakeTwoStreamFile(CMediaFile2& file) {
  MakeFile(file, "/media/film.avi", 720, 576, 25, 4.0 / 3.0);
  file.GetVideoTrack(0)->GetAspectRatio().SetOriginal(4.0 / 3.0);
  file.AddAudioTrack(new CAudioTrack);
  file.AddSubtitleTrack(new CSubtitleTrack);
  file.SetDuration(100);
}

TEST(MediaFileSettings, OkCopiesTheDetailedSettingsBack) {
  CMediaFile2 file;
  MakeTwoStreamFile(file);
  file.GetSlice()->SetEnd(60);
  CMediaFile2 edited(file);
  CVideoTrack* track = edited.GetVideoTrack(0);
  // Cropped first, then given another ratio: the crop's own fitting of the
  // ratio must not come back with the copy.
  track->SetCropLeft(8);
  track->SetCropRight(712);
  track->SetCropTop(4);
  track->SetCropBottom(570);
  track->GetAspectRatio().SetInput(16.0 / 9.0);
  track->GetTransformation().SetRotate(kImageRotationRight);
  edited.GetSlice()->SetStart(12.5);
  edited.GetSlice()->SetEnd(48);
  edited.SetSelectAudio(1);
  edited.SetShowSubtitle(true);
  edited.GetFilePath().SetFilePath("/elsewhere/other.avi");
  edited.GetTags().AddValue("TT2", "Not copied");

  CMediaFile2Controller::CopyDetails(edited, file);
  CVideoTrack* kept = file.GetVideoTrack(0);
  EXPECT_EQ(kept->GetAspectRatio().GetInput(), 16.0 / 9.0);
  EXPECT_EQ(kept->GetTransformation().GetRotate(), kImageRotationRight);
  EXPECT_EQ(kept->GetCropLeft(), 8);
  EXPECT_EQ(kept->GetCropRight(), 712);
  EXPECT_EQ(kept->GetCropTop(), 4);
  EXPECT_EQ(kept->GetCropBottom(), 570);
  EXPECT_EQ(file.GetSlice()->GetStart(), 12.5);
  EXPECT_EQ(file.GetSlice()->GetEnd(), 48);
  EXPECT_EQ(file.GetSelectAudio(), 1);
  EXPECT_TRUE(file.GetShowSubtitle());
  EXPECT_EQ(file.GetFilePath().GetFilePath(), "/media/film.avi") << "the file itself is only shown";
  EXPECT_EQ(file.GetTags().GetValueCount(), 0);
}

TEST(MediaFileSettings, TheTimesArriveWhateverTheFileHeldBefore) {
  struct SCase {
    const char* name;
    bool sliced;  // the caller's file had its slice before
    double oldStart, oldEnd, start, end;
  } cases[] = {
      // A file nobody cut yet has no slice: the dialog made the whole-file
      // one, and its times must not be dropped.
      {"no slice yet", false, 0, 100, 20, 30},
      // A start beyond the old end is taken once the end has moved.
      {"later than before", true, 0, 10, 20, 30},
      {"earlier than before", true, 50, 90, 5, 10},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    CMediaFile2 file;
    MakeTwoStreamFile(file);
    if (c.sliced) {
      file.GetSlice()->SetEnd(c.oldEnd);
      file.GetSlice()->SetStart(c.oldStart);
    }
    CMediaFile2 edited(file);
    edited.GetSlice()->SetStart(0);
    edited.GetSlice()->SetEnd(c.end);
    edited.GetSlice()->SetStart(c.start);
    ASSERT_EQ(edited.GetSlice()->GetStart(), c.start);
    ASSERT_EQ(edited.GetSlice()->GetEnd(), c.end);
    CMediaFile2Controller::CopyDetails(edited, file);
    ASSERT_EQ(file.GetSliceCount(), 1);
    EXPECT_EQ(file.GetSlice()->GetStart(), c.start);
    EXPECT_EQ(file.GetSlice()->GetEnd(), c.end);
  }
}

}  // namespace

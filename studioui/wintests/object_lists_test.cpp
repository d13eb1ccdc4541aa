// The object list views: the media file list's two column sets and its
// removal of converted files, the CD tracks' names, the installed filters,
// the PSP conversions and the recordings.
#include <gtest/gtest.h>

#include "mediamodel/AudioCd2.h"
#include "mediamodel/AudioTrack.h"
#include "mediamodel/ConversionList.h"
#include "mediamodel/DxCodecs.h"
#include "mediamodel/MediaList2.h"
#include "mediamodel/RecordingDir.h"
#include "mediamodel/SliceDuration2.h"
#include "mediamodel/VideoTrack.h"
#include "platform/mfc/testing/ToolkitTest.h"
#include "studioui/runtime/ObjectListViews.h"
#include "studioui/wintests/host_support.h"

using namespace studio_test;

namespace {

// A host dialog with one report list, which the test binds to a control.
class ListHost : public ::testing::Test {
 protected:
  // Offers two report lists: 100 with LVS_OWNERDATA, a virtual list that keeps no item texts of
  // its own, for the media files, and 101 without it for the CD tracks. If the host cannot be
  // made, the test body is skipped.
  void SetUp() override {
    ASSERT_TRUE(
        CreateHost(host, 32415, 400, 160,
                   {dlg::Control("", 100, "SysListView32", LVS_REPORT | LVS_OWNERDATA | WS_BORDER, 0, 0, 400, 160),
                    dlg::Control("", 101, "SysListView32", LVS_REPORT | WS_BORDER, 0, 0, 400, 160)}));
  }
  void TearDown() override { host.DestroyWindow(); }

  CDialog host;
};

// Adds one track for each kind asked for, with fixed values that the expected cells are read from:
// 640x480 at 25 frames for video, and 44100, two channels and 16 bits for audio.
CMediaFile2* File(const char* path, bool video, bool audio, EProcessStatus status) {
  auto* file = new CMediaFile2;
  file->GetFilePath().SetFilePath(path);
  if (video) {
    auto* track = new CVideoTrack;
    track->GetVideoInfo().SetWidth(640);
    track->GetVideoInfo().SetHeight(480);
    track->GetVideoInfo().SetFrameRate(25);
    file->AddVideoTrack(track);
  }
  if (audio) {
    auto* track = new CAudioTrack;
    track->GetAudioInfo().SetSampleRate(44100);
    track->GetAudioInfo().SetChannel(2);
    track->GetAudioInfo().SetBitsPerSample(16);
    file->AddAudioTrack(track);
  }
  auto* slice = new CSliceDuration2;
  slice->SetMax(75);
  file->AddSlice(slice);
  file->SetStatus(status);
  return file;
}

TEST_F(ListHost, MediaFilesShowTheColumnsOfTheirKindAndKeepWhatIsNotConverted) {
  CMediaList2 files;
  // One file for each outcome, so that RemoveCompleted can be seen to take the finished one and
  // leave the failed and the skipped one.
  files.AddFile(File("/in/song.wav", false, true, kProcessDone));
  files.AddFile(File("/in/clip.avi", true, false, kProcessFailed));
  files.AddFile(File("/in/talk.wav", false, true, kProcessSkipped));
  // A size of 0 shows as a dash and 120 as "120 KB"; the file between them keeps its default and
  // its size is not checked.
  files.GetFile(0)->SetEstimatedSize(0);
  files.GetFile(2)->SetEstimatedSize(120);

  CMediaFileListControl audio(true, false, false);
  // Binds the view to the host's control before the list is set, so that the row count has a
  // window to go to.
  ASSERT_TRUE(audio.SubclassDlgItem(100, &host));
  audio.SetObject(&files);
  ASSERT_EQ(audio.GetItemCount(), 3);
  // Each entry is file, column and expected text. File 1 has no audio track, so its sample rate in
  // column 3 is N/A, while file 2 was skipped and reads Cancelled in column 7.
  const struct {
    int file, column;
    const char* text;
  } audioCells[] = {{0, 0, "song.wav"}, {0, 3, "44100"},     {0, 4, "Stereo"}, {0, 5, "16 bits"}, {0, 6, "-"},
                    {2, 6, "120 KB"},   {2, 7, "Cancelled"}, {1, 3, "N/A"},    {1, 8, "Error"}};
  for (const auto& cell : audioCells)
    EXPECT_EQ(audio.GetObjectText(files.GetFile(cell.file), cell.column, false), cell.text)
        << cell.file << "," << cell.column;
  EXPECT_EQ(audio.GetObjectText(files.GetFile(0), 0, true), "/in/song.wav") << "the tool tip has the full path";
  EXPECT_EQ(audio.GetObjectText(nullptr, 1, false), "-");
  // The image tells the outcome: 0 for the finished file, 1 for the failed one.
  EXPECT_EQ(audio.GetObjectImage(files.GetFile(0)), 0);
  EXPECT_EQ(audio.GetObjectImage(files.GetFile(1)), 1);

  // Not bound to a control: the texts are worked out from the file passed in, so the video columns
  // can be checked without a window.
  CMediaFileListControl video(false, true, false);
  EXPECT_EQ(video.GetObjectText(files.GetFile(1), 3, false), "640x480");
  EXPECT_EQ(video.GetObjectText(files.GetFile(1), 4, false), "25.00");
  EXPECT_EQ(video.GetObjectText(files.GetFile(1), 5, false), "N/A");
  // The same 44100 that the audio columns print as it is appears here divided by 1000 with two
  // decimals.
  EXPECT_EQ(video.GetObjectText(files.GetFile(0), 5, false), "44.10khz");
  // Column 6 is the status, so Error here comes from the failed file. The next check gets the same
  // word for another reason: the index is past the last column.
  EXPECT_EQ(video.GetObjectText(files.GetFile(1), 6, false), "Error");
  EXPECT_EQ(video.GetObjectText(files.GetFile(1), 7, false), "Error") << "no eighth column";

  audio.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  audio.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  CString text;
  // Selecting a file means exactly one row; with two there is no answer, and GetFileName returns
  // false.
  EXPECT_EQ(audio.GetSelectedFile(), nullptr) << "two rows selected";
  EXPECT_FALSE(audio.GetFileName(text));
  // Leaves row 1 as the sole selection, so the name is that of clip.avi.
  audio.SetItemState(0, 0, LVIS_SELECTED);
  ASSERT_TRUE(audio.GetFileName(text));
  EXPECT_EQ(text, "clip.avi");
  audio.SelectAll(false);

  // Takes out song.wav, the one file marked done. The remaining two keep their order, so clip.avi
  // moves from index 1 to index 0.
  audio.RemoveCompleted();
  ASSERT_EQ(files.GetFileCount(), 2);
  EXPECT_EQ(files.GetFile(0)->GetFilePath().GetFilePath(), "/in/clip.avi");
  EXPECT_EQ(audio.GetItemCount(), 2);
  // Empties the media list itself and not just the view, as the file count shows.
  audio.Clear();
  EXPECT_EQ(files.GetFileCount(), 0);
  // Detaches the view while files still exists; the host window and its controls live on until
  // TearDown.
  audio.SetObject(nullptr);
}

TEST_F(ListHost, CdTracksAreNumberedFromOneWithTwoDigits) {
  CAudioCdReader2 cd;
  // Track numbers start at 0 and are shown plus one: 0 gives "01" and 8 gives "09", both padded,
  // while 9 gives "10", the first that needs no padding.
  for (int number : {0, 8, 9, 2}) {
    auto* track = new CAudioCdTrack2;
    track->SetTrackNumber(static_cast<unsigned char>(number));
    // Number 2 becomes the one data track. It is shown as "Track 03(Data)" and has image 1.
    track->SetIsAudioTrack(number != 2);
    cd.AddTrack(track);
  }
  CAudioCdTrackListControl list;
  ASSERT_TRUE(list.SubclassDlgItem(101, &host));
  list.SetObject(&cd);
  const char* names[] = {"Track 01", "Track 09", "Track 10", "Track 03(Data)"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(list.GetObjectText(cd.GetTrack(i), 0, false), names[i]);
  EXPECT_EQ(list.GetObjectImage(cd.GetTrack(3)), 1);
  EXPECT_EQ(list.GetObjectText(cd.GetTrack(0), 3, false), "-");
  EXPECT_EQ(list.GetObjectText(cd.GetTrack(0), 4, false), "Ready");
  EXPECT_EQ(list.GetObjectText(nullptr, 4, false), "-");
  // The check mark is set and read by track and not by row number. A null track counts as
  // unchecked.
  ASSERT_TRUE(list.CheckObject(cd.GetTrack(1), true));
  EXPECT_TRUE(list.GetObjectChecked(cd.GetTrack(1)));
  EXPECT_FALSE(list.GetObjectChecked(nullptr));
  list.SetObject(nullptr);
}

// Uses no fixture or host window, as GetObjectText needs nothing but the object it is given.
TEST(ObjectListTexts, FiltersConversionsAndRecordings) {
  CDxObject filter;
  filter.SetName("Scaler");
  filter.SetFilePath("/opt/lyra/modules/mediafilters.so");
  filter.SetVersion("1.2");
  CDxObjectListControl filters;
  // Column 1 cuts the module's path to its file name.
  EXPECT_EQ(filters.GetObjectText(&filter, 1, false), "mediafilters.so");
  EXPECT_EQ(filters.GetObjectText(&filter, 2, false), "1.2");
  EXPECT_EQ(filters.GetObjectText(&filter, 3, false), "Error");

  CMediaConversionData item;
  item.GetInput().GetFilePath().SetFilePath("/in/movie.avi");
  item.GetInput().GetOutputFile().SetFilePath("/out/movie.mp4");
  item.GetInput().SetStatus(kProcessSkipped);
  CPspConversionListControl psp;
  // Column 0 is named after the input and column 4 after the output file, both without their
  // folders.
  EXPECT_EQ(psp.GetObjectText(&item, 0, false), "movie.avi");
  EXPECT_EQ(psp.GetObjectText(&item, 4, false), "movie.mp4");
  // The same skipped status reads "Canceled" here and "Cancelled" in the media file list: each
  // view has its own wording, so the two cannot be compared as text.
  EXPECT_EQ(psp.GetObjectText(&item, 5, false), "Canceled");
  EXPECT_EQ(psp.GetObjectText(nullptr, 2, false), "-");

  CRecordingFile recording;
  // The recording's time is taken from its file name: 07_05_09 at the end becomes 07:05:09 in
  // column 2.
  recording.Parse("/rec/Morning show 2026_12_27 07_05_09.avi");
  CRecordingFileList recordings;
  EXPECT_EQ(recordings.GetObjectText(&recording, 2, false), "07:05:09");
  // The tool tip gives the file name with its extension but without the folder, unlike the media
  // file list, whose tip is the full path.
  EXPECT_EQ(recordings.GetObjectText(&recording, 0, true), "Morning show 2026_12_27 07_05_09.avi");
  EXPECT_FALSE(recordings.GetObjectText(&recording, 1, false).IsEmpty());
}

}  // namespace

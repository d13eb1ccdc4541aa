// The media file model: track choice and removal, conversion duration, the
// file type name, the first slice, Close, and the filter ids in their places.
#include <gtest/gtest.h>

#include "mediamodel/MediaFile2.h"
#include "mediamodel/MediaFilterIds.h"
#include "mediamodel/MediaList2.h"
#include "mediamodel/tests/model_test_support.h"

using model_test::Codes;

namespace {

using Log = std::vector<LONG>;
using namespace MediaFilterIds;

// Reaches the track list past the removal rules.
struct OpenFile : CMediaFile2 {
  // Removing through this list leaves the selected index as it was, which lets a test build the
  // stale index that RemoveAudioTrack would not leave behind.
  CPersistList& AudioTracks() { return mAudioTracks; }
};

// Equals none of the filter ids that have a name in the type table, so it plays the unknown filter
// there.
constexpr GUID kOther{0xABCDEF01, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

TEST(MediaStream, AChoiceOutOfRangeBecomesTheFirstTrack) {
  CMediaStream s;
  s.AddAudioTrack(new CAudioTrack);
  s.AddAudioTrack(new CAudioTrack);
  // The stream owns the tracks added above, so the test does not delete them. Choosing 1 before
  // the log is attached keeps this change out of the log.
  EXPECT_TRUE(s.SetSelectAudio(1));
  NotifyLog log;
  s.AddListener(&log);
  // With two tracks, 5 is out of range and 0 is stored instead. The result is true because the
  // stored index moved from 1 to 0, not because 5 was accepted.
  EXPECT_TRUE(s.SetSelectAudio(5));
  EXPECT_EQ(s.GetSelectAudio(), 0);
  EXPECT_EQ(Codes(log), Log{FourCC("mdsv")});
  EXPECT_FALSE(s.SetSelectAudio(7));  // 0 already
  // The log is declared after the stream and is destroyed before it, so it has to be detached
  // while both still exist.
  s.RemoveListener(&log);
}

TEST(MediaStream, RemovingATrackKeepsTheChosenTrackChosen) {
  CMediaStream s;
  CVideoTrack* tracks[3] = {new CVideoTrack, new CVideoTrack, new CVideoTrack};
  for (CVideoTrack* t : tracks) s.AddVideoTrack(t);
  s.SetSelectVideo(2);

  NotifyLog log;
  s.AddListener(&log);
  // The choice is index 2, which is tracks[2]. Once tracks[0] is gone that track sits at index 1,
  // so the index has to drop by one to keep the same track chosen.
  s.RemoveVideoTrack(tracks[0]);
  // Removal only detaches the track; the caller owns it from then on.
  delete tracks[0];
  EXPECT_EQ(s.GetSelectedVideo(), tracks[2]);
  EXPECT_EQ(s.GetSelectVideo(), 1);
  // The shifted index is reported even though the chosen track is the same object, because
  // listeners may hold the number.
  EXPECT_EQ(Codes(log), Log{FourCC("mdsu")});

  // Removing the chosen last track falls back to the first.
  s.RemoveVideoTrack(tracks[2]);
  delete tracks[2];
  // Only tracks[1] is left, at index 0. The old index 1 would now lie past the end.
  EXPECT_EQ(s.GetSelectVideo(), 0);
  EXPECT_EQ(s.GetSelectedVideo(), tracks[1]);

  // A track after the chosen one leaves the choice alone.
  CVideoTrack* after = new CVideoTrack;
  s.AddVideoTrack(after);
  // Drops the codes gathered so far, so that the check for an empty log covers the removal alone.
  log.entries.clear();
  s.RemoveVideoTrack(after);
  delete after;
  EXPECT_EQ(s.GetSelectVideo(), 0);
  EXPECT_TRUE(log.entries.empty());
  s.RemoveListener(&log);
}

TEST(MediaStream, SelectedTracksAndSummaries) {
  CMediaFile2 source;
  source.AddAudioTrack(new CAudioTrack);
  CAudioTrack* audio = source.GetAudioTrack(0);
  audio->GetAudioInfo().SetSampleRate(44100);
  audio->GetAudioInfo().SetChannel(2);
  source.AddSubtitleTrack(new CSubtitleTrack);
  // A subtitle track exists at this point, but none counts as selected until the show flag is on.
  EXPECT_EQ(source.GetSelectedSubtitle(), nullptr);
  source.SetShowSubtitle(true);
  EXPECT_EQ(source.GetSelectedSubtitle(), source.GetSubtitleTrack(0));
  EXPECT_EQ(source.GetSelectedVideo(), nullptr);
  // Without a video track the summary is an empty text, not null, so it can be used as a string
  // directly.
  EXPECT_STREQ(source.GetVideoSummary(), "");
  EXPECT_STREQ(source.GetAudioSummary(), "44100hz, 2ch");

  // A choice beyond the tracks (as a loaded file may hold) reads as track 0.
  OpenFile loaded;
  loaded.AddAudioTrack(new CAudioTrack);
  CAudioTrack* extra = new CAudioTrack;
  loaded.AddAudioTrack(extra);
  loaded.SetSelectAudio(1);
  // Going to the list directly skips the index correction: one track is left while the stored
  // index stays 1.
  loaded.AudioTracks().Remove(extra);
  delete extra;
  // The index getter returns the stored number unchecked and only the track lookup falls back to
  // track 0. Code that indexes with this number has to check it first.
  EXPECT_EQ(loaded.GetSelectAudio(), 1);
  EXPECT_EQ(loaded.GetSelectedAudio(), loaded.GetAudioTrack(0));
}

TEST(MediaFile, ConversionDuration) {
  CMediaFile2 f;
  f.SetDuration(125.5);
  EXPECT_EQ(f.GetConversionDuration(), 125.5);
  for (auto [start, end] : {std::pair{10.0, 20.0}, std::pair{30.0, 45.0}}) {
    CSliceDuration2* slice = new CSliceDuration2;
    // The values go in from the widest bound inward, so each fits within those already set: for
    // the first slice 20 lies below 125.5, then 10 below 20.
    slice->SetMax(125.5);
    slice->SetEnd(end);
    slice->SetStart(start);
    f.AddSlice(slice);
  }
  // Slices replace the full length: (20 - 10) + (45 - 30) = 25. Without slices the result was the
  // whole 125.5.
  EXPECT_EQ(f.GetConversionDuration(), 25);
  EXPECT_EQ(CMediaInfo2().GetConversionDuration(), 0);
}

TEST(MediaFile, SplitterCodesAndPlaces) {
  CMediaFile2 f;
  NotifyLog log;
  f.AddListener(&log);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(f.SetSplitterId(GUID{ULONG(i + 1), 0, 0, {0}}, i));
  // Places run from 0 to 3. Others are refused without a notification, as the log below shows, and
  // reading one gives GUID_NULL.
  EXPECT_FALSE(f.SetSplitterId(kOther, 4));
  EXPECT_FALSE(f.SetSplitterId(kOther, -1));
  EXPECT_EQ(f.GetSplitterId(4), GUID_NULL);
  EXPECT_TRUE(f.SetDuration(3));
  // The last character counts up from '8' with the place, so place 2 gives '8' + 2 = ':'.
  // SetDuration sends mfl: as well, so a listener that gets this code has to allow for both
  // changes.
  EXPECT_EQ(Codes(log), (Log{FourCC("mfl8"), FourCC("mfl9"), FourCC("mfl:"), FourCC("mfl;"), FourCC("mfl:")}));
  f.RemoveListener(&log);

  CMediaFile2 loaded;
  ASSERT_TRUE(BinaryRoundTrip(f, loaded));
  // The four ids differ only in Data1, so comparing that field is enough to notice a lost or
  // swapped place.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(loaded.GetSplitterId(i).Data1, ULONG(i + 1));
}

// One input of the type lookup and the name expected for it. The two flags say which kinds of
// track the file gets, and audioDecoder goes to its first audio track only.
struct FileTypeCase {
  GUID source;
  GUID splitter;
  const char* path;
  bool video;
  bool audio;
  GUID audioDecoder;
  const char* name;
};

TEST(MediaFile, FileTypeNames) {
  // A known source decides before the splitter: the TTA decoder wins over the AVI splitter.
  // QuickTime sources go by extension, ignoring case, and fall back to MOV; the dot in "/m.d/clip"
  // belongs to the folder. Where the name depends on the tracks, video wins if both kinds exist.
  // Audio CD, DV and 3ivx names ignore the tracks. An unknown splitter gives an empty name, even
  // with an .avi path.
  const FileTypeCase cases[] = {
      {kAsfReader, GUID_NULL, "/a/b.wmv", true, true, GUID_NULL, "WM Video"},
      {kAsfReader, GUID_NULL, "/a/b.wma", false, true, GUID_NULL, "WM Audio"},
      {kNetShowSource, GUID_NULL, "", false, true, GUID_NULL, "ASF Audio"},
      {kAudioCdReader, GUID_NULL, "", true, false, GUID_NULL, "Audio CD Track"},
      {kTtaDecoder, kAviSplitter, "", false, true, GUID_NULL, "TTA Audio"},
      {kQuickTimeDecoder, GUID_NULL, "/m/clip.MP4", false, true, GUID_NULL, "MPEG-4 Audio"},
      {kQuickTimeDecoder, GUID_NULL, "/m/clip.m4v", true, true, GUID_NULL, "MPEG-4 Video"},
      {kQuickTimeDecoder, GUID_NULL, "/m/clip.aifc", false, true, GUID_NULL, "AIFF Audio"},
      {kQuickTimeDecoder, GUID_NULL, "/m/clip.3g2", true, false, GUID_NULL, "3GPP Video"},
      {kQuickTimeDecoder, GUID_NULL, "/m/clip.fli", true, false, GUID_NULL, "FLIC Animation"},
      {kQuickTimeDecoder, GUID_NULL, "/m/clip.mov", false, true, GUID_NULL, "MOV Audio"},
      {kQuickTimeDecoder, GUID_NULL, "/m.d/clip", true, false, GUID_NULL, "MOV Video"},
      {GUID_NULL, kWavParser, "", false, true, GUID_NULL, "WAV Audio"},
      {GUID_NULL, kRealMediaSplitter, "", false, true, GUID_NULL, "RealAudio"},
      {GUID_NULL, kOggSplitter, "", true, true, GUID_NULL, "OGG Media Video"},
      {GUID_NULL, kPixelaMpeg2Splitter, "", false, true, GUID_NULL, "MPEG Audio"},
      {GUID_NULL, kMpeg2Demultiplexer, "", true, true, GUID_NULL, "MPEG-2 Video"},
      {GUID_NULL, kMpeg1Splitter, "", true, true, GUID_NULL, "MPEG-1 Video"},
      {GUID_NULL, kMpeg1Splitter, "", false, true, kMp3Decoder, "MP3 Audio"},
      {GUID_NULL, kMpeg1Splitter, "", false, true, kOther, "MPEG Audio"},
      {GUID_NULL, kMpeg1Splitter, "", false, false, GUID_NULL, ""},
      {GUID_NULL, kMpeg4Splitter3ivx, "", false, true, GUID_NULL, "MPEG-4 Video"},
      {GUID_NULL, kDvSplitter, "", false, true, GUID_NULL, "DV Video"},
      {GUID_NULL, kAviSplitter, "", false, true, GUID_NULL, "AVI Audio"},
      {GUID_NULL, kOther, "/x.avi", true, true, GUID_NULL, ""},
  };
  for (const FileTypeCase& c : cases) {
    CMediaFile2 f;
    f.SetFileSourceId(c.source);
    f.SetSplitterId(c.splitter, 0);
    f.GetFilePath().SetFilePath(c.path);
    if (c.video) f.AddVideoTrack(new CVideoTrack);
    if (c.audio) {
      f.AddAudioTrack(new CAudioTrack);
      f.GetAudioTrack(0)->SetDecoder(c.audioDecoder);
      f.AddAudioTrack(new CAudioTrack);  // the chosen one, without a decoder
      // Choosing the track without a decoder proves that "MP3 Audio" is derived from the first
      // audio track and not from the selected one.
      f.SetSelectAudio(1);
    }
    EXPECT_STREQ(f.GetFileType(), c.name) << c.name << " " << c.path;
  }
}

TEST(MediaFile, FirstSliceIsMadeWhenMissing) {
  CMediaFile2 empty;
  // This getter changes the file: with no slices it makes one, adds it and returns it. The file
  // keeps ownership.
  CSliceDuration2* slice = empty.GetSlice();
  ASSERT_NE(slice, nullptr);
  EXPECT_EQ(empty.GetSliceCount(), 1);
  // The duration is still 0, so the new slice is empty.
  EXPECT_EQ(slice->GetMax(), 0);
  EXPECT_EQ(slice->GetEnd(), 0);

  CMediaFile2 f;
  f.SetDuration(60);
  slice = f.GetSlice();
  EXPECT_EQ(slice->GetStart(), 0);
  // The new slice spans the whole file, taking its end from the duration of 60.
  EXPECT_EQ(slice->GetEnd(), 60);
  EXPECT_TRUE(slice->GetLinkNext());
  // A second call finds the slice already there and makes no other.
  EXPECT_EQ(f.GetSlice(), slice);
  EXPECT_EQ(f.GetSliceIndex(slice), 0);
  // Unlike GetSlice, access by index makes nothing and gives null past the end.
  EXPECT_EQ(f.GetSliceAt(1), nullptr);
}

TEST(MediaFile, CloseEmptiesAllButSourceDvdSubtitleFlagAndTags) {
  CMediaFile2 f;
  // Values that differ from the defaults go in first, so that a field Close fails to reset, or
  // wrongly resets, shows up below.
  f.SetMediaSource(kMediaSourceDvd);
  f.GetDvdInfo().SetTitle(4);
  f.GetFilePath().SetFilePath("/in.vob");
  f.GetOutputFile().SetFilePath("/out.mp4");
  f.SetFileSourceId(kOther);
  f.SetSplitterId(kOther, 2);
  f.SetChainSplitter(true);
  f.SetDuration(90);
  f.SetEstimatedSize(500);
  f.SetStatus(kProcessDone);
  f.AddVideoTrack(new CVideoTrack);
  f.AddAudioTrack(new CAudioTrack);
  f.AddAudioTrack(new CAudioTrack);
  f.SetSelectAudio(1);
  f.SetShowSubtitle(true);
  f.GetTags().AddValue("TAL", "Album");
  // Called only for its side effect, so that Close has a slice to remove.
  f.GetSlice();

  f.Close();
  EXPECT_EQ(f.GetMediaSource(), kMediaSourceDvd);
  EXPECT_EQ(f.GetDvdInfo().GetTitle(), 4);
  EXPECT_TRUE(f.GetShowSubtitle());
  EXPECT_EQ(f.GetTags().GetValueCount(), 1);
  EXPECT_STREQ(f.GetFilePath().GetFilePath(), "");
  EXPECT_STREQ(f.GetOutputFile().GetFilePath(), "");
  EXPECT_EQ(f.GetFileSourceId(), GUID_NULL);
  EXPECT_EQ(f.GetSplitterId(2), GUID_NULL);
  EXPECT_FALSE(f.GetChainSplitter());
  EXPECT_EQ(f.GetDuration(), 0);
  EXPECT_EQ(f.GetEstimatedSize(), 0u);
  EXPECT_EQ(f.GetStatus(), kProcessWaiting);
  // Counts cannot be negative, so a sum of 0 means that each of the three lists is empty.
  EXPECT_EQ(f.GetVideoTrackCount() + f.GetAudioTrackCount() + f.GetSliceCount(), 0);
  // The choice was 1 and has to be reset along with the tracks it pointed into.
  EXPECT_EQ(f.GetSelectAudio(), 0);
}

TEST(MediaFile, RemovalsHandOwnershipBack) {
  CMediaList2 list;
  CMediaFile2* file = new CMediaFile2;
  list.AddFile(file);
  EXPECT_EQ(list.GetFileIndex(file), 0);
  // The list lets go of the file without destroying it; the test goes on using it and deletes it
  // at the end.
  list.RemoveFile(file);
  EXPECT_EQ(list.GetFileIndex(file), -1);
  EXPECT_EQ(list.GetFile(0), nullptr);

  CSliceDuration2* slice = file->GetSlice();
  file->RemoveSlice(slice);
  EXPECT_EQ(file->GetSliceIndex(slice), -1);
  // The slice no longer belongs to the file, so deleting both does not free it twice.
  delete slice;
  delete file;
}

TEST(MediaFile, CopiesAreDeep) {
  CMediaFile2 f;
  f.AddVideoTrack(new CVideoTrack);
  f.GetSlice();
  f.GetFilePath().SetFilePath("/a.avi");
  CMediaFile2 copy(f);
  // Each file frees its own tracks and slices, so a copy that shared the pointers would free them
  // twice.
  EXPECT_NE(copy.GetVideoTrack(0), f.GetVideoTrack(0));
  EXPECT_NE(copy.GetSliceAt(0), f.GetSliceAt(0));
  copy.GetFilePath().SetFilePath("/b.avi");
  EXPECT_STREQ(f.GetFilePath().GetFilePath(), "/a.avi");
  CMediaFile2 assigned;
  assigned = f;
  EXPECT_EQ(assigned.GetVideoTrackCount(), 1);
  // Comparing the saved streams covers all saved fields at once, including ones added later.
  EXPECT_EQ(model_test::Stream(assigned), model_test::Stream(f));
}

}  // namespace

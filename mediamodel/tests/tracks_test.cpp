// Stream formats, tracks, aspect ratios and transformations: validations,
// side effects in their order, summaries and the crop rules.
#include <gtest/gtest.h>

#include <vector>

#include "corekit/persist/EnumMap.h"
#include "mediamodel/AudioTrack.h"
#include "mediamodel/SubtitleTrack.h"
#include "mediamodel/VideoTrack.h"
#include "mediamodel/tests/model_test_support.h"

using model_test::Codes;

namespace {

using Log = std::vector<LONG>;

TEST(AspectRatio, RatiosSnapAndTheOriginalSetsTheInput) {
  CAspectRatioInfo2 a;
  NotifyLog log;
  a.AddListener(&log);
  // 1.33335 lies within the snapping distance of 4/3, so the exact quotient is stored and the
  // exact comparisons below can hold. The input takes over the snapped original, which is why its
  // code follows that of the original.
  EXPECT_TRUE(a.SetOriginal(1.33335));
  EXPECT_EQ(a.GetOriginal(), 4.0 / 3.0);
  EXPECT_EQ(a.GetInput(), 4.0 / 3.0);
  EXPECT_EQ(a.GetScaling(), kVideoScalingLetterBox);  // the output is still 0
  EXPECT_EQ(Codes(log), (Log{FourCC("aspr"), FourCC("asps")}));

  log.entries.clear();
  // The output now equals the input, so the mode goes from letter box to stretch. The ratio is
  // announced first and the mode it brings about second.
  EXPECT_TRUE(a.SetOutput(4.0 / 3.0));
  EXPECT_EQ(a.GetScaling(), kVideoScalingStretch);
  EXPECT_EQ(Codes(log), (Log{FourCC("aspt"), FourCC("aspu")}));

  log.entries.clear();
  // Setting the value already held returns false and tells listeners nothing.
  EXPECT_FALSE(a.SetOutput(4.0 / 3.0));
  EXPECT_TRUE(log.entries.empty());
  // Equal ratios still allow another mode until a ratio changes again.
  EXPECT_TRUE(a.SetScaling(kVideoScalingPanScan));
  EXPECT_EQ(a.GetScaling(), kVideoScalingPanScan);
  // The log is declared after the object and so destroyed before it. Removing it here keeps the
  // object from holding the address of a dead listener.
  a.RemoveListener(&log);
}

TEST(AspectRatio, SnappingTable) {
  struct {
    double in;
    double out;
  } cases[] = {{1.7778, 16.0 / 9.0}, {1.77775, 16.0 / 9.0}, {1.3334, 4.0 / 3.0}, {1.5, 1.5}, {1.7770, 1.7770}, {0, 0}};
  // 1.3334 is about 0.00007 away from 4/3 and snaps, while 1.7770 is about 0.0008 away from 16/9
  // and stays. Any tolerance shared by both ratios has to lie between these distances. Zero, the
  // unset ratio, passes through unchanged.
  for (const auto& c : cases) {
    CAspectRatioInfo2 a;
    EXPECT_EQ(a.ValidateAspectRatio(c.in), c.out) << c.in;
  }
}

// In the first row the original snaps, so it replaces the stored input 1.5. In the second the
// original stays at 1.5, so the input keeps its own value and is snapped by itself. The third
// needs no correction and announces only the whole object.
TEST(AspectRatio, LoadSnapsStoredRatiosAndCopiesASnappedOriginalIntoTheInput) {
  struct {
    double original, input, output;
    double wantOriginal, wantInput, wantOutput;
    std::vector<LONG> codes;  // before the announcement of the whole object
  } cases[] = {
      {1.77775, 1.5, 1.25, 16.0 / 9.0, 16.0 / 9.0, 1.25, {FourCC("aspr"), FourCC("asps")}},
      {1.5, 1.3334, 1.77775, 1.5, 4.0 / 3.0, 16.0 / 9.0, {FourCC("asps"), FourCC("aspt")}},
      {1.5, 1.25, 1.75, 1.5, 1.25, 1.75, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.original);
    KeyedStorage storage;
    // The keys are written by hand because the setter for the original would snap its value before
    // it could be saved, leaving Load nothing to correct.
    storage.EnterObject("object");
    storage.Save("original", c.original);
    storage.Save("input", c.input);
    storage.Save("output", c.output);
    storage.Save("scaling", static_cast<LONG>(kVideoScalingPanScan));
    storage.LeaveObject();

    CAspectRatioInfo2 a;
    NotifyLog log;
    a.AddListener(&log);
    a.Load("object", storage);
    EXPECT_EQ(a.GetOriginal(), c.wantOriginal);
    EXPECT_EQ(a.GetInput(), c.wantInput);
    EXPECT_EQ(a.GetOutput(), c.wantOutput);
    // The stored mode survives although loading may change ratios: unlike the setters, Load does
    // not derive the mode again, and no mode code is expected.
    EXPECT_EQ(a.GetScaling(), kVideoScalingPanScan);
    // The checks below read the last entry, which an empty log does not have, so the test must
    // stop here in that case.
    ASSERT_FALSE(log.entries.empty());
    std::vector<LONG> codes;
    for (size_t i = 0; i + 1 < log.entries.size(); ++i) codes.push_back(log.entries[i].code);
    EXPECT_EQ(codes, c.codes);
    EXPECT_EQ(log.entries.back().code, kObjectChangedNotify);
    a.RemoveListener(&log);
  }
}

TEST(AspectRatio, EnumTextsAndAssignmentAnnouncesTheWholeObject) {
  CAspectRatioInfo2 a;
  CEnumMap map;
  ASSERT_TRUE(a.GetEnumText("scaling", map));
  // The count is asserted before an entry is looked up and dereferenced.
  ASSERT_EQ(map.GetCount(), 3);
  EXPECT_STREQ(map.Find(1)->GetText(), "Pan & Scan / Tilt & Scan");
  CEnumMap none;
  EXPECT_FALSE(a.GetEnumText("input", none));

  CVideoTransformation t, other;
  NotifyLog log;
  t.AddListener(&log);
  // Assignment keeps the listeners of the target and sends one code for the whole object instead
  // of one for each field.
  t = other;
  EXPECT_EQ(Codes(log), Log{kObjectChangedNotify});
  CVideoTransformation copy(t);  // silent, and without listeners
  EXPECT_EQ(copy.GetListenerCount(), 0);
  EXPECT_TRUE(t.SetFlip(kImageFlipHorizontal));
  EXPECT_TRUE(t.SetRotate(kImageRotationRight));
  // The log was not cleared, so the single leading object code also shows that making the copy
  // announced nothing.
  EXPECT_EQ(Codes(log), (Log{kObjectChangedNotify, FourCC("vitr"), FourCC("vits")}));
  t.RemoveListener(&log);
}

TEST(StreamFormats, FrameRateAndSharedInterlaceCode) {
  CVideoInfo2 v;
  NotifyLog log;
  v.AddListener(&log);
  EXPECT_TRUE(v.SetFrameRate(25));
  // A negative rate is stored as 0. From 25 that is a change and is announced; the following -1
  // also becomes 0, which is no change, so only two rate codes appear.
  EXPECT_TRUE(v.SetFrameRate(-5));
  EXPECT_EQ(v.GetFrameRate(), 0);
  EXPECT_FALSE(v.SetFrameRate(-1));
  EXPECT_TRUE(v.SetInterlaced(true));
  EXPECT_TRUE(v.SetTopFieldFirst(true));
  // Both interlace setters send the same code, so a listener has to read the fields to learn which
  // one changed.
  EXPECT_EQ(Codes(log), (Log{FourCC("vif5"), FourCC("vif5"), FourCC("vif4"), FourCC("vif4")}));
  v.RemoveListener(&log);
}

TEST(Tracks, SummariesAndDecoding) {
  CAudioTrack audio;
  audio.GetAudioInfo().SetSampleRate(44100);
  audio.GetAudioInfo().SetChannel(2);
  EXPECT_STREQ(audio.GetSummary(), "44100hz, 2ch");
  // Without channels the summary gives up the sample rate too, although 44100 is still set.
  audio.GetAudioInfo().SetChannel(0);
  EXPECT_STREQ(audio.GetSummary(), "Unknown");

  CVideoTrack video;
  video.GetVideoInfo().SetWidth(720);
  video.GetVideoInfo().SetHeight(576);
  video.GetVideoInfo().SetFrameRate(25);
  EXPECT_STREQ(video.GetSummary(), "720x576, 25.00fps");
  EXPECT_STREQ(CSubtitleTrack().GetSummary(), "");
  EXPECT_STREQ(CMediaTrack().GetSummary(), "");

  CMediaTrack track;
  // Either a decoder other than the null GUID or the uncompressed flag is enough for a track to
  // count as decoded.
  EXPECT_FALSE(track.IsDecoded());
  track.SetDecoder(GUID{1, 0, 0, {0}});
  EXPECT_TRUE(track.IsDecoded());
  CMediaTrack raw;
  raw.SetUncompressed(true);
  EXPECT_TRUE(raw.IsDecoded());
}

// Each test gets a new track of 640x480 at 4:3 whose crop has not been read or set yet.
class CropTrack : public ::testing::Test {
 protected:
  void SetUp() override {
    track.GetVideoInfo().SetWidth(640);
    track.GetVideoInfo().SetHeight(480);
    track.GetAspectRatio().SetOriginal(4.0 / 3.0);
  }
  CVideoTrack track;
};

TEST_F(CropTrack, FirstReadGivesTheFullPicture) {
  EXPECT_EQ(track.GetCropRight(), 640);
  EXPECT_EQ(track.GetCropBottom(), 480);
  EXPECT_EQ(track.GetCropLeft(), 0);
  EXPECT_EQ(track.GetCropTop(), 0);
}

TEST_F(CropTrack, EdgesStayInOrderAndRatiosFollowTheCrop) {
  EXPECT_TRUE(track.SetCropLeft(80));
  EXPECT_EQ(track.GetCropRight(), 640);  // a first set starts from the full picture
  // Cropping 80 of 640 columns leaves 560, so the ratio shrinks to 4/3 * 560/640, about 1.167.
  // Input and output both follow, and being equal they select stretch.
  EXPECT_DOUBLE_EQ(track.GetAspectRatio().GetInput(), 4.0 / 3.0 * 560.0 / 640.0);
  EXPECT_DOUBLE_EQ(track.GetAspectRatio().GetOutput(), 4.0 / 3.0 * 560.0 / 640.0);
  EXPECT_EQ(track.GetAspectRatio().GetScaling(), kVideoScalingStretch);

  // The picture keeps at least one column: with left at 80, a right edge of 80 becomes 81.
  EXPECT_TRUE(track.SetCropRight(80));
  EXPECT_EQ(track.GetCropRight(), 81);
  // Left is limited to the last column, 639, and then pushes right from 81 to 640 so that one
  // column remains.
  EXPECT_TRUE(track.SetCropLeft(700));
  EXPECT_EQ(track.GetCropLeft(), 639);
  EXPECT_EQ(track.GetCropRight(), 640);

  EXPECT_TRUE(track.SetCropTop(20));
  EXPECT_TRUE(track.SetCropBottom(10));
  EXPECT_EQ(track.GetCropBottom(), 21);
  // 21 is what the corrected value already was, so this is no change.
  EXPECT_FALSE(track.SetCropBottom(21));
}

TEST_F(CropTrack, ChangeCodesOfACropInTheirOrder) {
  // Reading an edge fills in the crop before the listener is attached, which keeps that first step
  // out of the log.
  track.GetCropRight();  // the full picture first
  NotifyLog log;
  track.AddListener(&log);
  EXPECT_TRUE(track.SetCropLeft(639));
  track.RemoveListener(&log);
  // right was 640 and stays: only the left edge is announced
  EXPECT_EQ(Codes(log), Log{FourCC("vtrl")});
}

// With a size of 0 there is no last column to limit an edge to; computing size minus one could
// wrap around. The setters refuse instead and announce nothing.
TEST(Crop, UnknownFrameSizeKeepsTheCropAndDoesNotUnderflow) {
  CVideoTrack track;
  NotifyLog log;
  track.AddListener(&log);
  EXPECT_FALSE(track.SetCropLeft(100));
  EXPECT_FALSE(track.SetCropTop(100));
  EXPECT_FALSE(track.SetCropRight(300));
  EXPECT_FALSE(track.SetCropBottom(200));
  EXPECT_EQ(track.GetCropLeft(), 0);
  EXPECT_EQ(track.GetCropRight(), 0);
  EXPECT_EQ(track.GetCropBottom(), 0);
  EXPECT_TRUE(log.entries.empty());
  track.RemoveListener(&log);

  // Once the size is known the crop starts from the full picture.
  track.GetVideoInfo().SetWidth(320);
  track.GetVideoInfo().SetHeight(240);
  // The refused calls above must not have marked the crop as set, or these reads would still give
  // 0.
  EXPECT_EQ(track.GetCropRight(), 320);
  EXPECT_EQ(track.GetCropBottom(), 240);
  EXPECT_TRUE(track.SetCropLeft(100));
  EXPECT_EQ(track.GetCropLeft(), 100);
}

TEST(Crop, LoadKeepsStoredValuesUnchecked) {
  CVideoTrack source;
  source.GetVideoInfo().SetWidth(640);
  source.GetVideoInfo().SetHeight(480);
  source.GetAspectRatio().SetOriginal(1.5);
  source.SetCropLeft(10);
  source.SetCropRight(600);
  // A narrower frame afterwards: the stored crop lies outside it.
  source.GetVideoInfo().SetWidth(320);
  CVideoTrack loaded;
  ASSERT_TRUE(BinaryRoundTrip(source, loaded));
  // 600 exceeds the new width of 320, so limiting the edge to the frame while loading would show
  // up here.
  EXPECT_EQ(loaded.GetCropRight(), 600);
  EXPECT_EQ(loaded.GetAspectRatio().GetInput(), source.GetAspectRatio().GetInput());
}

TEST(Crop, CopiesAreIndependent) {
  CVideoTrack a;
  a.GetVideoInfo().SetWidth(640);
  a.GetVideoInfo().SetHeight(480);
  a.SetCropLeft(8);
  CVideoTrack b(a);
  // Both the crop and the nested video information are changed in the copy, to show that neither
  // is shared with the source.
  b.SetCropLeft(16);
  b.GetVideoInfo().SetWidth(100);
  EXPECT_EQ(a.GetCropLeft(), 8);
  EXPECT_EQ(a.GetVideoInfo().GetWidth(), 640);
}

}  // namespace

// Output size estimates of files for an output description, and the
// monitors that keep a list's estimates current.
#include "studioui/runtime/EstimateSize.h"

#include <gtest/gtest.h>

#include "graphengine/catalog/WmProfiles.h"
#include "studio_test_support.h"

using namespace studio_test;

namespace {

// Every test starts from a fresh mOutput and changes it in place, so a setting turned off in one
// test does not reach the next. Both streams are wanted unless a test says otherwise, which is why
// the full figure below is 500000 + 128000 = 628000.
class EstimateSizeTest : public StudioFixture {
 protected:
  // An MP4 output: video at 500000 bit/s with a bitrate control, AAC audio
  // at 128000 bit/s.
  EstimateSizeTest() {
    mOutput.SetSplitterType(kSplitterMpeg4);
    mOutput.GetVideoOutput().SetEncoderControl(kEncoderCbr);
    mOutput.GetVideoOutput().SetBitrate(500000);
    // The display name is what automatic audio settings look the codec up by; with them off, the
    // bitrate set below counts as it stands.
    mOutput.GetAudioOutput().SetDisplayName("AAC");
    mOutput.GetAudioOutput().SetBitrate(128000);
  }

  // A file with one slice of that length.
  static void AddSlice(CMediaFile2& file, double seconds) {
    auto* slice = new CSliceDuration2;
    slice->SetEnd(seconds);
    file.AddSlice(slice);
  }

  CMediaOutput2 mOutput;
};

TEST_F(EstimateSizeTest, SizeRoundsKilobytesOfEightThousandBits) {
  // Kilobytes are seconds * bitrate / 8000, rounded to nearest with a half going up: 60 * 128000 /
  // 8000 = 960, 4000 / 8000 = 0.5 gives 1, and 3999 / 8000 gives 0. The last row comes to 5e14,
  // far beyond a ULONG, and must stop at the largest value instead of wrapping.
  struct Row {
    double seconds;
    ULONG bitrate;
    ULONG kb;
  } rows[] = {{60, 128000, 960}, {1, 4000, 1}, {1, 3999, 0}, {0, 128000, 0}, {1e9, 4000000000u, 0xFFFFFFFFu}};
  for (const Row& r : rows) EXPECT_EQ(UEstimateSize::SizeInKb(r.seconds, r.bitrate), r.kb) << r.seconds;
}

TEST_F(EstimateSizeTest, BitrateCountsTheWantedStreamsTheFileHas) {
  CMediaFile2 audioOnly, withVideo;
  MakeFile(audioOnly, "/in/a.wav");
  MakeFile(withVideo, "/in/v.avi", 320, 240);
  // With no file to look at, each wanted stream is assumed present; with a file, a wanted stream
  // it lacks adds nothing.
  EXPECT_EQ(UEstimateSize::GetBitrate(nullptr, &mOutput), 628000u);
  EXPECT_EQ(UEstimateSize::GetBitrate(&withVideo, &mOutput), 628000u);
  EXPECT_EQ(UEstimateSize::GetBitrate(&audioOnly, &mOutput), 128000u);
  mOutput.SetWantsAudio(false);
  EXPECT_EQ(UEstimateSize::GetBitrate(&withVideo, &mOutput), 500000u);
  EXPECT_EQ(UEstimateSize::GetBitrate(nullptr, nullptr), 0u);
}

TEST_F(EstimateSizeTest, OnlyTheBitrateEncoderControlsGiveAVideoPart) {
  CMediaFile2 file;
  MakeFile(file, "/in/v.avi", 320, 240);
  for (LONG control : std::initializer_list<LONG>{kEncoderCbr, kEncoderVbr, kEncoderVbrPeak, kEncoderCbr2, kEncoderVbr2,
                                                  kEncoderVbrPeak2}) {
    mOutput.GetVideoOutput().SetEncoderControl(static_cast<EEncoderControl>(control));
    EXPECT_EQ(UEstimateSize::GetBitrate(&file, &mOutput), 628000u) << control;
  }
  // The control is compared as a whole value, not bit by bit: two accepted values or-ed together
  // are not accepted. For a file with video such a control makes the whole estimate 0, dropping
  // the 128000 of audio too.
  for (LONG control : {LONG{kEncoderQuality}, LONG{kEncoderCbr | kEncoderVbr}}) {
    mOutput.GetVideoOutput().SetEncoderControl(static_cast<EEncoderControl>(control));
    EXPECT_EQ(UEstimateSize::GetBitrate(&file, &mOutput), 0u) << control;
  }
}

TEST_F(EstimateSizeTest, AutomaticAudioAsksTheCodecForTheFilesSelectedTrack) {
  mOutput.SetWantsVideo(false);
  CAudioOutput2& audio = mOutput.GetAudioOutput();
  audio.SetAutoSettings(true);
  audio.SetQuality(100);
  CMediaFile2 stereo, silent;
  MakeFile(stereo, "/in/a.wav", 0, 0, 25, 4.0 / 3.0, 44100, 2);
  MakeFile(silent, "/in/s.avi", 320, 240, 25, 4.0 / 3.0, 0);
  ULONG expected = 0;
  ULONG rate = 44100;
  USHORT channels = 2, bits = 16;
  // The expected bitrate comes from the codec itself, called with the values of the stereo file,
  // so the test holds no figure of the codec's table. The check for non-zero keeps the comparison
  // from passing on two zeros.
  mAac->FindBestFit(rate, channels, bits, expected, 100);
  ASSERT_NE(expected, 0u);
  EXPECT_EQ(UEstimateSize::GetBitrate(&stereo, &mOutput), expected);
  // No file, a file without audio and an unknown codec each leave nothing to ask, and the fixed
  // 128000 still set in the output is not used instead.
  EXPECT_EQ(UEstimateSize::GetBitrate(nullptr, &mOutput), 0u);
  EXPECT_EQ(UEstimateSize::GetBitrate(&silent, &mOutput), 0u);
  audio.SetDisplayName("No Such Codec");
  EXPECT_EQ(UEstimateSize::GetBitrate(&stereo, &mOutput), 0u);
}

TEST_F(EstimateSizeTest, ProfileTypesTakeTheProfilesBitrateWhateverTheStreams) {
  CWmProfilesInfo catalogue;
  auto* profile = new CMediaProfile;
  profile->SetName("Portable");
  profile->SetBitrate(256000);
  // The estimate is never handed this catalogue; it reaches the profile by the version and name
  // set in the output, so both must match what is added here.
  catalogue.Add(9)->AddProfile(profile);
  mOutput.GetWmOutput().SetVersion(9);
  mOutput.GetWmOutput().SetProfile("Portable");
  CMediaFile2 audioOnly;
  MakeFile(audioOnly, "/in/a.wav");
  int rows = 0;
  for (ESplitterType type : {kSplitterWmvProfile, kSplitterWmvProfileResized, kSplitterWmvProfileCustom}) {
    // A type that is not registered is skipped, and the count of rows checked at the end keeps the
    // test from passing with every type skipped.
    if (!CFormatTypes::sFormatTypes->FindFileType(type)) continue;
    ++rows;
    mOutput.SetSplitterType(type);
    EXPECT_EQ(UEstimateSize::GetBitrate(&audioOnly, &mOutput), 256000u) << type;
    mOutput.GetWmOutput().SetProfile("Missing");
    EXPECT_EQ(UEstimateSize::GetBitrate(&audioOnly, &mOutput), 0u) << type;
    // Puts the valid name back for the next type in the loop.
    mOutput.GetWmOutput().SetProfile("Portable");
  }
  EXPECT_GT(rows, 0);
}

TEST_F(EstimateSizeTest, FileEstimateUsesSlicesAndMonitorsTheConversionDuration) {
  CMediaFile2 file;
  MakeFile(file, "/in/a.wav");
  file.SetDuration(60);
  mOutput.SetWantsVideo(false);
  UEstimateSize::EstimateSize(&file, &mOutput);
  EXPECT_EQ(file.GetEstimatedSize(), 0u);  // no slices

  CPersistList files;
  CMediaBatchEstimateSizeMonitor monitor;
  monitor.SetMediaOutput(&mOutput);
  monitor.SetFileList(&files);
  auto* added = new CMediaFile2;
  MakeFile(*added, "/in/b.wav");
  added->SetDuration(60);
  // The monitor is bound before the file is added, so the addition itself triggers the estimate:
  // 60 * 128000 / 8000 = 960.
  files.Add(added);
  EXPECT_EQ(added->GetEstimatedSize(), 960u);  // the whole duration
  monitor.UpdateFile(&file, 0);
  EXPECT_EQ(file.GetEstimatedSize(), 960u);

  AddSlice(file, 30);
  // The direct estimate counts the slice's 30 s and not the file's 60 s: 30 * 128000 / 8000 = 480.
  UEstimateSize::EstimateSize(&file, &mOutput);
  EXPECT_EQ(file.GetEstimatedSize(), 480u);
}

TEST_F(EstimateSizeTest, MonitorReestimatesWhenAWatchedSettingChanges) {
  CFileBatch2 batch;
  CMediaOutput2& output = batch.GetMediaOutput();
  output.SetSplitterType(kSplitterMpeg4);
  output.SetWantsVideo(false);
  output.GetAudioOutput().SetBitrate(128000);
  auto* file = new CMediaFile2;
  MakeFile(*file, "/in/a.wav");
  file->SetDuration(60);
  // Added before the monitor is bound, so the estimate stays 0 until a setting changes.
  batch.GetMediaList().GetFiles().Add(file);

  CFileBatchEstimateSizeMonitor monitor;
  monitor.SetFileBatch(&batch);
  EXPECT_EQ(file->GetEstimatedSize(), 0u);  // binding alone estimates nothing
  output.GetAudioOutput().SetBitrate(64000);
  EXPECT_EQ(file->GetEstimatedSize(), 480u);
  output.SetWantsVideo(true);
  // This control gives 0 for a file with video, but here there is no video stream to judge, so the
  // audio's 60 * 64000 / 8000 = 480 stands.
  output.GetVideoOutput().SetEncoderControl(kEncoderQuality);
  output.GetVideoOutput().SetBitrate(1000000);  // the file has no video
  EXPECT_EQ(file->GetEstimatedSize(), 480u);

  monitor.SetFileBatch(nullptr);
  // A monitor still bound would raise the estimate to 960 here.
  output.GetAudioOutput().SetBitrate(128000);
  EXPECT_EQ(file->GetEstimatedSize(), 480u);  // unbound
}

}  // namespace

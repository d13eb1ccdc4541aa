// A sync to the PSP of the shipped catalogue: its MPEG-4 rule writes each
// video in the player's own form into MP_ROOT/100MNV01 on its stick, under
// the numbered names the player lists, each with its 120 x 90 thumbnail
// beside it; read back with FFmpeg's demuxers.
#include <gtest/gtest.h>

#include "app/wintests/sync_fixture.h"
#include "platform/codecs/testing/MediaProbe.h"

namespace {

using namespace lyrafold_test;

// Built on SyncWorld directly, not SyncFixture, so the library holds just two playable clips and
// no protected files; that is why the test can demand an empty failed-files list.
class SyncPsp : public ::testing::Test, public SyncWorld {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Start());
    // WriteDocument below names this target and its rules, so it is added first.
    CTargetDecisions::sDecisions->AddPSPTarget();
    for (const char* folder : {"MP_ROOT/100MNV01", "MUSIC", "PICTURE"}) fs::create_directories(drive + "/" + folder);
    // The clips differ in container, codecs and shape (4:3 here, 16:9 next), and neither has the
    // 24000 Hz sound the test expects, so both must be resampled.
    ASSERT_TRUE(AddMedia("square.mp4", {"mp4", "libx264", "aac", 2.0, 320, 240, 25, 25, 44100, 2}));
    ASSERT_TRUE(AddMedia("wide.avi", {"avi", "mjpeg", "pcm_s16le", 2.0, 640, 360, 25, 25, 48000, 2}));
    WriteLibrary({"square.mp4", "wide.avi"});
    ASSERT_TRUE(WriteDocument("PSP", "MPEG-4 for PSP, 320 x 240", "MP3 for PSP"));
    AnswerBoxesGoingOn([this](const char* text) { boxes.push_back(text); });
  }
  void TearDown() override {
    // The callback from SetUp writes into this fixture's boxes, so it must not outlive the test.
    SetMessageBoxHook(nullptr);
    Stop();
  }
  std::vector<std::string> boxes;
};

TEST_F(SyncPsp, EachVideoIsANumberedPspMovieWithItsThumbnail) {
  auto dialog = OpenDialog();
  // Declared before the click because its timer has to be running during RunSync: a failed-files
  // dialog is modal and would otherwise wait for a user.
  FailedFilesCloser closer;
  mfc::testing::Click(&dialog->GetSyncButton());
  ASSERT_TRUE(RunSync(*dialog));
  EXPECT_TRUE(closer.listed.empty());

  const std::string folder = drive + "/MP_ROOT/100MNV01/";
  for (const char* name : {"M4V10001", "M4V10002"}) {
    SCOPED_TRACE(name);
    const auto movie = codecs::testing::ProbeFile(folder + name + ".MP4");
    ASSERT_TRUE(movie.opened) << "no movie";
    EXPECT_EQ(movie.format, "mov,mp4,m4a,3gp,3g2,mj2");
    // A missing brand compares as "" and fails here, where at() alone would throw.
    EXPECT_EQ(movie.tags.count("major_brand") ? movie.tags.at("major_brand") : "", "MSNV") << "the player's own form";
    EXPECT_EQ(codecs::testing::Codecs(movie), (std::vector<std::string>{"mpeg4", "aac"}));
    const auto* picture = codecs::testing::FirstStream(movie, false);
    const auto* sound = codecs::testing::FirstStream(movie, true);
    ASSERT_TRUE(picture && sound);
    EXPECT_EQ(picture->width, 320);
    // Holds for the wide clip too: 640 x 360 scaled to 320 across is only 180 high, yet the frame
    // must be 240.
    EXPECT_EQ(picture->height, 240);
    EXPECT_EQ(picture->decodeErrors, 0);
    EXPECT_EQ(sound->sampleRate, 24000);
    EXPECT_NEAR(movie.duration, 2.0, 0.2);

    const auto thumbnail = codecs::testing::ProbeFile(folder + name + ".THM");
    ASSERT_TRUE(thumbnail.opened) << "no thumbnail";
    ASSERT_EQ(thumbnail.streams.size(), 1u);
    EXPECT_EQ(thumbnail.streams[0].codec, "mjpeg");
    EXPECT_EQ(thumbnail.streams[0].width, 120);
    EXPECT_EQ(thumbnail.streams[0].height, 90);
  }
  // Two sources give two numbers; a third would mean that one was written twice.
  EXPECT_FALSE(Has("MP_ROOT/100MNV01/M4V10003.MP4"));
}

}  // namespace

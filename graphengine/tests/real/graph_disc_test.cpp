// The disc input sets and players with the platform's DVD Navigator and
// Audio CD Reader: on a DVD-Video folder authored here and a CD image
// attached as the drive at adapter 0, target 0, and where there is no disc:
// the failures they report, and what the players answer before they have a
// graph.
#include <gtest/gtest.h>

#include "graphengine/catalog/SplitterInfo.h"
#include "graphengine/control/DiscPlaybackAdministrators.h"
#include "graphengine/graph/DirectShowGraph.h"
#include "graphengine/graph/DiscInputFilters.h"
#include "graphengine/graph/OutputFilters.h"
#include "platform/codecs/filters/CdReader.h"
#include "platform/codecs/filters/Filters.h"
#include "platform/codecs/testing/DiscMaker.h"
#include "platform/dshow/runtime.h"
#include "platform/win32/testing/TempHome.h"

namespace {

// The disc sets are built over this graph, while the players in the second test get no graph from
// outside. The catalogue is declared before the graph and so outlives it.
class Discs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dshow::LinkRuntime());
    codecs::RegisterFilters();
    ASSERT_TRUE(graph.Create());
  }
  void TearDown() override { graph.Release(); }
  win32::testing::TempHome home;
  CSplitterInfo catalogue;  // the program's: the CD set finds its source through it
  CDirectShowGraph graph;
};

TEST_F(Discs, WithoutTheDevicesTheSetsFailWithTheirTexts) {
  CDvdInputFilters2 dvd(&graph);
  dvd.SetFilePath("/nowhere/VIDEO_TS/VIDEO_TS.IFO");
  // Asked before CreateAndConnect, the set answers with an empty string instead of failing. The
  // title count after the failed build is likewise 0.
  EXPECT_EQ(dvd.GetAudioStream(0), "") << "no navigator yet";
  EXPECT_EQ(dvd.GetInputId(), CDvdInputFilters2::kDvdNavigator);
  EXPECT_FALSE(dvd.CreateAndConnect());
  EXPECT_EQ(dvd.GetErrorText(), "Unable to create input filters.");
  EXPECT_EQ(dvd.GetTitleCount(), 0u);

  CAudioCdInputFilters2 cd(&graph);
  // The id is set to the DVD one on purpose. The error text still names the audio CD reader, which
  // shows that the set ignores the id it was given.
  cd.SetInputId(CDvdInputFilters2::kDvdNavigator);  // not what the set creates
  EXPECT_FALSE(cd.CreateAndConnect());
  EXPECT_EQ(cd.GetErrorText(), "Unable to create audio CD reader.");
}

TEST_F(Discs, PlayersAnswerNothingBeforeTheyAreBuilt) {
  CAudioCdPlaybackAdministrator2 cd;
  // 255 stands for no choice, since 0 is a valid adapter number and is used as one in the CD test
  // below.
  EXPECT_EQ(cd.GetAdapterId(), 255) << "no adapter chosen";
  EXPECT_EQ(cd.GetPosition(), 0.0);
  EXPECT_FALSE(cd.Create());

  CDvdPlaybackAdministrator2 dvd;
  dvd.SetFilePath("/nowhere/VIDEO_TS");
  EXPECT_EQ(dvd.GetTitleCount(), 0u);
  EXPECT_EQ(dvd.GetChapterCount(1), 0u);
  EXPECT_EQ(dvd.GetAudioStreamCount(), 0);
  EXPECT_EQ(dvd.GetAudioStream(0), "");
  EXPECT_EQ(dvd.GetSubpicStream(0), "");
  EXPECT_FALSE(dvd.GetSupicOn());
  EXPECT_EQ(dvd.GetDuration(), 0.0);
  EXPECT_FALSE(dvd.Create());
  // The same text the DVD set gives in the test above: the player passes on its input set's
  // reason.
  EXPECT_EQ(dvd.GetErrorText(), "Unable to create input filters.");
}

TEST_F(Discs, TheDvdSetReadsAnAuthoredFolderAndAnswersForItsTitle) {
  const std::string folder = home.Path("disc");
  codecs::testing::DvdContent disc;
  // Two start times make two chapters, which is the count expected for title 0 below. The language
  // code de comes back as the name German.
  disc.chapters = {0, 1.5};
  disc.audioLanguage = "de";
  std::string error;
  ASSERT_TRUE(codecs::testing::WriteDvdFolder(folder, disc, &error)) << error;

  CDvdInputFilters2 dvd(&graph);
  dvd.SetFilePath((folder + "/VIDEO_TS/VIDEO_TS.IFO").c_str());
  ASSERT_TRUE(dvd.CreateAndConnect()) << dvd.GetErrorText().c_str();
  EXPECT_EQ(dvd.GetTitleCount(), 1u);
  EXPECT_EQ(dvd.GetChapterCount(0), 2u) << "titles from 0 here";
  EXPECT_EQ(dvd.GetAudioStreamCount(), 1);
  EXPECT_EQ(dvd.GetAudioStream(0), "German");
  // The disc has one audio stream, so index 1 is just past the end and gives an empty string.
  EXPECT_EQ(dvd.GetAudioStream(1), "");
  EXPECT_EQ(dvd.GetAngleCount(), 1);
  EXPECT_EQ(dvd.GetSubpicStreamCount(), 0);
  EXPECT_FALSE(dvd.GetSupicOn());
  dvd.PlayChapter(0, 1);
  // Both sets of this test use the same graph, so the first one gives up its filters before the
  // second is built.
  dvd.Release();

  // The disc's folder itself names the disc as well.
  CDvdInputFilters2 byFolder(&graph);
  // This is the parent of VIDEO_TS, where the first set was given the IFO file inside it. Both
  // forms must lead to the same single title.
  byFolder.SetFilePath(folder.c_str());
  ASSERT_TRUE(byFolder.CreateAndConnect()) << byFolder.GetErrorText().c_str();
  EXPECT_EQ(byFolder.GetTitleCount(), 1u);
}

TEST_F(Discs, TheCdSetReadsTheTrackOfTheDriveAtItsAddress) {
  const std::string cue = codecs::testing::WriteCdImage(home.Path("album"), {1.0, 2.0});
  ASSERT_FALSE(cue.empty());
  // The drive is attached at adapter 0, target 0, the same pair the set is given below. The image
  // must have been written first, as the drive is opened on its cue file.
  ASSERT_TRUE(codecs::testing::AttachCdDrive(0, 0, cue));

  CAudioCdInputFilters2 cd(&graph);
  cd.SetAdapterId(0);
  cd.SetScsiId(0);
  // Track numbers count from 0 here: the image has two tracks, so 1 is the last one and 2, tried
  // further down, is already past the end.
  cd.SetTrackNumber(1);
  ASSERT_TRUE(cd.CreateAndConnect()) << cd.GetErrorText().c_str();
  EXPECT_EQ(cd.GetInputId(), ownfilters::kAudioCdReader);
  EXPECT_EQ(cd.GetAudioPinCount(kOutputProcessing), 1);
  cd.Release();

  CAudioCdInputFilters2 missing(&graph);
  missing.SetAdapterId(0);
  missing.SetTrackNumber(2);
  EXPECT_FALSE(missing.CreateAndConnect()) << "the disc has two tracks";
  EXPECT_EQ(missing.GetErrorText(), "Unable to create audio CD reader.");
}

}  // namespace

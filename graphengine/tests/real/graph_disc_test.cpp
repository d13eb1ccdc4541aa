// The disc input sets and players on a machine without a DVD navigator or a
// CD drive: the failures they report, and what the players answer before
// they have a graph.
#include <gtest/gtest.h>

#include "graphengine/control/DiscPlaybackAdministrators.h"
#include "graphengine/graph/DirectShowGraph.h"
#include "graphengine/graph/DiscInputFilters.h"
#include "platform/codecs/filters/Filters.h"
#include "platform/dshow/runtime.h"
#include "platform/win32/testing/TempHome.h"

namespace {

class Discs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dshow::LinkRuntime());
    codecs::RegisterFilters();
    ASSERT_TRUE(graph.Create());
  }
  void TearDown() override { graph.Release(); }
  win32::testing::TempHome home;
  CDirectShowGraph graph;
};

TEST_F(Discs, WithoutTheDevicesTheSetsFailWithTheirTexts) {
  CDvdInputFilters2 dvd(&graph);
  dvd.SetFilePath("/nowhere/VIDEO_TS/VIDEO_TS.IFO");
  EXPECT_EQ(dvd.GetAudioStream(0), "") << "no navigator yet";
  EXPECT_EQ(dvd.GetInputId(), CDvdInputFilters2::kDvdNavigator);
  EXPECT_FALSE(dvd.CreateAndConnect());
  EXPECT_EQ(dvd.GetErrorText(), "Unable to create input filters.");
  EXPECT_EQ(dvd.GetTitleCount(), 0u);

  CAudioCdInputFilters2 cd(&graph);
  cd.SetInputId(CDvdInputFilters2::kDvdNavigator);  // not what the set creates
  EXPECT_FALSE(cd.CreateAndConnect());
  EXPECT_EQ(cd.GetErrorText(), "Unable to create audio CD reader.");
}

TEST_F(Discs, PlayersAnswerNothingBeforeTheyAreBuilt) {
  CAudioCdPlaybackAdministrator2 cd;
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
  EXPECT_EQ(dvd.GetErrorText(), "Unable to create input filters.");
}

}  // namespace

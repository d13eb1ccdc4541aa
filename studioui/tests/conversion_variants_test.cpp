// The PSP and 3-D conversions: the PSP loop writes each item into the
// player's video folder below the save folder with its thumbnail beside it,
// overwriting; the scaling follows the aspect ratios; the 3-D administrator
// reads a pair through one input set with a time-out of its own.
#include "studioui/runtime/ConversionVariants.h"

#include "graphengine/graph/Bridges.h"
#include "graphengine/graph/FileInputFilters.h"
#include "graphengine/graph/FileOutputFilters.h"
#include "loop_test_support.h"
#include "mediamodel/MediaFilterIds.h"

using namespace loop_test;
using namespace studio_test;

namespace {

struct SThumbnail {
  std::string path;
  int capture = -1;
  int type = -1;
  double time = -1;
  int width = 0, height = 0;
  EFileReplace replace = kFileReplaceAsk;
};

// The PSP loop over an administrator that writes what a writer would.
class PspLoop : public CPspConversionLoop {
 public:
  std::vector<SThumbnail> seen;
  CDirectShowAdministrator2* CreateAdministratorSelf() override {
    auto* administrator = new TStandIn<CPspConversionAdministrator>;
    administrator->onPlay = [this](TStandIn<CPspConversionAdministrator>& self) {
      CFileOutputFilters2* set = self.GetFileOutputFilters();
      seen.push_back({set->GetThumbnailFilePath().c_str(), set->GetThumbnailFrameCapture(),
                      set->GetThumbnailImageType(), set->GetThumbnailCaptureTime(), set->GetThumbnailWidth(),
                      set->GetThumbnailHeight(), self.GetSaveFile().GetFileReplace()});
      std::ofstream(self.GetSaveFile().GetFilePath().c_str()) << "movie";
      std::ofstream(set->GetThumbnailFilePath().c_str()) << "thumbnail";
      return true;
    };
    return administrator;
  }
};

class ConversionVariants : public LoopFixture {};

TEST_F(ConversionVariants, PspItemsGoIntoTheVideoFolderWithTheirThumbnailReplacingOldFiles) {
  CConversionBatch batch;
  batch.GetFilePath().SetFilePath(P("E").c_str());
  batch.GetFilePath().SetFileReplace(kFileReplaceAsk);  // not asked: the player's files are replaced
  batch.GetFilePath().SetSameDirectory(true);           // not consulted
  auto* item = new CMediaConversionData;
  MakeFile(item->GetInput(), P("music/clip.avi").c_str(), 320, 240);
  item->GetInput().SetDuration(100);
  item->GetInput().GetOutputFile().SetFilePath("N.MP4");
  item->GetMediaOutput().SetSplitterType(kSplitterffMpeg4Psp);
  batch.GetConversionList().AddFile(item);
  Put(P("music/clip.avi"), "input");
  const std::string folder = P("E/MP_ROOT/100MNV01");
  Put(folder + "/N.MP4", "old movie");
  Put(folder + "/N.THM", "old thumbnail");

  PspLoop loop;
  loop.SetFilePrompter(&prompter);
  loop.SetBatch(&batch);
  ASSERT_TRUE(Run(loop));
  EXPECT_EQ(item->GetInput().GetStatus(), kProcessDone);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(std::string(loop.GetSaveFile().GetFilePath()), folder + "/N.MP4");
  ASSERT_EQ(loop.seen.size(), 1u);
  const SThumbnail& t = loop.seen[0];
  EXPECT_EQ(t.path, folder + "/N.THM");
  EXPECT_EQ(t.capture, 2);
  EXPECT_EQ(t.type, 1002);
  EXPECT_DOUBLE_EQ(t.time, 12.5);
  EXPECT_EQ(t.width, 120);
  EXPECT_EQ(t.height, 90);
  EXPECT_EQ(t.replace, kFileReplaceOverwrite);
  EXPECT_EQ(Get(folder + "/N.MP4"), "movie");
  EXPECT_EQ(Get(folder + "/N.THM"), "thumbnail");
  EXPECT_EQ(Get(P("music/clip.avi")), "input");
}

TEST_F(ConversionVariants, PspScalingFollowsTheAspectRatios) {
  struct Case {
    double input, output;
    TVideoScaling scaling;
  } cases[] = {{16.0 / 9, 4.0 / 3, kVideoScalingPanScan},
               {4.0 / 3, 16.0 / 9, kVideoScalingLetterBox},
               {4.0 / 3, 4.0 / 3, kVideoScalingLetterBox}};
  for (const Case& c : cases) {
    CPspConversionAdministrator administrator;
    CMediaFile2 file;
    MakeFile(file, "/in/clip.avi", 320, 240, 25, c.input);
    administrator.SetMediaFile(file);
    administrator.GetAspectRatio().SetOutput(c.output);
    CSaveFile2 save;
    save.SetFilePath("/device/MP_ROOT/100MNV01/clip.MP4");
    administrator.SetSaveFile(save);
    ASSERT_TRUE(administrator.CreateProcessingOutputFilters());
    CFileOutputFilters2* set = administrator.GetFileOutputFilters();
    EXPECT_EQ(set->GetVideoScaling(), c.scaling) << c.input << " into " << c.output;
    EXPECT_EQ(set->GetThumbnailFilePath(), "/device/MP_ROOT/100MNV01/clip.THM");
    EXPECT_EQ(administrator.GetThumbnailFilePath(), "/device/MP_ROOT/100MNV01/clip.THM");
  }
}

TEST_F(ConversionVariants, ThreeDimensionalPairsReadBothFilesWithTheirOwnTimeOut) {
  C3dEncodingAdministrator administrator;
  CMediaFile2 left, right;
  MakeFile(left, "/in/left.avi", 320, 240);
  left.SetFileSourceId(MediaFilterIds::kAsfReader);
  left.SetChainSplitter(true);
  MakeFile(right, "/in/right.avi", 320, 240);
  administrator.SetMediaFile(left);

  // Without a second file: the plain file input, with the ASF time-out.
  ASSERT_TRUE(administrator.CreateInputFilters());
  auto* plain = dynamic_cast<CFileInputFilters2*>(administrator.GetInputFilters());
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetFilePath(), "/in/left.avi");
  EXPECT_EQ(administrator.GetGraphMonitor().GetTimeOut(), CMediaConversionAdministrator2::kAsfTimeOut);
  administrator.ReleaseInputFilters();

  // A pair: one dual input set with the first file's ids, and a time-out of
  // its own, not the one the earlier item left.
  administrator.SetMediaFile2(right);
  ASSERT_TRUE(administrator.CreateInputFilters());
  auto* dual = dynamic_cast<CDualFileInputFilters2*>(administrator.GetInputFilters());
  ASSERT_NE(dual, nullptr);
  EXPECT_EQ(dual->GetInputId(), MediaFilterIds::kAsfReader);
  EXPECT_TRUE(dual->GetChainSplitter());
  EXPECT_EQ(administrator.GetGraphMonitor().GetTimeOut(), CMediaConversionAdministrator2::kTimeOut);
  administrator.ReleaseInputFilters();

  ASSERT_TRUE(administrator.CreateBridgeFilters());
  EXPECT_NE(dynamic_cast<CDv3dMixBridge*>(administrator.GetBridgeFilters()), nullptr);
  administrator.ReleaseBridgeFilters();
}

}  // namespace

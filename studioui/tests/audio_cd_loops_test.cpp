// The audio CD loops over a CD of twelve tracks: the conversion loop visits
// only the ticked tracks (a stood-in CD input stands for the drive), counts
// them in its text and its total, cancels the rest of the disc, and — with
// the real CD input and no reader or drive — lists every track that could not
// be read.
#include "studioui/runtime/AudioCdLoops.h"

#include "loop_test_support.h"
#include "platform/dshow/runtime.h"

using namespace loop_test;
using namespace studio_test;

namespace {

using CdStandIn = TStandIn<CAudioCdConversionAdministrator2>;

// The conversion loop over a stood-in CD input: each track is read as the
// drive would read it and ends as the test says.
class TestCdLoop : public CAudioCdConversionLoop {
 public:
  std::vector<int> numbers;
  std::vector<std::string> outputs;
  std::vector<std::string> texts;
  EEnd end = EEnd::kComplete;
  CDirectShowAdministrator2* CreateAdministrator() override {
    auto* administrator = new CdStandIn;
    administrator->onPlay = [this](CdStandIn& self) {
      numbers.push_back(self.GetTrack().GetTrackNumber());
      outputs.push_back(self.GetSaveFile().GetFilePath().c_str());
      self.end = end;
      return true;
    };
    return administrator;
  }
};

class AudioCdLoops : public LoopFixture {
 protected:
  // Tracks 1 to 12 of 10, 20, ... 120 s; only those shown as 2, 5 and 9 ticked.
  void SetUp() override {
    LoopFixture::SetUp();
    data.GetFilePath().SetFilePath(P("rip").c_str());
    data.GetMediaOutput().SetSplitterType(kSplitterWav);
    for (int i = 0; i < 12; ++i) {
      auto* track = new CAudioCdTrack2;
      track->SetTrackNumber(static_cast<unsigned char>(i));
      track->SetIsAudioTrack(true);
      track->SetBlockCount(static_cast<ULONG>((i + 1) * 10 * 75));
      track->SetChecked(i == 1 || i == 4 || i == 8);
      CString name;
      name.Format("Track %02d.wav", i + 1);
      track->GetOutputFile().SetFilePath(name);
      data.GetCd().AddTrack(track);
    }
  }
  EProcessStatus Status(int index) { return data.GetCd().GetTrack(index)->GetStatus(); }

  CAudioCdRipperData data;
};

TEST_F(AudioCdLoops, OnlyTheTickedTracksAreConvertedAndCounted) {
  TestCdLoop loop;
  loop.SetFilePrompter(&prompter);
  loop.SetBatch(&data);
  std::vector<double> progress;
  events.onStarted = [&] {
    loop.texts.push_back(loop.GetText());
    progress.push_back(loop.GetProgress());
  };
  ASSERT_TRUE(Run(loop));
  EXPECT_EQ(loop.numbers, (std::vector<int>{1, 4, 8}));
  EXPECT_EQ(loop.outputs,
            (std::vector<std::string>{P("rip/Track 02.wav"), P("rip/Track 05.wav"), P("rip/Track 09.wav")}));
  EXPECT_EQ(loop.texts, (std::vector<std::string>{"Converting 1 out of 3 tracks...", "Converting 2 out of 3 tracks...",
                                                  "Converting 3 out of 3 tracks..."}));
  // Of 20 + 50 + 90 s.
  EXPECT_DOUBLE_EQ(loop.GetTotalTime(), 160);
  EXPECT_EQ(progress, (std::vector<double>{0, 20.0 / 160, 70.0 / 160}));
  for (int i = 0; i < 12; ++i) EXPECT_EQ(Status(i), i == 1 || i == 4 || i == 8 ? kProcessDone : kProcessWaiting) << i;
  EXPECT_TRUE(boxes.empty());
}

TEST_F(AudioCdLoops, CancellingDuringTrackFiveCancelsTheRestOfTheDisc) {
  TestCdLoop loop;
  loop.SetFilePrompter(&prompter);
  loop.SetBatch(&data);
  events.onStarted = [&] {
    if (loop.GetCurrentFile() == data.GetCd().GetTrack(4)) loop.Cancel();
  };
  ASSERT_TRUE(Run(loop));
  EXPECT_EQ(Status(1), kProcessDone);
  for (int i : {0, 2, 3}) EXPECT_EQ(Status(i), kProcessWaiting) << i;
  for (int i = 4; i < 12; ++i) EXPECT_EQ(Status(i), kProcessSkipped) << i;
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(events.ended, 1);
}

TEST_F(AudioCdLoops, WithoutTickedTracksTheLoopEndsAtOnce) {
  for (int i = 0; i < 12; ++i) data.GetCd().GetTrack(i)->SetChecked(false);
  TestCdLoop loop;
  loop.SetBatch(&data);
  EXPECT_FALSE(loop.Start());
  EXPECT_TRUE(loop.numbers.empty());
  EXPECT_TRUE(boxes.empty());
  EXPECT_STREQ(loop.GetText(), "");
}

TEST_F(AudioCdLoops, TracksThatFailAfterTheyStartAreListed) {
  TestCdLoop loop;
  loop.end = EEnd::kFail;
  loop.SetFilePrompter(&prompter);
  loop.SetBatch(&data);
  ASSERT_TRUE(Run(loop));
  for (int i : {1, 4, 8}) EXPECT_EQ(Status(i), kProcessFailed) << i;
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], std::string("The following tracks are not converted:\nTrack 2\nTrack 5\nTrack 9\n") +
                          CAudioCdConversionLoop::kSummaryHints);
}

// No CD reader in this process and no drive at adapter 1: the real CD input
// cannot be built, so every ticked track fails to start and the box lists
// them with the hints.
TEST_F(AudioCdLoops, WithoutADriveEveryTickedTrackFails) {
  ASSERT_TRUE(dshow::LinkRuntime());
  CAudioCdConversionLoop loop;
  loop.SetFilePrompter(&prompter);
  loop.SetAdapterId(1);
  loop.SetBatch(&data);
  ASSERT_TRUE(Run(loop));
  for (int i = 0; i < 12; ++i) EXPECT_EQ(Status(i), i == 1 || i == 4 || i == 8 ? kProcessFailed : kProcessWaiting) << i;
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0],
            "The following tracks are not converted:\nTrack 2\nTrack 5\nTrack 9\n\nPlease make sure\n1. The output "
            "directory path is a valid complete path with drive letter; and\n2. Your codec settings are valid.\n");
  EXPECT_FALSE(fs::exists(P("rip/Track 02.wav")));
}

TEST_F(AudioCdLoops, PlaybackWrapsToTheFirstTrackAndCountsEveryTrack) {
  CAudioCdPlaybackLoop loop;
  loop.SetBatch(&data);
  loop.SetCurrentFile(data.GetCd().GetTrack(11));
  ASSERT_TRUE(loop.NextItem());
  EXPECT_EQ(loop.GetCurrentFile(), data.GetCd().GetTrack(0));
  EXPECT_STREQ(loop.GetText(), "Playing 1 out of 12 files...");
  EXPECT_DOUBLE_EQ(loop.CalculateTotalTime(), 780);

  CAudioCdConversionAdministrator2 administrator;
  administrator.SetMediaFile(*data.GetCd().GetTrack(4));
  EXPECT_STREQ(administrator.GetText(), "Converting track 5...");
  EXPECT_DOUBLE_EQ(administrator.GetProgress(), 0);  // no output set yet
}

}  // namespace

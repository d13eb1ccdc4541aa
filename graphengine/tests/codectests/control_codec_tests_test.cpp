// The compressor tests on the platform's FFmpeg encoders: the trial of one
// codec in the test graph, its crash guard in "codecs.ini", the choice of
// the codecs that need a trial and the user's answer in the dialog.
#include "graphengine/control/CheckCodecsDialog.h"
#include "graphengine/control/TestAdministrators.h"
#include "graphengine/graph/DirectShowGraph.h"
#include "graphengine/graph/OutputFilters.h"
#include "platform/win32/sync.h"
#include "graphengine/tests/codectests/codec_test_support.h"

using namespace codectest;

namespace {

// Reads the guard while the trial runs, then tests as usual.
class GuardWatch : public CVideoCodecTestOutputFilters2 {
 public:
  // The int belongs to the caller and must outlive this object, which writes to it during the
  // trial.
  GuardWatch(CDirectShowGraph* graph, int* seen) : CVideoCodecTestOutputFilters2(graph), mSeen(seen) {}
  // Reading must come before the call to the base class, because the guard is cleared once the
  // trial is over.
  bool TestFormats(CFilterPin* source, CCodecInfo* codec, CFormatTypes* formats) override {
    std::string path = UTestGuard::GetPath(UTestGuard::kCodecsFile);
    *mSeen = std::stoi(CIniProfile::ReallyRead(path.c_str(), codec->GetDisplayName().c_str(), "blocked", "-1"));
    return CVideoCodecTestOutputFilters2::TestFormats(source, codec, formats);
  }

 private:
  int* mSeen;
};

// Runs the ordinary trial but with GuardWatch as the output side of the graph, so that the guard
// can be observed from inside.
class WatchedVideoAdministrator : public CVideoCompressorTestAdministrator2 {
 public:
  WatchedVideoAdministrator() : CVideoCompressorTestAdministrator2(true) {}
  // Replaces the base class's step altogether, so it must set mProcessingOutputFilters itself. It
  // hands mGraph on, which therefore has to exist by now.
  bool CreateProcessingOutputFilters() override {
    mProcessingOutputFilters = new GuardWatch(mGraph, &seen);
    return true;
  }
  // Stays -1 if the trial never gets as far as TestFormats, and so cannot pass for a guard that
  // was read.
  int seen = -1;
};

// Answers the dialog as a user would: clears the named box, then OK or Cancel.
class PromptedVideoAdministrator : public CVideoCompressorTestAdministrator2 {
 public:
  explicit PromptedVideoAdministrator(INT_PTR answer) : CVideoCompressorTestAdministrator2(true), mAnswer(answer) {}
  // No window opens: the dialog object is filled as for a real user and then edited in code. The
  // caller gets back only the answer, so a cleared box has to take effect before the dialog goes
  // out of scope.
  INT_PTR RunCodecsPrompter(CTestCandidateList& asked) override {
    ++shown;
    CCheckCodecsDialog dialog;
    // Comes first, since it supplies the title and the list entries that the lines below read and
    // clear.
    InitializeCodecsPrompter(dialog);
    title = dialog.GetTitle().str();
    for (int i = 0; i < asked.GetCount(); ++i) {
      // The cast is unchecked; it holds because the candidates of a compressor administrator are
      // codecs.
      auto* codec = static_cast<CCodecInfo*>(asked.GetAt(i));
      listed.push_back(codec->GetDisplayName().str());
      if (codec->GetDisplayName() == clear) dialog.GetList().CheckObject(codec, false);
    }
    return mAnswer;
  }
  // Counts the calls, so a test can tell an unasked user from one who was asked about nothing.
  int shown = 0;
  std::string title, clear;
  std::vector<std::string> listed;

 private:
  INT_PTR mAnswer;
};

TEST_F(CodecTests, AnMpeg4TrialRecordsABlockSizeAndAviSupportBehindTheGuard) {
  CVideoCodecInfo* codec = AddVideoCodec(kMpeg4Name);
  WatchedVideoAdministrator administrator;
  // Has to precede CheckCodecs, which would otherwise ask the user before the trial.
  administrator.SetPrompt(false);
  administrator.CheckCodecs();

  EXPECT_EQ(administrator.seen, 1) << "the guard is set while the trial runs";
  EXPECT_EQ(Blocked(kMpeg4Name), 0) << "and cleared after it";
  EXPECT_TRUE(codec->GetTested());
  EXPECT_TRUE(codec->IsActivated());
  EXPECT_GT(codec->GetBlockSize(), 0) << "the smallest frame-size step the encoder takes";
  EXPECT_LE(codec->GetBlockSize(), 64);
  CMuxInfo* avi = codec->Find(kSplitterAvi);
  ASSERT_NE(avi, nullptr) << "a support record for AVI";
  EXPECT_TRUE(avi->GetSupported());
  // With a single candidate, an index of 1 is one past the last.
  EXPECT_EQ(administrator.GetCurrentIndex(), 1) << "progress reached the end";
}

// The guard outlives the run that set it: a marked codec is left out while candidates are
// gathered, so it gets no trial, no result and no change to its mark. The other codec shows that
// the pass still goes on.
TEST_F(CodecTests, ABlockedCodecIsSkippedAtTheNextRun) {
  CVideoCodecInfo* blocked = AddVideoCodec(kMpeg4Name);
  CVideoCodecInfo* missing = AddVideoCodec("No Such Compressor");
  SetBlocked(kMpeg4Name, true);  // left behind by a trial that crashed
  CVideoCompressorTestAdministrator2 administrator(true);
  administrator.SetPrompt(false);
  ASSERT_TRUE(administrator.LoadAndPrompt());
  ASSERT_EQ(administrator.GetCodecCount(), 1) << "the blocked codec is no candidate";
  administrator.TestCodecs();
  EXPECT_FALSE(blocked->GetTested());
  EXPECT_EQ(blocked->GetMuxInfoCount(), 0);
  EXPECT_EQ(Blocked(kMpeg4Name), 1) << "the guard stays";
  EXPECT_TRUE(missing->GetTested()) << "the next codec is still tried";
  EXPECT_FALSE(missing->IsActivated()) << "a compressor that cannot be made is deactivated";
  // 0 and not the -1 of a missing entry: a trial that fails in the ordinary way also sets its
  // guard and clears it again.
  EXPECT_EQ(Blocked("No Such Compressor"), 0);
}

// The three blocks build on each other: OK with one box cleared, then Cancel, then a run that
// finds every codec tested or skipped by the blocks before it.
TEST_F(CodecTests, TheDialogDecidesWhichUntestedCodecsAreTried) {
  AddVideoCodec("Zeta Codec");
  CVideoCodecInfo* alpha = AddVideoCodec("Alpha Codec");
  CVideoCodecInfo* tested = AddVideoCodec("Tested Codec");
  tested->SetTested(true);
  {
    PromptedVideoAdministrator administrator(IDOK);
    administrator.clear = "Alpha Codec";
    EXPECT_TRUE(administrator.LoadAndPrompt());
    EXPECT_EQ(administrator.title, "Load new video codecs");
    // Zeta was added first but is listed second, so the order comes from the names.
    EXPECT_EQ(administrator.listed, (std::vector<std::string>{"Alpha Codec", "Zeta Codec"}))
        << "untested codecs only, by name";
    EXPECT_TRUE(alpha->GetSkipped());
    // Two were listed and one was cleared, which leaves Zeta.
    EXPECT_EQ(administrator.GetCodecCount(), 1) << "the cleared codec left the trial";
  }
  // Puts Alpha back among the untested, so that the skip found after Cancel is the work of Cancel
  // and not left over from the first block.
  alpha->SetSkipped(false);
  {
    PromptedVideoAdministrator administrator(IDCANCEL);
    EXPECT_FALSE(administrator.LoadAndPrompt()) << "Skip All tests nothing";
    // Cancel marks Zeta and Alpha as skipped but leaves the tested codec alone, hence skipped is
    // the opposite of tested for each.
    for (int i = 0; i < video->GetCodecInfoCount(); ++i)
      EXPECT_EQ(video->GetCodecInfo(i)->GetSkipped(), !video->GetCodecInfo(i)->GetTested());
  }
  {
    PromptedVideoAdministrator none(IDOK);
    EXPECT_FALSE(none.LoadAndPrompt()) << "every codec is skipped now: no candidate";
    EXPECT_EQ(none.shown, 0) << "and no dialog";
  }
}

}  // namespace

namespace {

// The sources' runs in a graph: seven silent buffers, one grey frame, and
// the same again on the next run.
TEST_F(CodecTests, ARunOfEachTestSourceIsShortAndRepeats) {
  // The number of samples one run must deliver for that kind of source.
  struct Case {
    bool audio;
    ULONG samples;
  };
  for (const Case& c : {Case{true, 7}, Case{false, 1}}) {
    SCOPED_TRACE(c.audio ? "audio" : "video");
    CDirectShowGraph graph;
    ASSERT_TRUE(graph.Create());
    // Without a clock the graph does not wait for sample times, so a run takes only as long as its
    // processing.
    graph.TurnOffReferenceClock();
    CInputFilters2* input = UCodecTestGraph::MakeInput(&graph, c.audio);
    ASSERT_TRUE(input->CreateAndConnect());
    CFilterPin* pin = c.audio ? input->GetAudioPin(kOutputProcessing, 0) : input->GetVideoPin(kOutputProcessing, 0);
    ASSERT_NE(pin, nullptr);
    CUntimedRenderer renderer(&graph, "Untimed output");
    ASSERT_TRUE(renderer.Create());
    ASSERT_TRUE(pin->Connect(renderer.GetInputPin()));
    // The renderer's count carries on over the runs: 7 then 14 for audio, 1 then 2 for video.
    for (int run = 0; run < 2; ++run) {
      ASSERT_TRUE(graph.Play());
      // Polls for at least a second in all before giving up; the exact comparison after Stop then
      // reports a shortfall.
      for (int i = 0; i < 500 && renderer.GetSampleCount() < c.samples * (run + 1); ++i) Sleep(2);
      Sleep(20);  // nothing more follows
      graph.Stop();
      EXPECT_EQ(renderer.GetSampleCount(), c.samples * (run + 1)) << "run " << run;
    }
    // The connection is undone before either end is released, and the graph, declared first, is
    // destroyed last.
    pin->Disconnect();
    renderer.Release();
    input->Release();
    // Release lets go of the filters but not of the object itself, which the test owns.
    delete input;
  }
}

}  // namespace

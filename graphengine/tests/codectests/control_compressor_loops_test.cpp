// The compressor test loops: one trial per codec, the loop moving on to the
// next codec by itself after each trial, and a loop with nothing to test.
#include "graphengine/control/CompressorTestLoops.h"
#include "graphengine/tests/codectests/codec_test_support.h"
#include "platform/win32/message_queue.h"

using namespace codectest;

namespace {

struct LoopEar : public CListener {
  bool ListenToMessage(LONG message, const void* p, const void* q) override {
    if (message == kLoopItemStarted || message == kLoopItemFinished || message == kLoopEnded) heard.push_back(message);
    return CListener::ListenToMessage(message, p, q);
  }
  bool Ended() const { return !heard.empty() && heard.back() == kLoopEnded; }
  std::vector<LONG> heard;
};

TEST_F(CodecTests, ALoopTriesEveryCodecInTurnAndEnds) {
  CVideoCodecInfo* mpeg4 = AddVideoCodec(kMpeg4Name);
  CVideoCodecInfo* missing = AddVideoCodec("No Such Compressor");
  CVideoCompressorTestLoop loop;
  loop.SetPrompt(false);
  LoopEar ear;
  loop.AddListener(&ear);
  ASSERT_TRUE(loop.Start());
  EXPECT_EQ(loop.GetCandidates().GetCount(), 2);
  ASSERT_TRUE(win32::RunMessageLoopUntil([&] { return ear.Ended(); }, 60000)) << "the loop moved on by itself";
  EXPECT_EQ(ear.heard,
            (std::vector<LONG>{kLoopItemStarted, kLoopItemFinished, kLoopItemStarted, kLoopItemFinished, kLoopEnded}));
  EXPECT_TRUE(mpeg4->IsSupported(kSplitterAvi));
  EXPECT_TRUE(missing->GetTested());
  EXPECT_EQ(Blocked(kMpeg4Name), 0);
  EXPECT_EQ(loop.GetCurrentIndex(), -1);
  loop.RemoveListener(&ear);
}

TEST_F(CodecTests, ALoopWithNothingToTestDoesNotStart) {
  AddVideoCodec(kMpeg4Name)->SetTested(true);
  CVideoCompressorTestLoop loop;  // the prompt is on: an empty choice shows no dialog
  EXPECT_FALSE(loop.Start());
  EXPECT_EQ(loop.GetCandidates().GetCount(), 0);
}

}  // namespace

/*
 * Checks how blocks pass from a producer to a consumer through two buffers: which block goes on,
 * in what order, and when the producer has to wait. TestController hooks the virtual calls, so
 * ReallyWriteData logs blocks as they are handed on and WaitForBuffer logs stalls and can run a
 * callback in the consumer's place. In the default mode one block is in use at a time, and ending
 * it with EndWrite or ReachEnd hands on the block held in the other buffer. With SetAtOnce(true)
 * both blocks may be out together, and ReachEnd ends the older one.
 */
#include "corekit/persist/WriteBehindBuffer.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Contents(CDataBuffer* b) {
  return std::string(reinterpret_cast<const char*>(b->GetBuffer()), b->GetBufferSize());
}

// A controller whose consumer is the test: it records every block handed on
// and every wait, and lets the test act as the consumer while the producer waits.
class TestController : public CBufferController {
 public:
  bool Create() override {
    SetBuffers(new CDataBuffer, new CDataBuffer);
    return true;
  }
  bool ReallyWriteData(CDataBuffer* buffer) override {
    // The text is stored rather than the pointer, because the same two buffers are filled again by
    // later blocks.
    handedOn.push_back(Contents(buffer));
    return CBufferController::ReallyWriteData(buffer);
  }
  bool IsOpen() override { return open; }
  bool OpenSelf() override {
    ++openCalls;
    open = true;
    return true;
  }
  void CloseSelf() override {
    ++closeCalls;
    open = false;
  }
  bool Write(const std::string& s) { return WriteData(s.data(), static_cast<DWORD>(s.size())); }

  std::vector<std::string> handedOn;
  std::vector<CDataBuffer*> waits;
  std::function<void(CDataBuffer*)> whileWaiting;
  bool open = false;
  int openCalls = 0;
  int closeCalls = 0;

 protected:
  void WaitForBuffer(CDataBuffer* buffer) override {
    waits.push_back(buffer);
    // The callback runs before the base wait, so a buffer it releases is already free when that
    // wait begins. In a single-threaded test nothing else could release it afterwards.
    if (whileWaiting) whileWaiting(buffer);
    CBufferController::WaitForBuffer(buffer);
  }
};

using V = std::vector<std::string>;

TEST(DataBufferTest, TakesABlockOnlyWhenAvailable) {
  CDataBuffer b;
  EXPECT_TRUE(b.IsAvailable());
  EXPECT_TRUE(b.SetData("abcdef", 6));
  EXPECT_FALSE(b.IsAvailable());
  // A refused block must leave the held one intact, hence the content check that follows.
  EXPECT_FALSE(b.SetData("xy", 2));
  EXPECT_EQ(Contents(&b), "abcdef");
  b.ReleaseData();
  EXPECT_TRUE(b.SetData("xy", 2));
  EXPECT_EQ(Contents(&b), "xy");
  CDataBuffer copy(b);
  EXPECT_FALSE(copy.IsAvailable());
  EXPECT_EQ(Contents(&copy), "xy");
}

TEST(BufferControllerTest, SecondBlockWaitsUntilTheFirstIsConsumed) {
  TestController c;
  ASSERT_TRUE(c.Create());
  EXPECT_TRUE(c.Write("1"));
  EXPECT_EQ(c.handedOn, V{"1"});
  EXPECT_EQ(c.GetCurrentBuffer(), c.GetFirstBuffer());
  // Block 1 is still in use, so block 2 is accepted but only parked in the second buffer. Ending
  // block 1 is what hands it on.
  EXPECT_TRUE(c.Write("2"));
  EXPECT_EQ(c.handedOn, V{"1"});
  EXPECT_FALSE(c.GetSecondBuffer()->IsAvailable());
  c.EndWrite(c.GetFirstBuffer());
  EXPECT_EQ(c.handedOn, (V{"1", "2"}));
  EXPECT_EQ(c.GetCurrentBuffer(), c.GetSecondBuffer());
  EXPECT_TRUE(c.waits.empty());
}

TEST(BufferControllerTest, ThirdBlockWaitsForTheCurrentBufferAndKeepsOrder) {
  TestController c;
  c.Create();
  c.Write("1");
  c.Write("2");
  CDataBuffer* first = c.GetFirstBuffer();
  // The consumer finishes the first block while the producer waits.
  c.whileWaiting = [&](CDataBuffer*) { c.EndWrite(c.GetCurrentBuffer()); };
  // Block 3 needs the first buffer, which still holds block 1. The callback ends block 1, which
  // hands on block 2, and block 3 then takes the freed buffer and stays parked there.
  c.Write("3");
  EXPECT_EQ(c.waits, std::vector<CDataBuffer*>{first});
  EXPECT_EQ(c.handedOn, (V{"1", "2"}));
  EXPECT_EQ(Contents(first), "3");
  c.EndWrite(c.GetSecondBuffer());
  EXPECT_EQ(c.handedOn, (V{"1", "2", "3"}));
}

TEST(BufferControllerTest, ConsumerFinishingBothWhileTheProducerWaitsLosesNoBlock) {
  TestController c;
  c.Create();
  c.Write("1");
  c.Write("2");
  // Both blocks are consumed while the producer waits for the first.
  c.whileWaiting = [&](CDataBuffer*) {
    c.whileWaiting = nullptr;
    c.EndWrite(c.GetCurrentBuffer());
    c.EndWrite(c.GetCurrentBuffer());
  };
  c.Write("3");
  // With both earlier blocks ended during the wait, no later EndWrite is due that could hand on
  // block 3, so Write has to do it itself.
  EXPECT_EQ(c.handedOn, (V{"1", "2", "3"}));
  c.EndWrite(c.GetCurrentBuffer());
  c.Write("4");
  EXPECT_EQ(c.handedOn, (V{"1", "2", "3", "4"}));
}

TEST(BufferControllerTest, ProducerPollsUntilAnotherThreadReleases) {
  TestController c;
  c.Create();
  c.Write("1");
  c.Write("2");
  std::promise<void> waiting;
  // The promise holds the consumer back until the producer is really waiting; an earlier release
  // would let Write finish without a wait. It can be set only once, so a second wait would throw.
  c.whileWaiting = [&](CDataBuffer*) { waiting.set_value(); };
  std::thread consumer([&] {
    waiting.get_future().wait();
    c.EndWrite(c.GetFirstBuffer());
  });
  EXPECT_TRUE(c.Write("3"));  // returns only once the consumer released a buffer
  // The consumer thread appends block 2 to handedOn from inside EndWrite, so the list is read only
  // after the join.
  consumer.join();
  EXPECT_EQ(c.handedOn, (V{"1", "2"}));
  EXPECT_EQ(Contents(c.GetFirstBuffer()), "3");
  c.ReachEnd();
  EXPECT_EQ(c.handedOn, (V{"1", "2", "3"}));
}

TEST(BufferControllerTest, IdleConsumerDoesNotStallTheNextBlock) {
  TestController c;
  c.Create();
  c.Write("1");
  c.EndWrite(c.GetFirstBuffer());
  c.Write("2");
  c.EndWrite(c.GetCurrentBuffer());
  c.Write("3");
  // Blocks 1 to 3 each find the consumer idle and go straight on. Block 4 meets block 3 still in
  // use and is parked without a wait, since the other buffer is free.
  c.Write("4");
  EXPECT_EQ(c.handedOn, (V{"1", "2", "3"}));
  EXPECT_TRUE(c.waits.empty());
}

TEST(BufferControllerTest, ReachEndHandsOnTheFilledBuffer) {
  TestController c;
  c.Create();
  c.Write("1");
  c.Write("2");
  c.ReachEnd();  // the first is taken out and ended; the second goes on
  EXPECT_EQ(c.handedOn, (V{"1", "2"}));
  EXPECT_TRUE(c.GetFirstBuffer()->IsAvailable());
  c.ReachEnd();
  EXPECT_EQ(c.GetCurrentBuffer(), nullptr);
  EXPECT_TRUE(c.GetSecondBuffer()->IsAvailable());
  c.ReachEnd();  // nothing left
  EXPECT_EQ(c.handedOn, (V{"1", "2"}));
}

TEST(BufferControllerTest, AtOnceHandsEveryBlockOnAndEndsTheOlderFirst) {
  TestController c;
  c.SetAtOnce(true);
  c.Create();
  c.Write("1");
  c.Write("2");
  EXPECT_EQ(c.handedOn, (V{"1", "2"}));
  CDataBuffer* first = c.GetFirstBuffer();
  c.whileWaiting = [&](CDataBuffer*) { c.ReachEnd(); };
  // Both buffers are out, so block 3 waits for the first, which holds the oldest block. After the
  // refill the second buffer is the older one, and the next ReachEnd must pick it.
  c.Write("3");
  EXPECT_EQ(c.waits, std::vector<CDataBuffer*>{first});
  EXPECT_EQ(c.handedOn, (V{"1", "2", "3"}));
  EXPECT_FALSE(c.GetSecondBuffer()->IsAvailable());
  c.ReachEnd();  // the older one, holding "2"
  EXPECT_TRUE(c.GetSecondBuffer()->IsAvailable());
  EXPECT_FALSE(first->IsAvailable());
  c.ReachEnd();
  EXPECT_TRUE(first->IsAvailable());
}

TEST(BufferControllerTest, OpenAndCloseFollowIsOpen) {
  TestController c;
  EXPECT_TRUE(c.Open());
  EXPECT_TRUE(c.Open());
  EXPECT_EQ(c.openCalls, 1);
  c.Close();
  c.Close();
  EXPECT_EQ(c.closeCalls, 1);
  c.Open();
  c.Create();
  // Release closes the controller that was opened again above, which makes the second close, and
  // drops both buffers.
  c.Release();
  EXPECT_EQ(c.closeCalls, 2);
  EXPECT_EQ(c.GetFirstBuffer(), nullptr);
}

TEST(BufferControllerTest, WithoutBuffersNothingIsWritten) {
  CBufferController base;
  EXPECT_FALSE(base.Create());
  EXPECT_FALSE(base.WriteData("x", 1));
  EXPECT_TRUE(base.Open());
  // These two calls have no result to check; they must simply return when there are no buffers.
  base.ReachEnd();
  base.EndWrite(nullptr);
}

TEST(BufferControllerTest, CopiesOwnTheirBuffers) {
  TestController c;
  c.SetAtOnce(true);
  c.Create();
  c.Write("1");
  CBufferController copy(c);
  EXPECT_TRUE(copy.GetAtOnce());
  ASSERT_NE(copy.GetFirstBuffer(), nullptr);
  EXPECT_NE(copy.GetFirstBuffer(), c.GetFirstBuffer());
  EXPECT_EQ(Contents(copy.GetFirstBuffer()), "1");
  // The current buffer must point at the copy's own first buffer, not at the one in the source
  // controller.
  EXPECT_EQ(copy.GetCurrentBuffer(), copy.GetFirstBuffer());
}

}  // namespace

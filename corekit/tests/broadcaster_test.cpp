/*
 * Checks the order in which CBroadcaster serves its listeners and how the two sides forget each
 * other when one is detached or destroyed, even in the middle of a broadcast. Each Recorder writes
 * "name:message" to a log shared by the test, so a whole sequence of deliveries is compared at
 * once. Its action runs inside a delivery and changes the listener list at exactly that moment.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "corekit/persist/Broadcaster.h"

namespace {

// A listener that logs what reaches it and may run an action while served.
class Recorder : public CListener {
 public:
  // The log is borrowed and has to outlive the recorder, which may still receive a dying message
  // late in a test.
  Recorder(std::string name, std::vector<std::string>* log) : mName(std::move(name)), mLog(log) {}

  bool ListenToMessage(LONG message, const void* p, const void* q) override {
    // A notify message is left to Respond, which logs it with its values; logging it here too
    // would give two entries for one delivery.
    if (message != kNotifyMessage) mLog->push_back(mName + ":" + std::to_string(message));
    if (message == kBroadcasterDyingMessage) lastDying = p;
    if (action) {
      // Runs from a copy, because the member is cleared before the call and the action itself may
      // install a new one. Calling the member directly would destroy the function while it runs.
      auto run = action;
      if (once) action = nullptr;
      run();
    }
    // The base class comes last: it turns a notify message into a Respond call and drops the entry
    // of a dying broadcaster.
    return CListener::ListenToMessage(message, p, q);
  }

  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override {
    mLog->push_back(mName + ":notify " + std::to_string(code) + " " + std::to_string(value1) + " " +
                    std::to_string(value2));
    lastSender = sender;
    return true;
  }

  std::function<void()> action;
  // With true, only the first message triggers the action. Listeners that are served twice in one
  // broadcast depend on this, or they would detach or delete the same listener again.
  bool once = true;
  // Kept for comparing addresses only; the broadcaster is gone by the time a test looks at it.
  const void* lastDying = nullptr;
  CBroadcaster* lastSender = nullptr;

 private:
  std::string mName;
  std::vector<std::string>* mLog;
};

class Broadcasting : public ::testing::Test {
 protected:
  // Members die in reverse order, so the broadcaster goes first and its dying message still finds
  // living recorders and a living log.
  std::vector<std::string> log;
  Recorder l1{"L1", &log}, l2{"L2", &log}, l3{"L3", &log};
  CBroadcaster b;

  void AttachAll() {
    b.AddListener(&l1);
    b.AddListener(&l2);
    b.AddListener(&l3);
  }
};

using V = std::vector<std::string>;

TEST_F(Broadcasting, ServesLastAttachedFirst) {
  AttachAll();
  EXPECT_TRUE(b.Broadcast(7, nullptr, nullptr));
  EXPECT_EQ(log, (V{"L3:7", "L2:7", "L1:7"}));
}

TEST_F(Broadcasting, SwitchedOffCallsNobody) {
  AttachAll();
  b.StopBroadcasting();
  // True does not mean that somebody was served: a switched-off broadcaster gives it as well.
  EXPECT_TRUE(b.Broadcast(7, nullptr, nullptr));
  EXPECT_TRUE(log.empty());
}

TEST_F(Broadcasting, NotListeningIsSkipped) {
  AttachAll();
  // L3 is served first, so L2 stops listening just before its turn, and the broadcast still has to
  // go on to L1.
  l3.action = [&] { l2.StopListening(); };
  b.Broadcast(7, nullptr, nullptr);
  EXPECT_EQ(log, (V{"L3:7", "L1:7"}));
}

TEST_F(Broadcasting, ListenerAttachedDuringBroadcastWaitsForTheNext) {
  Recorder late{"late", &log};
  b.AddListener(&l1);
  // The newcomer lands behind L1 in the list, on the side the broadcast has already passed, so
  // message 7 misses it and message 8 reaches it first.
  l1.action = [&] { b.AddListener(&late); };
  b.Broadcast(7, nullptr, nullptr);
  EXPECT_EQ(log, (V{"L1:7"}));
  log.clear();
  b.Broadcast(8, nullptr, nullptr);
  EXPECT_EQ(log, (V{"late:8", "L1:8"}));
}

TEST_F(Broadcasting, DetachingAnEarlierListenerServesTheCurrentOneAgain) {
  AttachAll();
  // The list is L1, L2, L3, served from the end. Removing L1 moves L3 from index 2 to index 1, the
  // next place to be served, so L3 gets message 7 again before L2 does.
  l3.action = [&] { b.RemoveListener(&l1); };
  b.Broadcast(7, nullptr, nullptr);
  EXPECT_EQ(log, (V{"L3:7", "L3:7", "L2:7"}));
  EXPECT_FALSE(l1.IsListeningTo(&b));
}

TEST_F(Broadcasting, ListenerDetachingItselfGoesOnBelow) {
  AttachAll();
  // Here L3 moves down to index 1, the place being served, and the next one is index 0 with L1, so
  // nobody is served twice.
  l2.action = [&] { b.RemoveListener(&l2); };
  b.Broadcast(7, nullptr, nullptr);
  EXPECT_EQ(log, (V{"L3:7", "L2:7", "L1:7"}));
  EXPECT_EQ(b.GetListenerCount(), 2);
}

TEST_F(Broadcasting, SeveralDetachedDuringBroadcastAreSkipped) {
  AttachAll();
  l3.action = [&] {
    // Once both are gone only index 0 is filled. The next step would be index 1, past the end, and
    // has to be passed over to reach L1.
    b.RemoveListener(&l3);
    b.RemoveListener(&l2);
  };
  b.Broadcast(7, nullptr, nullptr);
  EXPECT_EQ(log, (V{"L3:7", "L1:7"}));
}

TEST_F(Broadcasting, ListenerAttachedTwiceIsServedTwice) {
  b.AddListener(&l1);
  b.AddListener(&l1);
  b.Broadcast(7, nullptr, nullptr);
  EXPECT_EQ(log, (V{"L1:7", "L1:7"}));
  // Takes away one of the two entries, not both, so one delivery of message 8 remains.
  b.RemoveListener(&l1);
  EXPECT_EQ(l1.GetBroadcasterCount(), 1);
  log.clear();
  b.Broadcast(8, nullptr, nullptr);
  EXPECT_EQ(log, (V{"L1:8"}));
}

TEST_F(Broadcasting, NotifyReachesRespond) {
  b.AddListener(&l1);
  EXPECT_TRUE(b.Notify(5, 7, 9));
  EXPECT_EQ(log, (V{"L1:notify 5 7 9"}));
  EXPECT_EQ(l1.lastSender, &b);
  // Pointer-sized values pass whole.
  int item;
  log.clear();
  b.Notify(6, reinterpret_cast<LPARAM>(&item), -1);
  EXPECT_EQ(log, (V{"L1:notify 6 " + std::to_string(reinterpret_cast<LPARAM>(&item)) + " -1"}));
}

TEST(BroadcasterLifetime, BroadcasterDestroyedFirst) {
  std::vector<std::string> log;
  Recorder listener{"L", &log};
  Recorder silent{"S", &log};
  auto* b = new CBroadcaster;
  b->AddListener(&listener);
  b->AddListener(&silent);
  // Attached twice, so the dying broadcaster has two entries to clear in a listener that takes no
  // messages.
  b->AddListener(&silent);
  silent.StopListening();
  const void* identity = b;
  b->StopBroadcasting();  // the dying message goes out all the same
  delete b;
  // The dying message has the code 0, and the silent recorder logs nothing.
  EXPECT_EQ(log, (V{"L:0"}));
  EXPECT_EQ(listener.lastDying, identity);
  EXPECT_EQ(listener.GetBroadcasterCount(), 0);
  // The listener that was not listening keeps no entry of the dead broadcaster.
  EXPECT_EQ(silent.GetBroadcasterCount(), 0);
  // Their destructors later touch nothing (checked under the address sanitizer).
}

TEST(BroadcasterLifetime, ListenerDestroyingItselfWhenItsBroadcasterDies) {
  // Forgets the broadcaster through the base handling, then goes: the dying
  // broadcaster must not touch it again (checked under the address sanitizer).
  class Suicidal : public CListener {
   public:
    explicit Suicidal(int* gone) : mGone(gone) {}
    ~Suicidal() override { ++*mGone; }
    bool ListenToMessage(LONG message, const void* p, const void* q) override {
      // The base handling has to run first and its answer has to sit in a local, since no member
      // may be touched after the delete.
      bool handled = CListener::ListenToMessage(message, p, q);
      if (message == kBroadcasterDyingMessage) delete this;
      return handled;
    }

   private:
    int* mGone;
  };
  std::vector<std::string> log;
  Recorder first{"first", &log};
  int gone = 0;
  auto* b = new CBroadcaster;
  b->AddListener(&first);
  // Attached last and therefore served first, so the list shrinks before the other listener has
  // had its dying message.
  b->AddListener(new Suicidal(&gone));
  EXPECT_EQ(b->GetListenerCount(), 2);
  delete b;
  EXPECT_EQ(gone, 1);
  EXPECT_EQ(log, (V{"first:0"}));
  EXPECT_EQ(first.GetBroadcasterCount(), 0);
}

TEST(BroadcasterLifetime, ListenerDestroyedFirst) {
  std::vector<std::string> log;
  CBroadcaster b1, b2;
  auto* l = new Recorder("L", &log);
  b1.AddListener(l);
  b2.AddListener(l);
  // A second entry in the same broadcaster: the listener's destructor has to remove both.
  b2.AddListener(l);
  delete l;
  EXPECT_EQ(b1.GetListenerCount(), 0);
  EXPECT_EQ(b2.GetListenerCount(), 0);
  EXPECT_TRUE(b1.Broadcast(3, nullptr, nullptr));
  EXPECT_TRUE(log.empty());
}

TEST(BroadcasterLifetime, ListenerDestroyedWhileServed) {
  std::vector<std::string> log;
  CBroadcaster b;
  Recorder first{"first", &log};
  auto* doomed = new Recorder("doomed", &log);
  b.AddListener(&first);
  b.AddListener(doomed);
  Recorder last{"last", &log};
  b.AddListener(&last);
  // The list is first, doomed, last. Deleting doomed moves last from index 2 to index 1, where it
  // is served again; the action has been cleared by then, so nothing is deleted twice.
  last.action = [&] { delete doomed; };
  b.Broadcast(4, nullptr, nullptr);
  // The listener served now is reached again when an earlier one goes.
  EXPECT_EQ(log, (V{"last:4", "last:4", "first:4"}));
}

TEST(BroadcasterLifetime, BroadcasterDestroyedByItsListener) {
  std::vector<std::string> log;
  Recorder first{"first", &log}, killer{"killer", &log};
  auto* b = new CBroadcaster;
  b->AddListener(&first);
  b->AddListener(&killer);
  // Nested: the inner broadcast destroys the broadcaster; both end quietly.
  killer.action = [&] {
    // Message 3 starts the inner broadcast of message 4, whose delivery deletes the broadcaster.
    // The dying message 0 then goes to killer and first, while neither 4 nor 3 gets as far as
    // first.
    killer.action = [&] { delete b; };
    b->Broadcast(4, nullptr, nullptr);
  };
  b->Broadcast(3, nullptr, nullptr);
  EXPECT_EQ(log, (V{"killer:3", "killer:4", "killer:0", "first:0"}));
  EXPECT_EQ(first.GetBroadcasterCount(), 0);
  EXPECT_EQ(killer.GetBroadcasterCount(), 0);
}

TEST(BroadcasterLifetime, CopiesTakeOverOnlyTheSwitch) {
  std::vector<std::string> log;
  Recorder l{"L", &log};
  CBroadcaster b;
  b.AddListener(&l);
  b.StopBroadcasting();
  CBroadcaster copy(b);
  // Listeners stay with the source, as each of them keeps its own list of broadcasters and knows
  // nothing of the copy.
  EXPECT_EQ(copy.GetListenerCount(), 0);
  EXPECT_FALSE(copy.IsBroadcasting());
  CBroadcaster assigned;
  assigned.AddListener(&l);
  assigned = b;
  // Assignment leaves the target's own listener attached and changes only the switch.
  EXPECT_EQ(assigned.GetListenerCount(), 1);
  EXPECT_FALSE(assigned.IsBroadcasting());
  l.StopListening();
  Recorder lc(l);
  // Copying a listener follows the same rule: the listening state is taken over, the attachments
  // are not.
  EXPECT_FALSE(lc.IsListening());
  EXPECT_EQ(lc.GetBroadcasterCount(), 0);
}

}  // namespace

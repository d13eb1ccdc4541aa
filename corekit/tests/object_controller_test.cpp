/*
 * Checks the binding between a controller, the one object it edits and the panels that listen to
 * it. News travels in two steps: the object notifies the controller, which may refresh itself and
 * then broadcasts a message of its own to the panels. HandleController logs the first step and
 * Panel records the second, so the tests can tell what is passed on, what stops at the controller
 * and in which order things happen.
 */
#include "corekit/persist/ObjectController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "corekit/persist/PersistHandle.h"
#include "corekit/persist/PersistList.h"
#include "corekit/persist/PersistStorage.h"

namespace {

// A byte-block object whose validation answer the test chooses.
class CheckedHandle : public CPersistHandle {
 public:
  // Null and the empty text both count as valid; other text is an error.
  const char* complaint = nullptr;
  // The overridden signature wants a plain char*, so const is cast away. The tests supply string
  // literals, which a caller must not write to.
  char* ValidateSelf() override { return const_cast<char*>(complaint); }
};

// A controller of byte-block objects that logs its refreshes and defaults.
class HandleController : public CObjectController2 {
 public:
  // SetObject measures each object against this type and turns down those that do not belong to
  // it.
  HandleController() { SetAcceptedType(CPersistHandle::kType); }
  void Refresh() override { log.push_back("refresh"); }
  void SetDefault() override { log.push_back("default"); }
  // A subclass may listen to a further broadcaster.
  void Watch(CBroadcaster* other) { other->AddListener(this); }
  std::vector<std::string> log;
};

// A panel: records the messages its controller broadcasts.
class Panel : public CListener {
 public:
  bool ListenToMessage(LONG message, const void* p, const void* q) override {
    messages.push_back(message);
    return CListener::ListenToMessage(message, p, q);
  }
  std::vector<LONG> messages;
};

using Log = std::vector<std::string>;
using Messages = std::vector<LONG>;

class ObjectControllerTest : public ::testing::Test {
 protected:
  // Attached before the test body runs, so the panel sees everything from the first SetObject on.
  // Objects created in a test body die before the controller, which therefore also goes through
  // unbinding at the end of those tests.
  void SetUp() override { controller.AddListener(&panel); }
  Panel panel;  // outlives the controller
  HandleController controller;
};

TEST_F(ObjectControllerTest, RefusesAnObjectOfAnotherType) {
  CTaggedHandle tagged;
  CPersistList list;
  EXPECT_TRUE(controller.SetObject(&tagged, false));  // a tagged handle is a handle
  controller.log.clear();
  // The refusal has to come before any change: the old object stays bound, nothing is refreshed
  // even though true was passed, and the list gains no listener.
  EXPECT_FALSE(controller.SetObject(&list, true));
  EXPECT_EQ(controller.GetObjectA(), &tagged);
  EXPECT_TRUE(controller.log.empty());
  EXPECT_EQ(list.GetListenerCount(), 0);
  // Still listening to the bound object.
  tagged.Notify(kObjectChangedNotify, 0, 0);
  EXPECT_EQ(panel.messages, Messages{kControllerObjectChangedMessage});
}

TEST_F(ObjectControllerTest, RefreshAndDefaultFollowTheArguments) {
  CPersistHandle a, b;
  controller.SetObject(&a, false);
  // The second argument decides only about the refresh; the defaults are set whenever an object is
  // bound.
  EXPECT_EQ(controller.log, Log{"default"});
  controller.log.clear();
  controller.SetObject(&b, true);
  EXPECT_EQ(controller.log, (Log{"refresh", "default"}));
  // The previous object has to be let go, or its later changes would still reach the controller.
  EXPECT_EQ(a.GetListenerCount(), 0);
  EXPECT_EQ(b.GetListenerCount(), 1);
  controller.log.clear();
  EXPECT_TRUE(controller.SetObject(nullptr, true));
  // Without an object there are no defaults to set, so unbinding only refreshes.
  EXPECT_EQ(controller.log, Log{"refresh"});
  EXPECT_EQ(b.GetListenerCount(), 0);
  // Binding and unbinding are not announced to the panels.
  EXPECT_TRUE(panel.messages.empty());
}

TEST_F(ObjectControllerTest, LoadingTheObjectRefreshesAndTellsThePanels) {
  CTaggedHandle source;
  source.SetTag(7);
  source.SetData("abc", 3);
  CPersistStorage storage;
  source.Save("x", storage);

  CTaggedHandle target;
  controller.SetObject(&target, false);
  // Drops the entry made by the binding, so that what follows comes from Load alone.
  controller.log.clear();
  storage.ResetLoad(true);
  target.Load("x", storage);
  EXPECT_EQ(target.GetTag(), 7u);
  // One load gives two refreshes with the defaults between them, yet the panels hear of a single
  // change.
  EXPECT_EQ(controller.log, (Log{"refresh", "default", "refresh"}));
  EXPECT_EQ(panel.messages, Messages{kControllerObjectChangedMessage});
}

TEST_F(ObjectControllerTest, PropertyCodesItDoesNotAnswerAreNotPassedOn) {
  CTaggedHandle tagged;
  controller.SetObject(&tagged, false);
  EXPECT_TRUE(tagged.SetTag(3));  // notifies 'tghe'
  EXPECT_TRUE(panel.messages.empty());
}

TEST_F(ObjectControllerTest, FailedValidationIsAnnouncedThenTheChange) {
  CheckedHandle object;
  object.complaint = "bad";
  controller.SetObject(&object, false);
  // One validation gives two messages, and the panel has to learn that the object is invalid
  // before it is told of the change.
  object.Validate(true);
  EXPECT_EQ(panel.messages, (Messages{kControllerObjectInvalidMessage, kControllerObjectChangedMessage}));
}

TEST_F(ObjectControllerTest, IsValidAsksTheObject) {
  // With no object bound the answer is false, not an empty yes.
  EXPECT_FALSE(controller.IsValid());
  CheckedHandle object;
  controller.SetObject(&object, false);
  EXPECT_TRUE(controller.IsValid());
  object.complaint = "";
  EXPECT_TRUE(controller.IsValid());
  object.complaint = "too long";
  EXPECT_FALSE(controller.IsValid());
  EXPECT_TRUE(panel.messages.empty());  // IsValid does not notify
  // The complaint is not kept as the controller's text, even after a failed check.
  EXPECT_STREQ(controller.GetText(), "");
}

TEST_F(ObjectControllerTest, UnbindsWhenItsObjectIsDestroyedFirst) {
  auto object = std::make_unique<CPersistHandle>();
  CPersistHandle other;
  controller.SetObject(object.get(), false);
  controller.Watch(&other);
  {
    // Dies at the end of this block and sends its dying message while the controller is bound
    // elsewhere, so the controller has to look at who is dying before it unbinds.
    CPersistHandle passing;
    controller.Watch(&passing);
  }
  // The death of another broadcaster leaves the binding alone.
  EXPECT_EQ(controller.GetObjectA(), object.get());
  // The object and the other handle remain; the entry for the passing one is gone.
  EXPECT_EQ(controller.GetBroadcasterCount(), 2);
  object.reset();
  EXPECT_EQ(controller.GetObjectA(), nullptr);
  // Only the dead object's entry goes, and the further broadcaster is still listened to.
  EXPECT_EQ(controller.GetBroadcasterCount(), 1);
  EXPECT_TRUE(controller.IsListeningTo(&other));
}

TEST(ObjectControllerLifeTest, DestroyingTheControllerDetachesBothSides) {
  CPersistHandle object;
  Panel panel;
  auto controller = std::make_unique<HandleController>();
  controller->AddListener(&panel);
  controller->SetObject(&object, false);
  HandleController copy(*controller);
  // A copy takes over the accepted type but neither the bound object nor the panels, so each
  // object keeps a single entry for its controller.
  EXPECT_EQ(copy.GetAcceptedType(), CPersistHandle::kType);
  EXPECT_EQ(copy.GetObjectA(), nullptr);
  EXPECT_EQ(copy.GetListenerCount(), 0);

  // Converted to the base pointer while the controller is alive; afterwards it serves only as a
  // key for asking the panel.
  CBroadcaster* sender = controller.get();
  controller.reset();
  EXPECT_EQ(object.GetListenerCount(), 0);
  // The dying message is the only one the panel gets: letting go of the object on the way out is
  // not announced as a change.
  EXPECT_EQ(panel.messages, Messages{kBroadcasterDyingMessage});
  EXPECT_FALSE(panel.IsListeningTo(sender));
}

}  // namespace

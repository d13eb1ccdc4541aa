/*
 * Checks the undo history: CAction objects that run themselves and the CActionList that records
 * them. An action's Do finds the current list through the static CActionList::sActionList, and a
 * successful first Do passes ownership to that list. Undo and Do on the list then move its current
 * position, and a new action discards the undone ones beyond it. LoggedAction writes each do, undo
 * and delete to a shared log, so the tests can check both order and lifetime.
 */
#include "corekit/persist/UndoList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An action that logs what happens to it; it may be told to fail.
class LoggedAction : public CAction {
 public:
  LoggedAction(std::string name, std::vector<std::string>* log) : mName(std::move(name)), mLog(log) {}
  // Writing on destruction means the log must outlive the action. The fixture owns the log, and
  // the histories are locals of the test bodies, so they go first.
  ~LoggedAction() override { mLog->push_back("delete " + mName); }
  bool failDo = false;
  bool failUndo = false;

 protected:
  // The attempt is logged before the result is decided, so failed steps show up in the log as
  // well.
  bool DoSelf() override {
    mLog->push_back("do " + mName);
    return !failDo;
  }
  bool UndoSelf() override {
    mLog->push_back("undo " + mName);
    return !failUndo;
  }

 private:
  std::string mName;
  std::vector<std::string>* mLog;
};

class UndoListTest : public ::testing::Test {
 protected:
  // The caller owns the raw pointer until a Do records it; after that the list deletes it.
  LoggedAction* Make(const char* name) { return new LoggedAction(name, &log); }
  std::vector<std::string> log;
};

TEST_F(UndoListTest, NewActionAfterUndoDiscardsTheUndoneOnes) {
  CActionList history;
  // The constructor has made this list current; without that, the Do calls below would record
  // nothing.
  ASSERT_EQ(CActionList::sActionList, &history);
  LoggedAction* a1 = Make("A1");
  LoggedAction* a2 = Make("A2");
  LoggedAction* a3 = Make("A3");
  EXPECT_TRUE(a1->Do());
  EXPECT_TRUE(a2->Do());
  EXPECT_TRUE(a3->Do());
  EXPECT_EQ(history.GetActionCount(), 3);
  history.Undo();
  history.Undo();
  EXPECT_EQ(history.GetCurrent(), a1);
  EXPECT_TRUE(history.CanDo());
  EXPECT_TRUE(history.CanUndo());
  EXPECT_FALSE(a2->IsDone());

  log.clear();
  LoggedAction* a4 = Make("A4");
  a4->Do();
  // The new action runs first, and only then are the undone ones deleted, from the end backwards.
  // a2 and a3 must not be touched after this.
  EXPECT_EQ(log, (std::vector<std::string>{"do A4", "delete A3", "delete A2"}));
  ASSERT_EQ(history.GetActionCount(), 2);
  EXPECT_EQ(history.GetAction(0), a1);
  EXPECT_EQ(history.GetAction(1), a4);
  EXPECT_EQ(history.GetCurrent(), a4);
  EXPECT_FALSE(history.CanDo());
}

TEST_F(UndoListTest, UndoToTheStartAndRedo) {
  CActionList history;
  LoggedAction* a1 = Make("A1");
  LoggedAction* a2 = Make("A2");
  a1->Do();
  a2->Do();
  history.Undo();
  history.Undo();
  // A null current means the position before the first action: nothing to undo, but all actions
  // can be redone.
  EXPECT_EQ(history.GetCurrent(), nullptr);
  EXPECT_FALSE(history.CanUndo());
  EXPECT_TRUE(history.CanDo());

  log.clear();
  history.Do();
  EXPECT_EQ(history.GetCurrent(), a1);
  EXPECT_TRUE(a1->IsDone());
  history.Do();
  EXPECT_EQ(history.GetCurrent(), a2);
  history.Do();  // nothing left to redo
  EXPECT_EQ(log, (std::vector<std::string>{"do A1", "do A2"}));
  EXPECT_EQ(history.GetActionCount(), 2);  // redoing records nothing
}

TEST_F(UndoListTest, NothingToDoOrUndo) {
  CActionList history;
  EXPECT_FALSE(history.CanDo());
  EXPECT_FALSE(history.CanUndo());
  history.Undo();
  history.Do();
  EXPECT_TRUE(log.empty());
}

TEST_F(UndoListTest, FailedStepsChangeNothing) {
  CActionList history;
  LoggedAction* a1 = Make("A1");
  a1->Do();
  LoggedAction* failing = Make("F");
  failing->failDo = true;
  EXPECT_FALSE(failing->Do());
  EXPECT_EQ(history.GetActionCount(), 1);
  delete failing;  // not recorded: still the caller's

  // A failed undo leaves the position where it was, and the failed redo below likewise leaves it
  // before a1.
  a1->failUndo = true;
  history.Undo();
  EXPECT_EQ(history.GetCurrent(), a1);
  EXPECT_FALSE(a1->Undo());  // still done
  a1->failUndo = false;
  history.Undo();
  a1->failDo = true;
  history.Do();
  EXPECT_EQ(history.GetCurrent(), nullptr);
}

TEST_F(UndoListTest, DoReturnsThePreviousFlagWhenDoSelfFails) {
  CActionList history;
  LoggedAction* a = Make("A");
  EXPECT_TRUE(a->Do());
  a->failDo = true;
  // Do reports whether the action is done, not whether this run worked, so the earlier success
  // still gives true.
  EXPECT_TRUE(a->Do());  // stays done; recorded only once
  EXPECT_EQ(history.GetActionCount(), 1);
  a->failDo = false;
  a->Do();  // the list already holds it
  EXPECT_EQ(history.GetActionCount(), 1);
}

TEST_F(UndoListTest, WithoutHistoryOrRecordNothingIsTakenOver) {
  { CActionList history; }
  EXPECT_EQ(CActionList::sActionList, nullptr);
  // An action on the stack is fine here only because no list takes it over: first none exists,
  // then Do(false) asks not to be recorded.
  LoggedAction plain("P", &log);
  EXPECT_TRUE(plain.Do());
  CActionList history;
  EXPECT_TRUE(plain.Do(false));
  EXPECT_EQ(history.GetActionCount(), 0);
  // An action without overrides reports failure from Do but success from Undo.
  CAction base;
  EXPECT_FALSE(base.Do());
  EXPECT_TRUE(base.Undo());
}

TEST_F(UndoListTest, ClearAfterAndDestructionDeleteTheActions) {
  {
    CActionList history;
    LoggedAction* a1 = Make("A1");
    a1->Do();
    Make("A2")->Do();
    Make("A3")->Do();
    LoggedAction stranger("S", &log);
    log.clear();
    // An action the list does not hold must remove nothing.
    history.ClearAfter(&stranger);
    EXPECT_EQ(history.GetActionCount(), 3);
    history.ClearAfter(a1);
    EXPECT_EQ(log, (std::vector<std::string>{"delete A3", "delete A2"}));
    EXPECT_EQ(history.GetCurrent(), a1);
    log.clear();
  }
  // Locals are destroyed in reverse order, so the stranger goes before the history, which then
  // deletes its remaining action.
  EXPECT_EQ(log, (std::vector<std::string>{"delete S", "delete A1"}));
  EXPECT_EQ(CActionList::sActionList, nullptr);
}

}  // namespace

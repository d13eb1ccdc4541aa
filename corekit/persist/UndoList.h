// Undoable user commands and the undo history they record themselves into.
#pragma once

#include "corekit/persist/PointerList.h"

class CAction {
 public:
  CAction() = default;
  CAction(const CAction& other) = default;
  CAction& operator=(const CAction& other) = default;
  virtual ~CAction();

  // Carries the command out; when it succeeds the action becomes done and,
  // when record is set and a history exists, the history takes it over.
  // Returns the done flag.
  bool Do(bool record = true);
  // Reverses the command; true when the action is not done afterwards.
  bool Undo();
  bool IsDone() const { return mDone; }

 protected:
  virtual bool DoSelf();
  virtual bool UndoSelf();

 private:
  bool mDone = false;
};

class CActionList {
 public:
  // The history that new actions record into: the last one constructed.
  static CActionList* sActionList;

  CActionList();
  CActionList(const CActionList&) = delete;
  CActionList& operator=(const CActionList&) = delete;
  virtual ~CActionList();

  // Drops the undone actions after the current one, appends the action (now
  // owned by the list) and makes it current.
  void AddAction(CAction* action);
  // Deletes every action after the given one (all of them for null).
  void ClearAfter(CAction* action);
  bool CanDo();
  bool CanUndo();
  // Redoes the action after the current one.
  void Do();
  // Undoes the current action.
  void Undo();

  CAction* GetCurrent() const { return mCurrent; }
  int GetActionCount() { return mActions.GetItemCount(); }
  CAction* GetAction(int index) { return static_cast<CAction*>(mActions.GetAt(index)); }

 private:
  CPointerList mActions;  // owned, oldest first
  CAction* mCurrent = nullptr;
};

#include "corekit/persist/UndoList.h"

CAction::~CAction() = default;

bool CAction::Do(bool record) {
  if (DoSelf()) {
    if (record && CActionList::sActionList) CActionList::sActionList->AddAction(this);
    mDone = true;
  }
  return mDone;
}

bool CAction::Undo() {
  if (UndoSelf()) mDone = false;
  return !mDone;
}

bool CAction::DoSelf() { return false; }

bool CAction::UndoSelf() { return true; }

CActionList* CActionList::sActionList = nullptr;

CActionList::CActionList() { sActionList = this; }

CActionList::~CActionList() {
  sActionList = nullptr;
  mCurrent = nullptr;
  ClearAfter(nullptr);
}

void CActionList::AddAction(CAction* action) {
  // An action the list already holds is not taken over a second time.
  if (!action || mActions.GetIndex(action) >= 0) return;
  ClearAfter(mCurrent);
  mActions.Add(action);
  mCurrent = action;
}

void CActionList::ClearAfter(CAction* action) {
  int first = 0;
  if (action) {
    int index = mActions.GetIndex(action);
    if (index < 0) return;
    first = index + 1;
  }
  for (int i = mActions.GetItemCount() - 1; i >= first; --i) {
    CAction* doomed = static_cast<CAction*>(mActions.GetAt(i));
    mActions.RemoveAt(i);
    if (doomed == mCurrent) mCurrent = action;
    delete doomed;
  }
}

bool CActionList::CanDo() {
  if (mCurrent) return mActions.GetNext(mCurrent) != nullptr;
  return mActions.GetItemCount() > 0;
}

bool CActionList::CanUndo() { return mCurrent != nullptr; }

void CActionList::Do() {
  CAction* next = static_cast<CAction*>(mCurrent ? mActions.GetNext(mCurrent) : mActions.GetAt(0));
  if (next && next->Do(false)) mCurrent = next;
}

void CActionList::Undo() {
  if (mCurrent && mCurrent->Undo()) mCurrent = static_cast<CAction*>(mActions.GetPrevious(mCurrent));
}

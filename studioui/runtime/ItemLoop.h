// What every loop over a list of items shares: the current item, the total
// and the done time in seconds, the walk from one item to the next (with or
// without a wrap to the first after the last) and its broadcast, the
// "<verb> %d out of %d <noun>s..." text, and the end of an item that failed
// after it started. A subclass names its list through the four item
// operations.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "corekit/persist/PointerList.h"
#include "corekit/persist/StringBuffer.h"
#include "datakit/PersistPath.h"
#include "graphengine/control/DirectShowAdministrator.h"
#include "graphengine/control/Tasks.h"
#include "platform/mfc/CString.h"
#include "uikit/dialogs/CommonDialogs.h"
#include "uikit/transfer/FileReplace.h"

// Broadcast from every NextItem: p = the loop, q = the new current item (null after the last).
constexpr LONG kLoopCurrentItemChanged = 592310;

// Runs the work under the wait cursor; its result.
bool UnderWaitCursor(const std::function<bool()>& work);

// The text of a loop's closing message box: the head, each name on a line of
// its own, then the tail; "" without names.
inline CString ListFailures(const char* head, const std::vector<CString>& names, const char* tail) {
  if (names.empty()) return CString();
  CString text = head;
  for (const CString& name : names) text += name + "\n";
  return text + tail;
}

// The output paths the items of one run took (letter case ignored): a path
// taken before gets the next free name instead of the item's choice, so two
// items never write over each other.
class COutputPathClaims {
 public:
  void Clear() { mTaken.clear(); }
  EFileReplace Claim(const char* path, EFileReplace choice) {
    std::string key(path ? path : "");
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return mTaken.insert(key).second ? choice : kFileReplaceRename;
  }

 private:
  std::set<std::string> mTaken;
};

// What the converting loops keep beside their walk: the save folder, the
// items that failed, the current item's output file and the prompter asked
// about existing files.
class CConvertingLoopParts {
 public:
  CConvertingLoopParts() : mPrompter(&mFilePrompter) {}
  CConvertingLoopParts(const CConvertingLoopParts&) = delete;
  CConvertingLoopParts& operator=(const CConvertingLoopParts&) = delete;
  virtual ~CConvertingLoopParts() = default;

  void SetSaveDir(CSaveDir2* dir) { mSaveDir = dir; }
  CSaveFile2& GetSaveFile() { return mSaveFile; }
  int GetFailedCount() const { return mFailed.GetItemCount(); }
  // The prompter asked about existing outputs; tests replace the dialog.
  void SetFilePrompter(CReplacePrompter* prompter) { mPrompter = prompter ? prompter : &mFilePrompter; }

 protected:
  // The loop's closing message box when something failed; the failures are
  // forgotten then.
  void ShowFailures(const CString& summary);

  CSaveDir2* mSaveDir = nullptr;
  CPointerList mFailed;
  CSaveFile2 mSaveFile;
  CRepeatPrompter mFilePrompter;
  CReplacePrompter* mPrompter;
};

template <class Item>
class TItemLoop : public CDxLoop2 {
 public:
  void Reset() override {
    CDxLoop2::Reset();
    mCurrent = nullptr;
  }

  // A current item still in the list is done again; one that left the list
  // is forgotten. The times start over.
  bool Start() override {
    if (mCurrent) {
      if (ItemIndex(mCurrent) < 0) {
        mCurrent = nullptr;
        mAdvance = true;
      } else {
        mAdvance = false;
      }
    }
    mDoneTime = 0;
    mTotalTime = CalculateTotalTime();
    if (mAdministrator) mAdministrator->Reset();
    return CDxLoop2::Start();
  }

  // The next item (the first without one; the first again after the last
  // when the loop wraps), announced with 592310.
  bool NextItem() override {
    if (!HasList()) return false;
    if (mCurrent) {
      if (mAdvance) {
        mDoneTime += LengthOf(mCurrent);
        int index = ItemIndex(mCurrent);
        mCurrent = index >= 0 && index + 1 < ItemCount() ? ItemAt(index + 1) : nullptr;
        if (!mCurrent && mWrap && ItemCount() > 0) mCurrent = ItemAt(0);
      }
    } else if (ItemCount() > 0) {
      mCurrent = ItemAt(0);
    }
    mAdvance = true;
    Broadcast(kLoopCurrentItemChanged, this, mCurrent);
    return mCurrent != nullptr;
  }

  virtual double CalculateTotalTime() {
    double total = 0;
    for (int i = 0; i < ItemCount(); ++i) total += LengthOf(ItemAt(i));
    return total;
  }
  bool IsLastItem() { return mCurrent && ItemCount() > 0 && ItemAt(ItemCount() - 1) == mCurrent; }
  double GetTotalTime() const { return mTotalTime; }
  double GetDoneTime() const { return mDoneTime; }

  // The current item's own estimate while it is the last one.
  double GetEstimateTime() override {
    if (IsLastItem())
      if (auto* child = dynamic_cast<CWindowsProgressAction*>(GetChildAction())) return child->GetEstimateTime();
    return CWindowsProgressAction::GetEstimateTime();
  }

  bool ListenToMessage(LONG message, const void* p, const void* q) override {
    if (message == kAdministratorFailed && p == mAdministrator && mAdministrator) {
      OnItemFailed();
      return true;
    }
    return CDxLoop2::ListenToMessage(message, p, q);
  }

 protected:
  virtual bool HasList() const = 0;
  virtual int ItemCount() const = 0;
  virtual Item* ItemAt(int index) const = 0;
  virtual int ItemIndex(Item* item) const = 0;
  // Seconds the item takes; 0 for none.
  virtual double LengthOf(Item* item) = 0;

  // The administrator announced that the current item failed after it had
  // started: the item is failed and the loop goes on with the next.
  void OnItemFailed() {
    StBusy busy(this);
    FailItem();
    mAdministrator->Stop();
    mAdministrator->Release();
    Broadcast(kLoopItemFinished, this, nullptr);
    ProcessNext(false);
  }

  // "<verb> %d out of %d <noun>%s..." with a position from 1 and a count;
  // "" without a current item.
  static char* CountText(const char* verb, int position, int count, const char* noun) {
    CString text;
    text.Format("%s %d out of %d %s%s...", verb, position, count, noun, count > 1 ? "s" : "");
    return UStringBuffer::Text(text);
  }
  char* ItemText(const char* verb, const char* noun = "file") {
    if (!HasList() || !mCurrent) return UStringBuffer::Text("");
    return CountText(verb, ItemIndex(mCurrent) + 1, ItemCount(), noun);
  }
  // (the child's progress x the current item's length + done) / total; done
  // / total without a child; 0 without a total.
  double ShareDone(double childProgress, bool hasChild, double currentLength) const {
    if (!(mTotalTime > 0)) return 0;
    if (hasChild) return (childProgress * currentLength + mDoneTime) / mTotalTime;
    return mDoneTime / mTotalTime;
  }

  Item* mCurrent = nullptr;
  double mTotalTime = 0;
  double mDoneTime = 0;
  bool mAdvance = true;
  bool mWrap = true;
};

// The walk over a media-model list of items; the loop neither owns the list
// nor its items.
template <class List, class Item>
class TListLoop : public TItemLoop<Item> {
 public:
  void Reset() override {
    TItemLoop<Item>::Reset();
    mList = nullptr;
  }
  void SetMediaList(List* list) { mList = list; }
  List* GetMediaList() const { return mList; }
  void SetCurrentFile(Item* item) { this->mCurrent = item; }
  Item* GetCurrentFile() const { return this->mCurrent; }

 protected:
  bool HasList() const override { return mList != nullptr; }
  int ItemCount() const override { return mList ? mList->GetItemCount() : 0; }
  Item* ItemAt(int index) const override { return mList ? mList->GetItem(index) : nullptr; }
  int ItemIndex(Item* item) const override { return mList ? mList->GetItemIndex(item) : -1; }

  List* mList = nullptr;
};

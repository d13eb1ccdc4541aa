// The loops that walk a conversion list one item after another. The
// playback loop keeps the list, the current item and the times; the
// conversion loop converts every item of a batch through one media
// conversion administrator, keeps each item's status and lists every item
// that failed at the end, with what to check.
#pragma once

#include <set>
#include <string>

#include "corekit/persist/PointerList.h"
#include "datakit/PersistPath.h"
#include "graphengine/control/Tasks.h"
#include "mediamodel/ConversionList.h"
#include "uikit/dialogs/CommonDialogs.h"

// Broadcast from every NextItem: p = the loop, q = the new current item (null after the last).
constexpr LONG kLoopCurrentItemChanged = 592310;

class CConversionPlaybackLoop : public CDxLoop2 {
 public:
  CConversionPlaybackLoop() = default;

  void Reset() override;
  bool Start() override;
  bool NextItem() override;
  virtual void SetBatch(CConversionBatch* batch);

  void SetMediaList(CConversionList* list) { mList = list; }
  CConversionList* GetMediaList() const { return mList; }
  void SetCurrentFile(CMediaConversionData* item) { mCurrent = item; }
  CMediaConversionData* GetCurrentFile() const { return mCurrent; }
  double CalculateTotalTime();
  bool IsLastItem();
  double GetTotalTime() const { return mTotalTime; }
  double GetDoneTime() const { return mDoneTime; }

  char* GetText() override;
  double GetEstimateTime() override;

 protected:
  static double LengthOf(CMediaConversionData* item);
  // "<verb> %d out of %d file%s..." for the current item; "" without one.
  char* ItemText(const char* verb);

  CConversionList* mList = nullptr;
  CMediaConversionData* mCurrent = nullptr;
  double mTotalTime = 0;
  double mDoneTime = 0;
  bool mAdvance = true;
  bool mWrap = true;
};

class CConversionLoop : public CConversionPlaybackLoop {
 public:
  static constexpr const char* kSummaryHead = "The following files are not converted:\n";
  static constexpr const char* kSummaryHints =
      "\nPlease make sure\n1. The input files exist;\n2. The output directory path is a valid complete path with "
      "drive letter; and\n3. Your codec settings are valid.\n";

  CConversionLoop();
  ~CConversionLoop() override;

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  void Reset() override;
  CDirectShowAdministrator2* CreateAdministratorSelf() override;
  bool Start() override;
  void Skip() override;
  void Cancel() override;
  void OnComplete() override;
  bool NextItem() override;
  bool ProcessItem() override;
  void FailItem() override;
  void FinishLoop() override;
  void SetBatch(CConversionBatch* batch) override;
  virtual void PrepareSaveFile();
  virtual void ResetStatus();

  void SetSaveDir(CSaveDir2* dir) { mSaveDir = dir; }
  CSaveFile2& GetSaveFile() { return mSaveFile; }
  bool ValidateConversion() { return true; }
  int GetFailedCount() const { return mFailed.GetItemCount(); }
  // The text of the message box at the end; "" without failures.
  CString GetSummary() const;
  // The prompter asked about existing outputs; tests replace the dialog.
  void SetFilePrompter(CReplacePrompter* prompter) { mPrompter = prompter ? prompter : &mFilePrompter; }

  char* GetText() override;
  double GetProgress() override;
  CProgressAction* GetChildAction() override;

 protected:
  // The administrator announced the current item failed after it started.
  void OnItemFailed();

  CSaveDir2* mSaveDir = nullptr;
  CPointerList mFailed;
  CSaveFile2 mSaveFile;
  CRepeatPrompter mFilePrompter;
  CReplacePrompter* mPrompter;
  // Output paths taken in this run (letter case ignored).
  std::set<std::string> mTaken;
};

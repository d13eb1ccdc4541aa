// The loops that walk a conversion list one item after another. The
// playback loop keeps the list, the current item and the times; the
// conversion loop converts every item of a batch through one media
// conversion administrator, keeps each item's status and lists every item
// that did not end converted at the end, one line per file with its cause
// ("<path>: <cause>"); what to check follows only when a cause is unknown.
// A skipped item and, on a cancel, the current item and every one after it
// are listed too ("skipped", "cancelled"), and leave no output behind.
#pragma once

#include <vector>

#include "corekit/persist/PointerList.h"
#include "datakit/PersistPath.h"
#include "graphengine/control/Tasks.h"
#include "studioui/runtime/ConversionAhead.h"
#include "studioui/runtime/ItemLoop.h"
#include "mediamodel/ConversionList.h"
#include "studioui/runtime/MediaConversionAdministrator.h"
#include "uikit/dialogs/CommonDialogs.h"

class CConversionPlaybackLoop : public TListLoop<CConversionList, CMediaConversionData> {
 public:
  virtual void SetBatch(CConversionBatch* batch);
  char* GetText() override;

 protected:
  double LengthOf(CMediaConversionData* item) override;
};

class CConversionLoop : public CConversionPlaybackLoop, public CConvertingLoopParts {
 public:
  static constexpr const char* kSummaryHead = "The following files are not converted:\n";
  // After the lines: this when a line's cause is unknown, else "\n" alone.
  static constexpr const char* kSummaryHints =
      "\nPlease make sure\n1. The input files exist;\n2. The output directory path is a valid complete path with "
      "drive letter; and\n3. Your codec settings are valid.\n";

  CConversionLoop();
  ~CConversionLoop() override;

  void Reset() override;
  bool ListenToMessage(LONG message, const void* p, const void* q) override;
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

  bool ValidateConversion() { return true; }
  // The text of the message box at the end; "" without failures.
  CString GetSummary() const;
  // The cause noted for a listed item; kNone for one not listed.
  EConversionFailure GetFailure(const CMediaConversionData* item) const;

  char* GetText() override;
  double GetProgress() override;
  CProgressAction* GetChildAction() override;

  // Conversions at once (the loop's own included); 1, the default, converts
  // one item after another. Whatever the width, the items keep the loop's
  // order, statuses, texts and announcements, and their outputs are the same.
  void SetWidth(int width) { mAhead.SetWidth(width); }
  int GetWidth() const { return mAhead.GetWidth(); }

 protected:
  // Starts conversions ahead of the current item while slots are free.
  void FillAhead();
  // A conversion ahead ended: the item the loop waits for goes on.
  void OnAheadEnded(CMediaConversionData* item);
  // Gives the administrator the current item; its input is the file
  // converted ahead when there is one.
  bool HandOver(CMediaConversionAdministrator2& administrator);
  // Sets the current item on the administrator, as HandOver starts it.
  void SetUp(CMediaConversionAdministrator2& administrator);

  // The current item's output: a path an earlier item of this run took gets
  // the next free name instead of the choice.
  void TakeSaveFile(const char* path, EFileReplace choice);
  // The output path of a name below a folder: the name's folders (the
  // player's media folder, from the catalogue) are joined through the checked
  // join, so that nothing from outside leads the output above the folder.
  // Empty when refused; the item then fails as an unwritable folder.
  static CString JoinSavePath(const char* folder, const char* name);
  // Lists the item with its cause (once).
  void AddFailure(CMediaConversionData* item, EConversionFailure failure);
  // Stops the current item and removes what it wrote.
  void DropCurrentOutput();
  // On a skip or a cancel: the current item is no longer handed over, and
  // what the loop's own administrator wrote for it is taken back.
  void LetGoOfCurrent();

  COutputPathClaims mTaken;
  // The current item's output path was refused.
  bool mPathRefused = false;
  // The cause of each listed item, in the order of the failed items.
  std::vector<EConversionFailure> mCauses;
  // The device the batch writes to, heading the sync's log lines.
  CString mLogDevice;
  CConversionAhead mAhead;
  // The current item is being converted ahead: the loop waits for its end.
  bool mAheadWait = false;
  // The administrator has the current item.
  bool mHandedOver = false;
};

// Conversions run ahead of the conversion loop. While the loop converts its
// current item, items after it are converted at the same time, each by an
// administrator of its own, into a private folder of the run. When the loop
// reaches an item converted ahead it takes the finished file from there
// through its own administrator (as a copy), so the item's output name, the
// question about an existing file and everything the user sees stay the
// loop's. What is converted ahead never lies under an output's name: the
// folder and all in it go when an item is done with and when the run ends.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "mediamodel/ConversionList.h"
#include "platform/mfc/CString.h"
#include "studioui/runtime/MediaConversionAdministrator.h"

class CPostedCall;
class CTimer;

class CConversionAhead : public CListener {
 public:
  enum class EState { kNone, kRunning, kDone, kFailed };

  CConversionAhead();
  ~CConversionAhead() override;
  CConversionAhead(const CConversionAhead&) = delete;
  CConversionAhead& operator=(const CConversionAhead&) = delete;

  // Conversions at once, the loop's own included; 1 converts nothing ahead.
  void SetWidth(int width) { mWidth = width < 1 ? 1 : width; }
  int GetWidth() const { return mWidth; }
  // The number of processors this machine has.
  static int MachineWidth();

  // Whether the item is one that may be converted ahead: a conversion (not a
  // copy) written by the writers alone, without a thumbnail beside it, an
  // export after the graph or the QuickTime engine.
  static bool Suits(CMediaConversionData* item);
  // Starts items of the list after the one at `from`, in list order, while
  // fewer than `slots` conversions ahead run. False when none could start.
  void Fill(CConversionList& list, int from, int slots);
  int RunningCount() const;

  EState StateOf(const CMediaConversionData* item) const;
  // The finished file of an item converted ahead; "" for others.
  CString FileOf(const CMediaConversionData* item) const;
  // The size the item's source had when its conversion ahead started; -1
  // for an item not converted ahead.
  LONGLONG SourceSizeOf(const CMediaConversionData* item) const;
  // The administrator converting the item ahead; null for none.
  CMediaConversionAdministrator2* AdministratorOf(const CMediaConversionData* item) const;
  // Stops the item's conversion ahead and deletes what it wrote (on a tick
  // of its own right after, or when this object goes).
  void Drop(const CMediaConversionData* item);
  // Every conversion ahead stopped, all they wrote and the folder deleted
  // (as Drop does).
  void End();

  // Called when a conversion ahead has ended (converted or failed).
  void SetOnEnded(std::function<void(CMediaConversionData*)> onEnded) { mOnEnded = std::move(onEnded); }

  bool ListenToMessage(LONG message, const void* p, const void* q) override;

 private:
  struct Entry;
  bool MakeFolder();
  Entry* Find(const CMediaConversionData* item) const;
  void Ended(Entry& entry, bool converted);
  void Retire(std::vector<std::unique_ptr<Entry>>::iterator it);
  // Stops and deletes what was retired.
  void Clear();

  int mWidth = 1;
  CPostedCall* mEndCall = nullptr;
  int mSerial = 0;
  CString mFolder;
  std::vector<std::unique_ptr<Entry>> mEntries;
  std::vector<std::unique_ptr<Entry>> mRetired;
  std::vector<CString> mOldFolders;
  CTimer* mClearTick = nullptr;
  std::function<void(CMediaConversionData*)> mOnEnded;
};

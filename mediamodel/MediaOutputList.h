// A persistent list of output writers.
#pragma once

#include "mediamodel/MediaWriter2.h"
#include "mediamodel/OwnedItemList.h"

class CMediaOutputList : public TOwnedItemList<CMediaWriter2> {
 public:
  static constexpr LONG kType = FourCC("molt");

  CMediaOutputList();
  CMediaOutputList(const CMediaOutputList& other);
  CMediaOutputList& operator=(const CMediaOutputList& other);
  ~CMediaOutputList() override;

  DECLARE_PERSISTENT_CLASS();

  // The list owns what is added; removing takes a writer out without
  // deleting it.
  void AddOutput(CMediaWriter2* writer) { AddItem(writer); }
  void RemoveOutput(CMediaWriter2* writer) { RemoveItem(writer); }
  CMediaWriter2* GetOutput(int index) const { return ItemAt(index); }
  int GetOutputIndex(CMediaWriter2* writer) const { return mItems.GetIndex(writer); }
  int GetOutputCount() const { return mItems.GetItemCount(); }
  CPersistList& GetOutputs() { return mItems; }

 protected:
  static constexpr const char* kOutputsTag = "outputs";
};

// A persistent list of media files.
#pragma once

#include "mediamodel/MediaFile2.h"
#include "mediamodel/OwnedItemList.h"

class CMediaList2 : public TOwnedItemList<CMediaFile2> {
 public:
  static constexpr LONG kType = FourCC("mlst");

  CMediaList2();
  CMediaList2(const CMediaList2& other);
  CMediaList2& operator=(const CMediaList2& other);
  ~CMediaList2() override;

  DECLARE_PERSISTENT_CLASS();

  // The list owns what is added; removing takes a file out without deleting.
  void AddFile(CMediaFile2* file) { AddItem(file); }
  void RemoveFile(CMediaFile2* file) { RemoveItem(file); }
  CMediaFile2* GetFile(int index) const { return ItemAt(index); }
  int GetFileIndex(CMediaFile2* file) const { return mItems.GetIndex(file); }
  int GetFileCount() const { return mItems.GetItemCount(); }
  CPersistList& GetFiles() { return mItems; }

 protected:
  static constexpr const char* kFilesTag = "files";
};

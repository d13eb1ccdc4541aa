// A persistent list of media files.
#pragma once

#include "mediamodel/MediaFile2.h"

class CMediaList2 : public CPersistObject {
 public:
  static constexpr LONG kType = MediaCode("mlst");

  CMediaList2();
  CMediaList2(const CMediaList2& other);
  CMediaList2& operator=(const CMediaList2& other);
  ~CMediaList2() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  // The list owns what is added; removing takes a file out without deleting.
  void AddFile(CMediaFile2* file);
  void RemoveFile(CMediaFile2* file);
  CMediaFile2* GetFile(int index) const { return static_cast<CMediaFile2*>(mFiles.GetAt(index)); }
  int GetFileIndex(CMediaFile2* file) const { return mFiles.GetIndex(file); }
  int GetFileCount() const { return mFiles.GetItemCount(); }
  CPersistList& GetFiles() { return mFiles; }

 protected:
  static constexpr const char* kFilesTag = "files";

  CPersistList mFiles;
};

#include "mediamodel/MediaList2.h"

IMPLEMENT_PERSISTENT_CLASS(CMediaList2, CPersistObject, kType)

CMediaList2::CMediaList2() : mFiles(true) {}
CMediaList2::CMediaList2(const CMediaList2& other) : CPersistObject(other), mFiles(other.mFiles) {}

CMediaList2& CMediaList2::operator=(const CMediaList2& other) {
  if (this == &other) return *this;
  CPersistObject::operator=(other);
  mFiles = other.mFiles;
  return *this;
}

CMediaList2::~CMediaList2() = default;

void CMediaList2::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  mFiles.Save(kFilesTag, storage);
}

void CMediaList2::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  mFiles.Load(kFilesTag, storage);
}

void CMediaList2::AddFile(CMediaFile2* file) { mFiles.Add(file); }
void CMediaList2::RemoveFile(CMediaFile2* file) { mFiles.Remove(file); }

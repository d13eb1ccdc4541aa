#include "uikit/storage/PersistDataHost.h"

#include "uikit/storage/PersistStorageUtils.h"
#include "winkit/ApplicationUtils.h"

CPersistDataHost::CPersistDataHost() = default;

CPersistDataHost::~CPersistDataHost() = default;

CString CPersistDataHost::GetFileDescription() {
  if (!UApplicationUtils::HasApplicationId()) return CString("Data");
  return CString(UApplicationUtils::GetApplicationName()) + " data";
}

CString CPersistDataHost::GetDefaultFileName() { return CString(kDefaultFileName); }

bool CPersistDataHost::SaveData() {
  if (!mData) return false;
  return UPersistStorage::PromptSave(*mData, "xml", GetFileDescription(), mChooser);
}

bool CPersistDataHost::LoadData() {
  if (!mData) return false;
  if (!UPersistStorage::PromptLoad(*mData, "xml", GetFileDescription(), mChooser)) return false;
  // The document is the user's chosen one now: closing may keep it.
  mDefaultProtected = false;
  return true;
}

bool CPersistDataHost::SaveDefault() {
  if (!mData || mDefaultProtected) return false;
  return CStoredFile(kDocumentKey, GetDefaultFileName(), CStoredFile::kPerUser).Save(*mData);
}

bool CPersistDataHost::LoadDefault() {
  if (!mData) return false;
  CStoredFile file(kDocumentKey, GetDefaultFileName(), CStoredFile::kPerUser);
  bool loaded = file.Load(*mData);
  // A file that is there but was not read stays as it is until a later run
  // reads it.
  mDefaultProtected = file.IsKept();
  return loaded;
}

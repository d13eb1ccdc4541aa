/*
 * Implements the objects behind a batch of file conversions and behind an image upload. A
 * CConversionBatch holds a save folder and a CConversionList, whose items each pair an input file
 * with the writer settings inherited from CMediaWriter2. CMediaConversionOutputs pairs one input
 * with a whole list of outputs instead. Saving and loading run down this nesting, each object
 * storing its base part first and then its members under their own tags. CImageUpload stands alone
 * and ties its uploading flag to valid FTP settings and a status text.
 */
#include "mediamodel/ConversionList.h"

#include "corekit/persist/PersistStorage.h"
#include "datakit/DataClass.h"

// CMediaConversionData

IMPLEMENT_DATA_CLASS(CMediaConversionData, kType, CMediaWriter2::kType)

CMediaConversionData::CMediaConversionData() : mCopyFile(false) {
  // mMediaOutput comes from the base class, so its defaults for a conversion are set in the body,
  // once the base is built. The copy constructor does not repeat this, as the base copy brings the
  // other object's output settings along.
  mMediaOutput.SetWantsVideo(true);
  mMediaOutput.GetAudioOutput(0).SetAudioMode(kAudioModeMusic);
}

CMediaConversionData::CMediaConversionData(const CMediaConversionData& other)
    : CMediaWriter2(other), mCopyFile(other.mCopyFile), mInput(other.mInput) {}

CMediaConversionData& CMediaConversionData::operator=(const CMediaConversionData& other) {
  CMediaWriter2::operator=(other);
  mCopyFile = other.mCopyFile;
  mInput = other.mInput;
  return *this;
}

// Takes over only the writer's settings and keeps this object's input and copy flag, so one set of
// settings can be put on many files without losing which file each stands for.
CMediaConversionData& CMediaConversionData::operator=(const CMediaWriter2& other) {
  CMediaWriter2::operator=(other);
  return *this;
}

CMediaConversionData::~CMediaConversionData() = default;

IMPLEMENT_PLAIN_DATA_PROPERTY(CMediaConversionData, CopyFile, bool, bool, mCopyFile, kCopyFileChanged)

void CMediaConversionData::SaveSelf(const char* key, CPersistStorage& storage) {
  CMediaWriter2::SaveSelf(key, storage);
  storage.Save(kCopyFileTag, mCopyFile);
  mInput.Save(kInputTag, storage);
}

// The input is a nested object and loads itself under its own tag, while the flag is a plain value
// read straight from the storage. Both tags must match those in SaveSelf.
void CMediaConversionData::LoadSelf(const char* key, CPersistStorage& storage) {
  CMediaWriter2::LoadSelf(key, storage);
  storage.Load(kCopyFileTag, mCopyFile);
  mInput.Load(kInputTag, storage);
}

// CConversionList

IMPLEMENT_DATA_CLASS(CConversionList, kType)

CConversionList::CConversionList() : TOwnedItemList(kFilesTag) {}
CConversionList::CConversionList(const CConversionList& other) = default;
CConversionList& CConversionList::operator=(const CConversionList& other) {
  TOwnedItemList::operator=(other);
  return *this;
}
CConversionList::~CConversionList() = default;

// Empties the items as well as the base part; pointers obtained earlier from FindFile must not be
// used afterwards.
void CConversionList::Clear() {
  CPersistObject::Clear();
  mItems.Clear();
}

// Searches from the front and returns the first item whose input path equals the given one, so
// with the same file listed twice the later entry is not reached. The result is the list's own
// item and not a copy, and it is null when nothing matches or the list is empty.
CMediaConversionData* CConversionList::FindFile(const char* path) const {
  CString wanted(path);
  for (int i = 0; i < GetFileCount(); ++i)
    if (GetFile(i)->GetInput().GetFilePath().GetFilePath() == wanted) return GetFile(i);
  return nullptr;
}

// CConversionBatch

IMPLEMENT_DATA_CLASS(CConversionBatch, kType)

CConversionBatch::CConversionBatch() = default;
CConversionBatch::CConversionBatch(const CConversionBatch& other)
    : CPersistObject(other), mConversionList(other.mConversionList), mSaveDir(other.mSaveDir) {}

CConversionBatch& CConversionBatch::operator=(const CConversionBatch& other) {
  CPersistObject::operator=(other);
  mConversionList = other.mConversionList;
  mSaveDir = other.mSaveDir;
  return *this;
}

CConversionBatch::~CConversionBatch() = default;

// Empties the list of files; mSaveDir is not touched here, so the chosen folder is still there for
// the next batch.
void CConversionBatch::Clear() {
  CPersistObject::Clear();
  mConversionList.Clear();
}

// Null means valid. The base's message wins over the folder's, so the caller gets one problem at a
// time.
char* CConversionBatch::Validate() {
  if (char* message = CPersistObject::Validate(true)) return message;
  return mSaveDir.Validate(true);
}

void CConversionBatch::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  mConversionList.Save(kConversionListTag, storage);
  mSaveDir.Save(kSaveDirTag, storage);
}

void CConversionBatch::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  mConversionList.Load(kConversionListTag, storage);
  mSaveDir.Load(kSaveDirTag, storage);
}

// CMediaConversionOutputs

IMPLEMENT_DATA_CLASS(CMediaConversionOutputs, kType, CMediaOutputList::kType)

CMediaConversionOutputs::CMediaConversionOutputs() = default;
CMediaConversionOutputs::CMediaConversionOutputs(const CMediaConversionOutputs& other)
    : CMediaOutputList(other), mInput(other.mInput) {}

CMediaConversionOutputs& CMediaConversionOutputs::operator=(const CMediaConversionOutputs& other) {
  CMediaOutputList::operator=(other);
  mInput = other.mInput;
  return *this;
}

// Replaces the outputs and leaves mInput alone, as the matching assignment in CMediaConversionData
// does for a single writer.
CMediaConversionOutputs& CMediaConversionOutputs::operator=(const CMediaOutputList& other) {
  CMediaOutputList::operator=(other);
  return *this;
}

CMediaConversionOutputs::~CMediaConversionOutputs() = default;

void CMediaConversionOutputs::SaveSelf(const char* key, CPersistStorage& storage) {
  CMediaOutputList::SaveSelf(key, storage);
  mInput.Save(kInputTag, storage);
}

void CMediaConversionOutputs::LoadSelf(const char* key, CPersistStorage& storage) {
  CMediaOutputList::LoadSelf(key, storage);
  mInput.Load(kInputTag, storage);
}

// CImageUpload

IMPLEMENT_DATA_CLASS(CImageUpload, kType)
IMPLEMENT_DATA_STORED_TYPE(CImageUpload, CImageUpload::kStoredType);

CImageUpload::CImageUpload() : mUploading(false) {}
CImageUpload::CImageUpload(const CImageUpload& other)
    : CPersistObject(other),
      mFtpInfo(other.mFtpInfo),
      mImageOutput(other.mImageOutput),
      mUploading(other.mUploading),
      mStatus(other.mStatus) {}

CImageUpload& CImageUpload::operator=(const CImageUpload& other) {
  CPersistObject::operator=(other);
  mFtpInfo = other.mFtpInfo;
  mImageOutput = other.mImageOutput;
  mUploading = other.mUploading;
  return *this;
}

CImageUpload::~CImageUpload() = default;

// Validate returns null for usable FTP settings, so the flag becomes true only when it is asked
// for and they pass. SetUploading(true) with incomplete settings therefore ends with false, and a
// request for false skips the check.
bool CImageUpload::ValidateUploading(bool uploading) { return uploading && !mFtpInfo.Validate(true); }
// Reads mUploading and not the requested value, so it depends on running after the checked flag is
// stored. A refused start thus cannot show the uploading text.
void CImageUpload::SideEffectUploadingChanged() { SetStatus(mUploading ? kUploadingText : kReadyText); }
IMPLEMENT_DATA_SETTER(CImageUpload, Uploading, bool, mUploading, kUploadingChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CImageUpload, Status, CString, const char*, mStatus, kStatusChanged)

void CImageUpload::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  mFtpInfo.Save(kFtpInfoTag, storage);
  mImageOutput.Save(kImageOutputTag, storage);
  // The status text is not saved with the flag; it is set by SideEffectUploadingChanged or by
  // SetStatus while the program runs.
  storage.Save(kUploadingTag, mUploading);
}

void CImageUpload::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  mFtpInfo.Load(kFtpInfoTag, storage);
  mImageOutput.Load(kImageOutputTag, storage);
  storage.Load(kUploadingTag, mUploading);
}

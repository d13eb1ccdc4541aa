/*
 * Keeps the sync program's settings and works out where media go on the connected device. Loading
 * reads the base document, the drive, the sync options and the playlists, then forces a few fixed
 * rules over what was read. The save locations depend on the chosen device, the drive and the
 * shared platform catalogue; FindSaveLocation must succeed before the folder getters reflect a new
 * drive. Playlists are refreshed in two passes, marking them first and deleting those still marked
 * later.
 */
#include "mediamodel/LyrafoldData.h"

#include "corekit/persist/PersistStorage.h"
#include "datakit/DataClass.h"
#include "mediamodel/DeviceFolders.h"
#include "mediamodel/NamedLookup.h"
#include "uikit/storage/PersistStorageUtils.h"

// CiTunesSync

IMPLEMENT_DATA_CLASS(CiTunesSync, kType)
IMPLEMENT_DATA_STORED_TYPE(CiTunesSync, CiTunesSync::kStoredType);

// Every switch starts on, so a new document syncs all kinds of media until the user turns some
// off.
CiTunesSync::CiTunesSync()
    : mUserPlayListOnly(true),
      mSyncVideo(true),
      mSyncAudio(true),
      mSyncPodcasts(true),
      mSyncPhotos(true),
      mRandomFill(true) {}

CiTunesSync::CiTunesSync(const CiTunesSync& other)
    : CPersistObject(other),
      mUserPlayListOnly(other.mUserPlayListOnly),
      mSyncVideo(other.mSyncVideo),
      mSyncAudio(other.mSyncAudio),
      mSyncPodcasts(other.mSyncPodcasts),
      mSyncPhotos(other.mSyncPhotos),
      mRandomFill(other.mRandomFill),
      mTempDir(other.mTempDir) {}

CiTunesSync& CiTunesSync::operator=(const CiTunesSync& other) {
  CPersistObject::operator=(other);
  mUserPlayListOnly = other.mUserPlayListOnly;
  mSyncVideo = other.mSyncVideo;
  mSyncAudio = other.mSyncAudio;
  mSyncPodcasts = other.mSyncPodcasts;
  mSyncPhotos = other.mSyncPhotos;
  mRandomFill = other.mRandomFill;
  mTempDir = other.mTempDir;
  return *this;
}

CiTunesSync::~CiTunesSync() = default;

// Each line supplies the Validate, SideEffect and Set methods that the header declares for one
// switch. A new switch also needs its place in the constructors, the assignment, SaveSelf and
// LoadSelf.
IMPLEMENT_PLAIN_DATA_PROPERTY(CiTunesSync, UserPlayListOnly, bool, bool, mUserPlayListOnly, kUserPlayListOnlyChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CiTunesSync, SyncVideo, bool, bool, mSyncVideo, kSyncVideoChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CiTunesSync, SyncAudio, bool, bool, mSyncAudio, kSyncAudioChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CiTunesSync, SyncPodcasts, bool, bool, mSyncPodcasts, kSyncPodcastsChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CiTunesSync, SyncPhotos, bool, bool, mSyncPhotos, kSyncPhotosChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CiTunesSync, RandomFill, bool, bool, mRandomFill, kRandomFillChanged)

void CiTunesSync::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  storage.Save(kUserPlayListOnlyTag, mUserPlayListOnly);
  storage.Save(kSyncVideoTag, mSyncVideo);
  storage.Save(kSyncAudioTag, mSyncAudio);
  storage.Save(kSyncPodcastsTag, mSyncPodcasts);
  storage.Save(kSyncPhotosTag, mSyncPhotos);
  storage.Save(kRandomFillTag, mRandomFill);
  // The path object writes itself under its tag, unlike the plain switches, which the storage
  // writes.
  mTempDir.Save(kTempDirTag, storage);
}

void CiTunesSync::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  storage.Load(kUserPlayListOnlyTag, mUserPlayListOnly);
  storage.Load(kSyncVideoTag, mSyncVideo);
  storage.Load(kSyncAudioTag, mSyncAudio);
  storage.Load(kSyncPodcastsTag, mSyncPodcasts);
  storage.Load(kSyncPhotosTag, mSyncPhotos);
  storage.Load(kRandomFillTag, mRandomFill);
  mTempDir.Load(kTempDirTag, storage);
}

// CPlayListData

IMPLEMENT_DATA_CLASS(CPlayListData, kType, CNamedObject::kType)

CPlayListData::CPlayListData() : mChecked(false), mRemoved(false) {}
// Copy construction carries the removal mark along, whereas assignment does not.
CPlayListData::CPlayListData(const CPlayListData& other)
    : CNamedObject(other), mChecked(other.mChecked), mRemoved(other.mRemoved) {}

CPlayListData& CPlayListData::operator=(const CPlayListData& other) {
  CNamedObject::operator=(other);
  // mRemoved keeps the target's own value, so assigning to a playlist between ReadyToRemove and
  // ReallyRemove does not rescue it.
  mChecked = other.mChecked;
  return *this;
}

CPlayListData::~CPlayListData() = default;

bool CPlayListData::ValidateChecked(bool checked) { return checked; }
void CPlayListData::SideEffectCheckedChanged() {}
IMPLEMENT_DATA_SETTER(CPlayListData, Checked, bool, mChecked, kCheckedChanged)

void CPlayListData::SaveSelf(const char* key, CPersistStorage& storage) {
  CNamedObject::SaveSelf(key, storage);
  storage.Save(kCheckedTag, mChecked);
}

void CPlayListData::LoadSelf(const char* key, CPersistStorage& storage) {
  CNamedObject::LoadSelf(key, storage);
  storage.Load(kCheckedTag, mChecked);
}

// CLyrafoldData

IMPLEMENT_DATA_CLASS(CLyrafoldData, kType, CZandoroData::kType, CConversionBatch::kType)

CLyrafoldData::CLyrafoldData() : mPlayLists(true) { mSaveDir.SetFileReplace(kFileReplaceOverwrite); }

CLyrafoldData::CLyrafoldData(const CLyrafoldData& other)
    : CZandoroData(other), mDrive(other.mDrive), mSync(other.mSync), mPlayLists(other.mPlayLists) {}

CLyrafoldData& CLyrafoldData::operator=(const CLyrafoldData& other) {
  CZandoroData::operator=(other);
  mDrive = other.mDrive;
  mSync = other.mSync;
  mPlayLists = other.mPlayLists;
  return *this;
}

CLyrafoldData::~CLyrafoldData() = default;

// Null or empty text clears the drive. The test comes first so that IsDriveRoot is not given a
// null pointer.
CString CLyrafoldData::ValidateDrive(const char* drive) {
  if (!drive || !*drive) return CString();
  // Returning the stored drive is how a bad value is refused: with one root stored, passing a
  // folder inside a drive leaves that root in place.
  return UDeviceFolders::IsDriveRoot(drive) ? CString(drive) : mDrive;
}
void CLyrafoldData::SideEffectDriveChanged() {}
IMPLEMENT_DATA_SETTER(CLyrafoldData, Drive, const char*, mDrive, kDriveChanged)

void CLyrafoldData::InitializeDevice(CPortableMediaConversion* profile) {
  // The base runs first so that the two copy settings below have the last word.
  CZandoroData::InitializeDevice(profile);
  if (!profile) return;
  // ApplyLoadRules sets the same pair on loaded profiles; change both places together.
  profile->SetCopyCompatibleAudio(true);
  profile->SetCopyCompatibleVideo(false);
}

bool CLyrafoldData::FindSaveLocation() {
  CTargetDecisions* catalogue = CTargetDecisions::sDecisions;
  // The catalogue is a shared static pointer that can be null, so it is tested before use.
  if (mDrive.IsEmpty() || !catalogue) return false;
  CTargetPlatform* platform = catalogue->FindPlatform(mDevice);
  CPortableMediaConversion* profile = FindDevice(mDevice);
  if (!platform || !profile) return false;
  // The root goes into a local and is checked before the profile is touched, so each failing path
  // leaves the old save folder alone.
  CString root = platform->GetDeviceRoot(mDrive);
  if (root.IsEmpty()) return false;
  profile->GetSaveDir().SetFilePath(root);
  return true;
}

CString CLyrafoldData::GetLocation(CTargetPlatform::EFolder kind) const {
  CTargetDecisions* catalogue = CTargetDecisions::sDecisions;
  if (!catalogue) return CString();
  CTargetPlatform* platform = catalogue->FindPlatform(mDevice);
  CPortableMediaConversion* profile = FindDevice(mDevice);
  if (!platform || !profile) return CString();
  // Uses the profile's save folder as it stands. After a drive change that folder is still the old
  // one until FindSaveLocation has run. An empty drive is not caught here but passed on to the
  // platform.
  return platform->GetLocation(mDrive, profile->GetSaveDir().GetFilePath(), kind);
}

CString CLyrafoldData::GetVideoLocation() const { return GetLocation(CTargetPlatform::kVideoFolder); }
CString CLyrafoldData::GetAudioLocation() const { return GetLocation(CTargetPlatform::kAudioFolder); }
CString CLyrafoldData::GetPictureLocation() const { return GetLocation(CTargetPlatform::kPictureFolder); }
CString CLyrafoldData::GetRingtoneLocation() const { return GetLocation(CTargetPlatform::kRingtoneFolder); }

// The playlist must come from new, because ReallyRemove may delete it.
void CLyrafoldData::AddPlayList(CPlayListData* list) { mPlayLists.Add(list); }
// Only takes the playlist out of the list; whoever calls this still has to delete it, as
// ReallyRemove does.
void CLyrafoldData::RemovePlayList(CPlayListData* list) { mPlayLists.Remove(list); }

CPlayListData* CLyrafoldData::GetPlayList(const char* name) const { return FindNamed<CPlayListData>(mPlayLists, name); }

// First pass of a refresh. A playlist survives only if its mark is cleared with SetRemoved(false)
// before ReallyRemove: with A, B and C marked and A and C cleared, B is deleted.
void CLyrafoldData::ReadyToRemove() {
  for (int i = 0; i < GetPlayListCount(); ++i) GetPlayList(i)->SetRemoved(true);
}

void CLyrafoldData::ReallyRemove() {
  // Runs backwards because a removal shifts the later entries down. With 1 and 2 marked, a forward
  // loop would remove 1, find the old 2 now at 1, and step past it.
  for (int i = GetPlayListCount() - 1; i >= 0; --i) {
    CPlayListData* list = GetPlayList(i);
    if (!list->GetRemoved()) continue;
    // Unlinked before the delete, so the list does not hold a dangling pointer. Pointers to it
    // kept elsewhere are invalid afterwards.
    RemovePlayList(list);
    delete list;
  }
}

bool CLyrafoldData::LoadDocument() { return UPersistStorage::DefaultLoad(*this, kStoreName, kFileName); }
bool CLyrafoldData::SaveDocument() { return UPersistStorage::DefaultSave(*this, kStoreName, kFileName); }

void CLyrafoldData::SaveSelf(const char* key, CPersistStorage& storage) {
  CZandoroData::SaveSelf(key, storage);
  storage.Save(kDriveTag, mDrive.c_str());
  mSync.Save(kSyncTag, storage);
  mPlayLists.Save(kPlayListsTag, storage);
}

void CLyrafoldData::LoadSelf(const char* key, CPersistStorage& storage) {
  CZandoroData::LoadSelf(key, storage);
  // Reads straight into mDrive without going through ValidateDrive; ApplyLoadRules checks the
  // result.
  LoadText(storage, kDriveTag, mDrive);
  mSync.Load(kSyncTag, storage);
  mPlayLists.Load(kPlayListsTag, storage);
  // Must stay last, since the loads above would overwrite what it sets.
  ApplyLoadRules();
}

void CLyrafoldData::ApplyLoadRules() {
  // There is no earlier good drive to fall back on here, so a stored path that is no longer a
  // drive root is cleared. FindSaveLocation then fails until a drive is set.
  if (!mDrive.IsEmpty() && !UDeviceFolders::IsDriveRoot(mDrive)) mDrive.Empty();
  for (int i = 0; i < GetDeviceCount(); ++i) {
    GetDevice(i)->SetCopyCompatibleAudio(true);
    GetDevice(i)->SetCopyCompatibleVideo(false);
  }
  // Repeats the constructor's choice, so a different stored value does not outlast loading.
  mSaveDir.SetFileReplace(kFileReplaceOverwrite);
}

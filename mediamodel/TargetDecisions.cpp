/*
 * Keeps the catalogue of device platforms and conversion rules, and turns a platform's folder
 * names into paths on a drive. Rules and platforms are tied by name text, which the lookups
 * compare and EnsurePlatforms completes. The Create methods add without looking, while CreateNew
 * returns null for an entry that is found and Ensure hands that entry back. Paths are built from
 * GetDeviceRoot through GetLocation, and IsOnDrive tests the results on disk. The default
 * constructor and the destructor share sDecisions, the pointer to the current catalogue.
 */
#include "mediamodel/TargetDecisions.h"

#include <sys/stat.h>

#include "corekit/persist/PersistStorage.h"
#include "datakit/DataClass.h"
#include "mediamodel/BuiltInDevices.h"
#include "mediamodel/DeviceFolders.h"
#include "mediamodel/NamedLookup.h"
#include "uikit/storage/PersistStorageUtils.h"

// CTargetPlatform

IMPLEMENT_DATA_CLASS(CTargetPlatform, kType, CNamedObject::kType)

CTargetPlatform::CTargetPlatform()
    : mQuarnelId(0),
      mCanSync(false),
      mActive(true),
      mQuarnelActive(false),
      mLyrafoldActive(false),
      mSyncText("Sync to device."),
      mDefaultPlayList("Zandoro") {}

// The plain fields are still uninitialised when the assignment runs, so operator= must cover every
// field; one left out there would hold an indeterminate value in each copy.
CTargetPlatform::CTargetPlatform(const CTargetPlatform& other) : CNamedObject(other) { *this = other; }

CTargetPlatform& CTargetPlatform::operator=(const CTargetPlatform& other) {
  CNamedObject::operator=(other);
  mQuarnelId = other.mQuarnelId;
  mCanSync = other.mCanSync;
  mActive = other.mActive;
  mQuarnelActive = other.mQuarnelActive;
  mLyrafoldActive = other.mLyrafoldActive;
  mSyncText = other.mSyncText;
  mDefaultPlayList = other.mDefaultPlayList;
  mNotes = other.mNotes;
  mRootDir = other.mRootDir;
  mVideoDir = other.mVideoDir;
  mAudioDir = other.mAudioDir;
  mPictureDir = other.mPictureDir;
  mRingtoneDir = other.mRingtoneDir;
  return *this;
}

CTargetPlatform::~CTargetPlatform() = default;

// The macro also supplies the Validate and SideEffect methods that the class declares. A property
// that needs its own check uses IMPLEMENT_DATA_SETTER with handwritten methods instead, as
// CTrackOutput does for its quality.
IMPLEMENT_PLAIN_DATA_PROPERTY(CTargetPlatform, QuarnelId, LONG, LONG, mQuarnelId, kQuarnelIdChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CTargetPlatform, CanSync, bool, bool, mCanSync, kCanSyncChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CTargetPlatform, Active, bool, bool, mActive, kActiveChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CTargetPlatform, QuarnelActive, bool, bool, mQuarnelActive, kQuarnelActiveChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CTargetPlatform, LyrafoldActive, bool, bool, mLyrafoldActive, kLyrafoldActiveChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CTargetPlatform, SyncText, CString, const char*, mSyncText, kSyncTextChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CTargetPlatform, DefaultPlayList, CString, const char*, mDefaultPlayList,
                              kDefaultPlayListChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CTargetPlatform, Notes, CString, const char*, mNotes, kNotesChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CTargetPlatform, RootDir, CString, const char*, mRootDir, kRootDirChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CTargetPlatform, VideoDir, CString, const char*, mVideoDir, kVideoDirChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CTargetPlatform, AudioDir, CString, const char*, mAudioDir, kAudioDirChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CTargetPlatform, PictureDir, CString, const char*, mPictureDir, kPictureDirChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CTargetPlatform, RingtoneDir, CString, const char*, mRingtoneDir, kRingtoneDirChanged)

const CString& CTargetPlatform::GetFolder(EFolder kind) const {
  // The ringtone case leaves the switch for the final return, so a value outside the enumeration
  // also yields the ringtone folder and the method always has a reference to return.
  switch (kind) {
    case kVideoFolder:
      return mVideoDir;
    case kAudioFolder:
      return mAudioDir;
    case kPictureFolder:
      return mPictureDir;
    case kRingtoneFolder:
      break;
  }
  return mRingtoneDir;
}

CString CTargetPlatform::GetDeviceRoot(const char* drive) const {
  // The empty string is the failure answer that IsOnDrive tests before it looks at any folder.
  if (!UDeviceFolders::IsDriveRoot(drive)) return CString();
  CString root(drive);
  // Without a root dir the drive itself is the device root. The slash is added only when missing,
  // so "/media/player" and "/media/player/" both give "/media/player/".
  if (mRootDir.IsEmpty()) return root.Right(1) == "/" ? root : root + "/";
  // The drive is passed twice: first as the limit that the result must stay below, then as the
  // folder to start from. GetLocation keeps the first and replaces the second with the device
  // folder.
  return UDeviceFolders::Join(drive, drive, mRootDir);
}

CString CTargetPlatform::GetLocation(const char* drive, const char* deviceFolder, EFolder kind) const {
  const CString& folder = GetFolder(kind);
  // An unnamed folder must not turn into the device folder itself, so it gives an empty result.
  if (folder.IsEmpty()) return CString();
  return UDeviceFolders::Join(drive, deviceFolder, folder);
}

bool CTargetPlatform::IsOnDrive(const char* drive) const {
  CString root = GetDeviceRoot(drive);
  if (root.IsEmpty()) return false;
  // Records that at least one folder was tested. Without it a platform that names no folder would
  // pass the loop untouched and match every valid drive.
  bool named = false;
  for (EFolder kind : {kVideoFolder, kAudioFolder, kPictureFolder, kRingtoneFolder}) {
    if (GetFolder(kind).IsEmpty()) continue;
    named = true;
    CString location = GetLocation(drive, root, kind);
    struct stat st {};
    // One failure decides the answer: with "Videos" and "Music" named, a drive that has only
    // "Music" is refused. An ordinary file of the right name fails too, while a link to a
    // directory passes, because stat follows links.
    if (location.IsEmpty() || ::stat(location, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  }
  return named;
}

void CTargetPlatform::SaveSelf(const char* key, CPersistStorage& storage) {
  CNamedObject::SaveSelf(key, storage);
  storage.Save(kQuarnelIdTag, mQuarnelId);
  storage.Save(kCanSyncTag, mCanSync);
  storage.Save(kActiveTag, mActive);
  storage.Save(kQuarnelActiveTag, mQuarnelActive);
  storage.Save(kLyrafoldActiveTag, mLyrafoldActive);
  storage.Save(kSyncTextTag, mSyncText.c_str());
  storage.Save(kDefaultPlayListTag, mDefaultPlayList.c_str());
  storage.Save(kNotesTag, mNotes.c_str());
  storage.Save(kRootDirTag, mRootDir.c_str());
  storage.Save(kVideoDirTag, mVideoDir.c_str());
  storage.Save(kAudioDirTag, mAudioDir.c_str());
  storage.Save(kPictureDirTag, mPictureDir.c_str());
  storage.Save(kRingtoneDirTag, mRingtoneDir.c_str());
}

// The values go straight into the fields and not through the setters, so no Validate or SideEffect
// method runs during a load.
void CTargetPlatform::LoadSelf(const char* key, CPersistStorage& storage) {
  CNamedObject::LoadSelf(key, storage);
  storage.Load(kQuarnelIdTag, mQuarnelId);
  storage.Load(kCanSyncTag, mCanSync);
  storage.Load(kActiveTag, mActive);
  storage.Load(kQuarnelActiveTag, mQuarnelActive);
  storage.Load(kLyrafoldActiveTag, mLyrafoldActive);
  LoadText(storage, kSyncTextTag, mSyncText);
  LoadText(storage, kDefaultPlayListTag, mDefaultPlayList);
  LoadText(storage, kNotesTag, mNotes);
  LoadText(storage, kRootDirTag, mRootDir);
  LoadText(storage, kVideoDirTag, mVideoDir);
  LoadText(storage, kAudioDirTag, mAudioDir);
  LoadText(storage, kPictureDirTag, mPictureDir);
  LoadText(storage, kRingtoneDirTag, mRingtoneDir);
}

// CTargetDecisions

CTargetDecisions* CTargetDecisions::sDecisions = nullptr;

// Must stay above sInitialized: statics of one source file are initialised in the order of their
// definitions, and Initialize writes into this object, which has to be constructed by then.
CMetaClass CTargetDecisions::sMetaClass;
bool CTargetDecisions::sInitialized = CTargetDecisions::Initialize();
// Gives null when memory runs out, which Clone checks for. On success the default constructor has
// also made the new object the current catalogue.
CPersistObject* CTargetDecisions::Create() { return new (std::nothrow) CTargetDecisions; }
bool CTargetDecisions::Initialize() {
  sMetaClass.SetType(kType);
  sMetaClass.SetNewObjectFunc(&CTargetDecisions::Create);
  return true;
}
LONG CTargetDecisions::GetObjectType() { return kType; }
bool CTargetDecisions::IsInstanceOf(LONG type) { return type == kType || CPersistObject::IsInstanceOf(type); }

// A clone does not become the current catalogue.
CPersistObject* CTargetDecisions::Clone() {
  // Create runs the default constructor, which points sDecisions at the copy, so the earlier value
  // is kept here and put back before the contents are copied.
  CTargetDecisions* current = sDecisions;
  CTargetDecisions* copy = static_cast<CTargetDecisions*>(Create());
  sDecisions = current;
  if (copy) *copy = *this;
  return copy;
}

CTargetDecisions::CTargetDecisions() : mTargets(true), mPlatforms(true) { sDecisions = this; }

CTargetDecisions::CTargetDecisions(const CTargetDecisions& other)
    : CPersistObject(other), mTargets(other.mTargets), mPlatforms(other.mPlatforms) {}

CTargetDecisions& CTargetDecisions::operator=(const CTargetDecisions& other) {
  CPersistObject::operator=(other);
  mTargets = other.mTargets;
  mPlatforms = other.mPlatforms;
  return *this;
}

CTargetDecisions::~CTargetDecisions() {
  // Only the current catalogue clears the pointer, so destroying a clone or an older catalogue
  // leaves it alone. The pointer does not go back to an earlier catalogue; it becomes null.
  if (sDecisions == this) sDecisions = nullptr;
}

void CTargetDecisions::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  mTargets.Save(kTargetsTag, storage);
  mPlatforms.Save(kPlatformsTag, storage);
}

void CTargetDecisions::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  mTargets.Load(kTargetsTag, storage);
  mPlatforms.Load(kPlatformsTag, storage);
}

bool CTargetDecisions::LoadTargets() { return UPersistStorage::SystemLoad(*this, kStoreName, kFileName); }
bool CTargetDecisions::SaveTargets() { return UPersistStorage::SystemSave(*this, kStoreName, kFileName); }

void CTargetDecisions::AddTarget(CTargetConversion* rule) { mTargets.Add(rule); }
void CTargetDecisions::AddTarget(CTargetConversion* rule, int index) { mTargets.AddAt(rule, index); }
void CTargetDecisions::RemoveTarget(CTargetConversion* rule) { mTargets.Remove(rule); }
void CTargetDecisions::AddPlatform(CTargetPlatform* platform) { mPlatforms.Add(platform); }
void CTargetDecisions::AddPlatformAt(CTargetPlatform* platform, int index) {
  mPlatforms.AddAt(platform, index);
  // Has to follow the insertion: in the other order, a rule naming the new platform would first
  // get a platform created for it, and the catalogue would hold that name twice.
  EnsurePlatforms();
}
void CTargetDecisions::RemovePlatform(CTargetPlatform* platform) { mPlatforms.Remove(platform); }

CTargetConversion* CTargetDecisions::FindTarget(const char* platform, EMediaType type) const {
  for (int i = 0; i < GetTargetCount(); ++i) {
    CTargetConversion* rule = GetTarget(i);
    if (rule->GetActive() && rule->GetMediaType() == type && rule->GetPlatform() == CString(platform)) return rule;
  }
  return nullptr;
}

// The name comes first here, while the first argument of the shorter overload is the platform.
// Both are plain texts, so the compiler does not notice a swap.
CTargetConversion* CTargetDecisions::FindTarget(const char* name, const char* platform, EMediaType type) const {
  for (int i = 0; i < GetTargetCount(); ++i) {
    CTargetConversion* rule = GetTarget(i);
    if (rule->GetActive() && rule->GetMediaType() == type && rule->GetPlatform() == CString(platform) &&
        rule->GetName() == CString(name))
      return rule;
  }
  return nullptr;
}

// Makes no search, so calling it twice gives two equal rules, of which FindTarget returns the
// first. The result is also in the catalogue's list.
CTargetConversion* CTargetDecisions::CreateTarget(const char* name, const char* platform, EMediaType type) {
  CTargetConversion* rule = new CTargetConversion;
  rule->SetPlatform(platform);
  rule->SetName(name);
  rule->SetMediaType(type);
  AddTarget(rule);
  return rule;
}

CTargetConversion* CTargetDecisions::CreateNewTarget(const char* name, const char* platform, EMediaType type) {
  return FindTarget(name, platform, type) ? nullptr : CreateTarget(name, platform, type);
}

CTargetConversion* CTargetDecisions::EnsureTarget(const char* name, const char* platform, EMediaType type) {
  // Only active rules are found. If "Small" for "Player" exists but is switched off, this creates
  // a second "Small" for "Player" and leaves the first as it is.
  CTargetConversion* rule = FindTarget(name, platform, type);
  return rule ? rule : CreateTarget(name, platform, type);
}

CTargetPlatform* CTargetDecisions::FindPlatform(const char* name) const {
  // Unlike the rule lookup, this one ignores the active flag, so a platform that is switched off
  // still keeps EnsurePlatform from creating another of its name.
  return FindNamed<CTargetPlatform>(mPlatforms, name);
}

CTargetPlatform* CTargetDecisions::CreatePlatform(const char* name) {
  CTargetPlatform* platform = new CTargetPlatform;
  platform->SetName(name);
  AddPlatform(platform);
  return platform;
}

CTargetPlatform* CTargetDecisions::CreateNewPlatform(const char* name) {
  return FindPlatform(name) ? nullptr : CreatePlatform(name);
}

CTargetPlatform* CTargetDecisions::EnsurePlatform(const char* name) {
  CTargetPlatform* platform = FindPlatform(name);
  return platform ? platform : CreatePlatform(name);
}

void CTargetDecisions::EnsurePlatforms() {
  // A video and an audio rule of one device yield a single platform, since the second rule finds
  // the one created for the first. Such a platform has only its name and the constructor's
  // defaults; it names no folders, so IsOnDrive is false for it.
  for (int i = 0; i < GetTargetCount(); ++i) EnsurePlatform(GetTarget(i)->GetPlatform());
}

void CTargetDecisions::EnsureTargets() {}

// Built-in rules: each player's row of the built-in devices.

void CTargetDecisions::AddiPodTarget() { AddBuiltInDevice(*this, BuiltInDevice(EBuiltInDevice::kIPod)); }
void CTargetDecisions::AddPSPTarget() { AddBuiltInDevice(*this, BuiltInDevice(EBuiltInDevice::kPsp)); }
void CTargetDecisions::AddPMCTarget() { AddBuiltInDevice(*this, BuiltInDevice(EBuiltInDevice::kPmc)); }
void CTargetDecisions::AddZenVisionTarget() { AddBuiltInDevice(*this, BuiltInDevice(EBuiltInDevice::kZenVision)); }
void CTargetDecisions::AddZuneTarget() { AddBuiltInDevice(*this, BuiltInDevice(EBuiltInDevice::kZune)); }
void CTargetDecisions::AddArchosTarget() { AddBuiltInDevice(*this, BuiltInDevice(EBuiltInDevice::kArchos)); }
void CTargetDecisions::Add3GPTarget() { AddBuiltInDevice(*this, BuiltInDevice(EBuiltInDevice::kCellPhone)); }
void CTargetDecisions::AddFlashTarget() {}
void CTargetDecisions::AddQTStreamingTarget() {}
void CTargetDecisions::AddRMStreamingTarget() {}
void CTargetDecisions::AddWMStreamingTarget() {}

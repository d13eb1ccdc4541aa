/*
 * Defines how two trees of persistent settings get their defaults and are copied, saved and
 * loaded. A container hands each save or load on to its member objects, one tag per member, after
 * its base class has had its turn. Defaults enter at two points: constructors give the values that
 * hold before a load, and some LoadSelf overrides then repair what was read, such as an empty
 * path. The first container of each kind to be default-constructed also registers itself in a
 * static pointer, which stays set until that object is destroyed.
 */
#include "graphengine/system/EngineSettings.h"

#include "corekit/persist/ApplicationId.h"
#include "corekit/persist/PersistStorage.h"
#include "winkit/DirectoryUtils.h"

// CSettingLameDll

IMPLEMENT_DATA_CLASS(CSettingLameDll, kType, CPersistFile2::kType)

CSettingLameDll::CSettingLameDll() = default;
CSettingLameDll::CSettingLameDll(const CSettingLameDll& other) = default;
CSettingLameDll& CSettingLameDll::operator=(const CSettingLameDll& other) = default;
CSettingLameDll::~CSettingLameDll() = default;

// CSettingRealAlternative

IMPLEMENT_DATA_CLASS(CSettingRealAlternative, kType, CDualPersistPath::kType)

CSettingRealAlternative::CSettingRealAlternative() {
  // Both folders are set here so that an object that is never loaded already has them. LoadSelf
  // falls back on the same two constants.
  mFilePath = kDefaultRealAlternativePath;
  mFilePath2 = kDefaultRealPlayerPath;
}
CSettingRealAlternative::CSettingRealAlternative(const CSettingRealAlternative& other) = default;
CSettingRealAlternative& CSettingRealAlternative::operator=(const CSettingRealAlternative& other) = default;
CSettingRealAlternative::~CSettingRealAlternative() = default;

// The base class has to read first, since only then does an empty path mean that none was stored.
// Each path is tested on its own: with a stored first folder and an empty second one, the first
// stays and only the second gets its default.
void CSettingRealAlternative::LoadSelf(const char* key, CPersistStorage& storage) {
  CDualPersistPath::LoadSelf(key, storage);
  if (mFilePath.IsEmpty()) mFilePath = kDefaultRealAlternativePath;
  if (mFilePath2.IsEmpty()) mFilePath2 = kDefaultRealPlayerPath;
}

// CSettingDecodeMpeg

IMPLEMENT_DATA_CLASS(CSettingDecodeMpeg, kType)

CSettingDecodeMpeg::CSettingDecodeMpeg() : mLeft(true), mRight(true) {}
CSettingDecodeMpeg::CSettingDecodeMpeg(const CSettingDecodeMpeg& other)
    : CPersistObject(other), mLeft(other.mLeft), mRight(other.mRight) {}
// Copies the pair past the validators. Taken one flag at a time through them, a change from left
// only to right only would fail: left off is turned back into on while right is still off.
CSettingDecodeMpeg& CSettingDecodeMpeg::operator=(const CSettingDecodeMpeg& other) {
  CPersistObject::operator=(other);
  mLeft = other.mLeft;
  mRight = other.mRight;
  return *this;
}
CSettingDecodeMpeg::~CSettingDecodeMpeg() = default;

// Returns the value the flag may take, not whether the request is allowed. With right on, the
// request passes unchanged; with right off, the answer is true even when false was asked for.
bool CSettingDecodeMpeg::ValidateLeft(bool on) { return mRight ? on : true; }
void CSettingDecodeMpeg::SideEffectLeftChanged() {}
// The mirror of ValidateLeft. To go from left only to right only, switch right on first:
// ValidateRight(true) gives true, and after that ValidateLeft(false) gives false.
bool CSettingDecodeMpeg::ValidateRight(bool on) { return mLeft ? on : true; }
void CSettingDecodeMpeg::SideEffectRightChanged() {}
// The two flags do not use IMPLEMENT_FLAG_SETTING below, because the validation of each depends on
// the other and is written out by hand above.
IMPLEMENT_DATA_SETTER(CSettingDecodeMpeg, Left, bool, mLeft, kLeftChanged)
IMPLEMENT_DATA_SETTER(CSettingDecodeMpeg, Right, bool, mRight, kRightChanged)

void CSettingDecodeMpeg::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  storage.Save(kLeftTag, mLeft);
  storage.Save(kRightTag, mRight);
}

void CSettingDecodeMpeg::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  // Both flags are read straight into the fields and judged only once the pair is complete. A
  // stored left off with right on therefore loads as it is, whatever the object held before.
  storage.Load(kLeftTag, mLeft);
  storage.Load(kRightTag, mRight);
  // A decoder told to play neither channel would play silence.
  if (!mLeft && !mRight) mLeft = mRight = true;
}

// One flag with a neutral validation, saved under one key.
#define IMPLEMENT_FLAG_SETTING(Class, Property, field, defaultValue)                      \
  IMPLEMENT_DATA_CLASS(Class, kType)                                                      \
  Class::Class() : field(defaultValue) {}                                                 \
  Class::Class(const Class& other) : CPersistObject(other), field(other.field) {}         \
  Class& Class::operator=(const Class& other) {                                           \
    CPersistObject::operator=(other);                                                     \
    field = other.field;                                                                  \
    return *this;                                                                         \
  }                                                                                       \
  Class::~Class() = default;                                                              \
  IMPLEMENT_PLAIN_DATA_PROPERTY(Class, Property, bool, bool, field, k##Property##Changed) \
  void Class::SaveSelf(const char* key, CPersistStorage& storage) {                       \
    CPersistObject::SaveSelf(key, storage);                                               \
    storage.Save(k##Property##Tag, field);                                                \
  }                                                                                       \
  void Class::LoadSelf(const char* key, CPersistStorage& storage) {                       \
    CPersistObject::LoadSelf(key, storage);                                               \
    storage.Load(k##Property##Tag, field);                                                \
  }

// The last argument is the value before any load: merging is on, the other two flags are off. The
// property name is pasted into the names of the tag and the change code, so Minimize needs
// kMinimizeTag and kMinimizeChanged in its class.
IMPLEMENT_FLAG_SETTING(CSettingMinimizeTaskBar, Minimize, mMinimize, false)
IMPLEMENT_FLAG_SETTING(CSettingDvdRip, MergeSeamlessCells, mMergeSeamlessCells, true)
IMPLEMENT_FLAG_SETTING(CSettingffDecoder, Enable, mEnable, false)

// CSettingRecordingPath

IMPLEMENT_DATA_CLASS(CSettingRecordingPath, kType, CDualPersistPath::kType)

CSettingRecordingPath::CSettingRecordingPath() = default;
CSettingRecordingPath::CSettingRecordingPath(const CSettingRecordingPath& other) = default;
CSettingRecordingPath& CSettingRecordingPath::operator=(const CSettingRecordingPath& other) = default;
CSettingRecordingPath::~CSettingRecordingPath() = default;

// Several applications may share one folder name, and an id that is not listed gets the general
// one. The result is a string literal, so the caller must not free it.
const char* CSettingRecordingPath::GetDefaultFolderName(ULONG applicationId) {
  switch (applicationId) {
    case 11097:
    case 19084:
      return "My 3D Webcam Recordings";
    case 29771:
    case 79001:
      return "My Screen Recordings";
    case 45389:
      return "My Audio Recordings";
    case 49534:
      return "My Parlemo Recordings";
    case 49661:
    case 56631:
      return "My Webcam Recordings";
    default:
      return "My Recordings";
  }
}

void CSettingRecordingPath::LoadSelf(const char* key, CPersistStorage& storage) {
  CDualPersistPath::LoadSelf(key, storage);
  // The default depends on the running application, so it is worked out at load time and not held
  // as a constant. For id 45389 an empty path becomes "My Audio Recordings" under the documents
  // folder. A stored path is kept, and the second path is not touched.
  if (mFilePath.IsEmpty())
    mFilePath = UDirectoryUtils::GetMyDocumentsSubDirectory(GetDefaultFolderName(StApplicationId::Id()));
}

// CGlobalSetting

IMPLEMENT_DATA_CLASS(CGlobalSetting, kType)

CGlobalSetting* CGlobalSetting::sSettings = nullptr;

// A further container made while one is registered leaves the pointer alone, so temporary ones do
// not take over.
CGlobalSetting::CGlobalSetting() {
  if (!sSettings) sSettings = this;
}
// A copy never registers itself, even when no container is registered.
CGlobalSetting::CGlobalSetting(const CGlobalSetting& other)
    : CPersistObject(other), mLameDll(other.mLameDll), mRealAlternative(other.mRealAlternative) {}
CGlobalSetting& CGlobalSetting::operator=(const CGlobalSetting& other) {
  CPersistObject::operator=(other);
  mLameDll = other.mLameDll;
  mRealAlternative = other.mRealAlternative;
  return *this;
}
// Only the registered object clears the pointer. Another container still alive is not put in its
// place; the pointer stays null until the next default construction.
CGlobalSetting::~CGlobalSetting() {
  if (sSettings == this) sSettings = nullptr;
}

void CGlobalSetting::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  mLameDll.Save(kLameDllTag, storage);
  mRealAlternative.Save(kRealAlternativeTag, storage);
}

// The tags must match those in SaveSelf, or a saved setting is not found again.
void CGlobalSetting::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  mLameDll.Load(kLameDllTag, storage);
  mRealAlternative.Load(kRealAlternativeTag, storage);
}

// CLocalSetting

IMPLEMENT_DATA_CLASS(CLocalSetting, kType)

CLocalSetting* CLocalSetting::sSettings = nullptr;

// Registers in this class's own pointer, so a global and a local container can be registered side
// by side.
CLocalSetting::CLocalSetting() {
  if (!sSettings) sSettings = this;
}
// The members are listed by hand here, in the assignment, in SaveSelf and in LoadSelf. A new
// setting has to be added to all four.
CLocalSetting::CLocalSetting(const CLocalSetting& other)
    : CPersistObject(other),
      mDecodeMpeg(other.mDecodeMpeg),
      mMinimizeTaskBar(other.mMinimizeTaskBar),
      mDvdRip(other.mDvdRip),
      mffDecoder(other.mffDecoder),
      mRecordingPath(other.mRecordingPath) {}
CLocalSetting& CLocalSetting::operator=(const CLocalSetting& other) {
  CPersistObject::operator=(other);
  mDecodeMpeg = other.mDecodeMpeg;
  mMinimizeTaskBar = other.mMinimizeTaskBar;
  mDvdRip = other.mDvdRip;
  mffDecoder = other.mffDecoder;
  mRecordingPath = other.mRecordingPath;
  return *this;
}
CLocalSetting::~CLocalSetting() {
  if (sSettings == this) sSettings = nullptr;
}

void CLocalSetting::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  mDecodeMpeg.Save(kDecodeMpegTag, storage);
  mMinimizeTaskBar.Save(kMinimizeTaskBarTag, storage);
  mDvdRip.Save(kDvdRipTag, storage);
  mffDecoder.Save(kffDecoderTag, storage);
  mRecordingPath.Save(kRecordingPathTag, storage);
}

void CLocalSetting::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  mDecodeMpeg.Load(kDecodeMpegTag, storage);
  mMinimizeTaskBar.Load(kMinimizeTaskBarTag, storage);
  mDvdRip.Load(kDvdRipTag, storage);
  mffDecoder.Load(kffDecoderTag, storage);
  mRecordingPath.Load(kRecordingPathTag, storage);
}

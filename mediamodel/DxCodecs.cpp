/*
 * Implements an entry for one installed component and the inventory that groups such entries into
 * three lists. Entries change through setters that validate first, and they save their id, flags,
 * path and version; the reference path and version stay out of saving, loading and copying. The
 * inventory gives its lists the entry's name comparison when it is constructed, and saves and
 * loads each list under its own tag.
 */
#include "mediamodel/DxCodecs.h"

#include "datakit/PersistPath.h"
#include "mediamodel/PropertyChange.h"

// CDxObject

IMPLEMENT_DATA_CLASS(CDxObject, kType, CNamedObject::kType)

CDxObject::CDxObject() : mDxId(GUID_NULL), mIsDmo(false), mInstalled(false) {}

CDxObject::CDxObject(const CDxObject& other)
    : CNamedObject(other),
      mDxId(other.mDxId),
      mIsDmo(other.mIsDmo),
      mInstalled(other.mInstalled),
      mFilePath(other.mFilePath),
      mVersion(other.mVersion) {}

CDxObject& CDxObject::operator=(const CDxObject& other) {
  CNamedObject::operator=(other);
  mDxId = other.mDxId;
  mIsDmo = other.mIsDmo;
  mInstalled = other.mInstalled;
  mFilePath = other.mFilePath;
  mVersion = other.mVersion;
  return *this;
}

CDxObject::~CDxObject() = default;

GUID CDxObject::ValidateDxId(const GUID& id) { return id; }
void CDxObject::SideEffectDxIdChanged() {}
// The validated id goes to Store together with the change id, and the side effect runs only when
// Store returns true. The result tells the caller the same thing. The hooks are named after DxId,
// unlike the setter.
bool CDxObject::SetId(const GUID& id) {
  if (!UDataClass::Store(*this, mDxId, ValidateDxId(id), kDxIdChanged)) return false;
  SideEffectDxIdChanged();
  return true;
}
IMPLEMENT_PLAIN_DATA_PROPERTY(CDxObject, IsDmo, bool, bool, mIsDmo, kIsDmoChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CDxObject, Installed, bool, bool, mInstalled, kInstalledChanged)
CString CDxObject::ValidateFilePath(const char* path) { return UDataPath::NativeBounded(path, kFilePathSize); }
// Empty hook for derived classes; the path itself is already bounded by ValidateFilePath.
void CDxObject::SideEffectFilePathChanged() {}
IMPLEMENT_DATA_SETTER(CDxObject, FilePath, const char*, mFilePath, kFilePathChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CDxObject, Version, CString, const char*, mVersion, kVersionChanged)
CString CDxObject::ValidateReferenceFilePath(const char* path) { return UDataPath::NativeBounded(path, kFilePathSize); }
void CDxObject::SideEffectReferenceFilePathChanged() {}
IMPLEMENT_DATA_SETTER(CDxObject, ReferenceFilePath, const char*, mReferenceFilePath, kReferenceFilePathChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CDxObject, ReferenceVersion, CString, const char*, mReferenceVersion,
                              kReferenceVersionChanged)

void CDxObject::SaveSelf(const char* key, CPersistStorage& storage) {
  CNamedObject::SaveSelf(key, storage);
  storage.Save(kDxIdTag, mDxId);
  storage.Save(kIsDmoTag, mIsDmo);
  storage.Save(kInstalledTag, mInstalled);
  storage.Save(kFilePathTag, mFilePath.c_str());
  storage.Save(kVersionTag, mVersion.c_str());
}

// Loads into the fields directly, without the setters, so their validation and side effects do not
// run. The tags must match those in SaveSelf.
void CDxObject::LoadSelf(const char* key, CPersistStorage& storage) {
  CNamedObject::LoadSelf(key, storage);
  storage.Load(kDxIdTag, mDxId);
  storage.Load(kIsDmoTag, mIsDmo);
  storage.Load(kInstalledTag, mInstalled);
  LoadText(storage, kFilePathTag, mFilePath);
  LoadText(storage, kVersionTag, mVersion);
}

// Has the untyped form that SetCompareFunction takes, so both pointers must refer to CDxObject
// entries, and b must not be null. A null a counts as equal. "Abc" and "ABC" give 0, which the
// lists treat as the same name.
int CDxObject::CompareNames(const void* a, const void* b) {
  if (!a) return 0;
  const CString& first = static_cast<const CDxObject*>(a)->GetName();
  const CString& second = static_cast<const CDxObject*>(b)->GetName();
  return first.CompareNoCase(second.c_str());
}

// CDxCodecs

IMPLEMENT_DATA_CLASS(CDxCodecs, kType)

namespace {

void SortByName(CPersistList& list) { list.SetCompareFunction(&CDxObject::CompareNames); }

}  // namespace

// The comparison is set in the constructor body, before a caller can reach the lists to add
// entries.
CDxCodecs::CDxCodecs() : mFilters(true), mVideoCodecs(true), mAudioCodecs(true) {
  SortByName(mFilters);
  SortByName(mVideoCodecs);
  SortByName(mAudioCodecs);
}

CDxCodecs::CDxCodecs(const CDxCodecs& other)
    : CPersistObject(other),
      mFilters(other.mFilters),
      mVideoCodecs(other.mVideoCodecs),
      mAudioCodecs(other.mAudioCodecs) {}

CDxCodecs& CDxCodecs::operator=(const CDxCodecs& other) {
  CPersistObject::operator=(other);
  mFilters = other.mFilters;
  mVideoCodecs = other.mVideoCodecs;
  mAudioCodecs = other.mAudioCodecs;
  return *this;
}

CDxCodecs::~CDxCodecs() = default;

// Each list writes itself under its own tag, so the three stay apart in the storage.
void CDxCodecs::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  mFilters.Save(kFiltersTag, storage);
  mVideoCodecs.Save(kVideoCodecsTag, storage);
  mAudioCodecs.Save(kAudioCodecsTag, storage);
}

void CDxCodecs::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  mFilters.Load(kFiltersTag, storage);
  mVideoCodecs.Load(kVideoCodecsTag, storage);
  mAudioCodecs.Load(kAudioCodecsTag, storage);
}

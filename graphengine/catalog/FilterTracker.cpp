/*
 * Remembers, per filter id, whether a check found the filter installed, so the answer can be
 * looked up again. A caller asks IsTested first and, when it returns false, does its check and
 * stores the outcome with Add. The results live in the list of the shared sFilterTracker object.
 */
#include "graphengine/catalog/FilterTracker.h"

#include "corekit/persist/PersistStorage.h"

// CFilterCheck

IMPLEMENT_DATA_CLASS(CFilterCheck, kType)

CFilterCheck::CFilterCheck() : mId(GUID_NULL), mInstalled(false) {}
CFilterCheck::CFilterCheck(const CFilterCheck& other)
    : CPersistObject(other), mId(other.mId), mInstalled(other.mInstalled) {}
CFilterCheck& CFilterCheck::operator=(const CFilterCheck& other) {
  CPersistObject::operator=(other);
  mId = other.mId;
  mInstalled = other.mInstalled;
  return *this;
}
CFilterCheck::~CFilterCheck() = default;

IMPLEMENT_CATALOG_PROPERTY(CFilterCheck, Id, GUID, mId, kIdChanged)
IMPLEMENT_CATALOG_PROPERTY(CFilterCheck, Installed, bool, mInstalled, kInstalledChanged)

void CFilterCheck::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  storage.Save(kIdTag, mId);
  storage.Save(kInstalledTag, mInstalled);
}

void CFilterCheck::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  storage.Load(kIdTag, mId);
  storage.Load(kInstalledTag, mInstalled);
}

// CFilterTracker

CFilterTracker CFilterTracker::sFilterTracker;

CFilterTracker::CFilterTracker() : mChecks(true) {}
CFilterTracker::CFilterTracker(const CFilterTracker& other) : mChecks(other.mChecks) {}
CFilterTracker& CFilterTracker::operator=(const CFilterTracker& other) {
  if (this != &other) mChecks = other.mChecks;
  return *this;
}
CFilterTracker::~CFilterTracker() = default;

// Returns the first record for the id, or null if it has not been tested.
CFilterCheck* CFilterTracker::Find(const GUID& id) const {
  for (int i = 0; i < mChecks.GetItemCount(); ++i) {
    auto* check = static_cast<CFilterCheck*>(mChecks.GetAt(i));
    if (check && check->GetId() == id) return check;
  }
  return nullptr;
}

// The return value says whether a result exists, and installed carries that result. When false is
// returned, installed is left untouched, so the caller must not read it as "missing".
bool CFilterTracker::IsTested(const GUID& id, bool& installed) const {
  CFilterCheck* check = Find(id);
  if (!check) return false;
  installed = check->GetInstalled();
  return true;
}

// Does not look for an earlier record, so call it only after IsTested has returned false;
// otherwise the list holds two records for one id.
void CFilterTracker::Add(const GUID& id, bool installed) {
  auto* check = new CFilterCheck;
  check->SetId(id);
  check->SetInstalled(installed);
  mChecks.Add(check);
}

/*
 * Gives a persistent object a name, and builds on that a byte buffer or a text value. Each class
 * saves and loads its base part first, then its own field under its own tag in the same storage.
 * Names and text values change through setters supplied by the property macro, while copying and
 * loading write the fields directly.
 */
#include "datakit/NamedObject.h"

#include "corekit/persist/PersistStorage.h"
#include "uikit/storage/PersistStorageUtils.h"

// CNamedObject

IMPLEMENT_DATA_CLASS(CNamedObject, kType)

CNamedObject::CNamedObject() = default;

CNamedObject::CNamedObject(const CNamedObject& other) : CPersistObject(other), mName(other.mName) {}

CNamedObject& CNamedObject::operator=(const CNamedObject& other) {
  CPersistObject::operator=(other);
  mName = other.mName;
  return *this;
}

CNamedObject::~CNamedObject() = default;

IMPLEMENT_PLAIN_DATA_PROPERTY(CNamedObject, Name, CString, const char*, mName, kNameChanged)

void CNamedObject::SaveSelf(const char* key, CPersistStorage& storage) {
  // The base part goes first, and LoadSelf follows the same order.
  CPersistObject::SaveSelf(key, storage);
  storage.Save(kNameTag, mName.c_str());
}

void CNamedObject::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  // Fills mName itself rather than calling SetName, so ValidateName has no say over a loaded name.
  UPersistUtils::Load(storage, kNameTag, mName);
}

// CNamedData

IMPLEMENT_DATA_CLASS(CNamedData, kType, CNamedObject::kType)

CNamedData::CNamedData() = default;

CNamedData::CNamedData(const CNamedData& other) : CNamedObject(other), mData(other.mData) {}

CNamedData& CNamedData::operator=(const CNamedData& other) {
  CNamedObject::operator=(other);
  mData = other.mData;
  return *this;
}

CNamedData::~CNamedData() = default;

void CNamedData::SaveSelf(const char* key, CPersistStorage& storage) {
  CNamedObject::SaveSelf(key, storage);
  mData.Save(kDataTag, storage);
}

void CNamedData::LoadSelf(const char* key, CPersistStorage& storage) {
  CNamedObject::LoadSelf(key, storage);
  // The buffer reads itself back from the nested entry that SaveSelf wrote under the same tag.
  mData.Load(kDataTag, storage);
}

// CNamedValue

IMPLEMENT_DATA_CLASS(CNamedValue, kType, CNamedObject::kType)

CNamedValue::CNamedValue() = default;

CNamedValue::CNamedValue(const CNamedValue& other) : CNamedObject(other), mValue(other.mValue) {}

CNamedValue& CNamedValue::operator=(const CNamedValue& other) {
  CNamedObject::operator=(other);
  mValue = other.mValue;
  return *this;
}

CNamedValue::~CNamedValue() = default;

IMPLEMENT_PLAIN_DATA_PROPERTY(CNamedValue, Value, CString, const char*, mValue, kValueChanged)

void CNamedValue::SaveSelf(const char* key, CPersistStorage& storage) {
  CNamedObject::SaveSelf(key, storage);
  // The tag differs from the name's, since both texts go into one storage.
  storage.Save(kValueTag, mValue.c_str());
}

void CNamedValue::LoadSelf(const char* key, CPersistStorage& storage) {
  CNamedObject::LoadSelf(key, storage);
  UPersistUtils::Load(storage, kValueTag, mValue);
}

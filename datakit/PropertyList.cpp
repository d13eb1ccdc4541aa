/*
 * Implements a named text value and the list that holds such values, both saved and loaded through
 * a keyed storage. Saving, loading and assignment run the base class's step first and then deal
 * with the one field each class adds. The list passes itself on to its item container, which does
 * the storing, counting and index lookup.
 */
#include "datakit/PropertyList.h"

#include "corekit/persist/PersistStorage.h"
#include "uikit/storage/PersistStorageUtils.h"

// CPropertyValue

IMPLEMENT_DATA_CLASS(CPropertyValue, kType, CNamedObject::kType)

CPropertyValue::CPropertyValue() : mValue("Untitled") {}

CPropertyValue::CPropertyValue(const CPropertyValue& other) : CNamedObject(other), mValue(other.mValue) {}

CPropertyValue& CPropertyValue::operator=(const CPropertyValue& other) {
  CNamedObject::operator=(other);
  mValue = other.mValue;
  return *this;
}

CPropertyValue::~CPropertyValue() = default;

// Supplies the bodies of the validate, side-effect and set methods that the header declares for
// the value.
IMPLEMENT_PLAIN_DATA_PROPERTY(CPropertyValue, Value, CString, const char*, mValue, kValueChanged)

void CPropertyValue::SaveSelf(const char* key, CPersistStorage& storage) {
  CNamedObject::SaveSelf(key, storage);
  storage.Save(kValueTag, mValue.c_str());
}

void CPropertyValue::LoadSelf(const char* key, CPersistStorage& storage) {
  CNamedObject::LoadSelf(key, storage);
  // Fills the field directly and not through SetValue, so nothing that the setter checks or
  // announces is run by this line.
  UPersistUtils::Load(storage, kValueTag, mValue);
}

// CPropertyList

IMPLEMENT_DATA_CLASS(CPropertyList, kType)

CPropertyList::CPropertyList() : mValues(true) {}

CPropertyList::CPropertyList(const CPropertyList& other) : CPersistObject(other), mValues(other.mValues) {}

CPropertyList& CPropertyList::operator=(const CPropertyList& other) {
  CPersistObject::operator=(other);
  mValues = other.mValues;
  return *this;
}

CPropertyList::~CPropertyList() = default;

void CPropertyList::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  mValues.Save(kValuesTag, storage);
}

void CPropertyList::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  mValues.Load(kValuesTag, storage);
}

CPropertyValue* CPropertyList::AddProperty(const char* name, const char* value) {
  // The item is filled before it joins the list, so the list never holds it with its default
  // texts.
  auto* item = new CPropertyValue;
  item->SetName(name);
  item->SetValue(value);
  AddValue(item);
  return item;
}

// A null item is refused with -1 and never reaches the container.
int CPropertyList::AddValue(CPropertyValue* value) { return value ? mValues.Add(value) : -1; }

void CPropertyList::RemoveValue(CPropertyValue* value) { mValues.Remove(value); }

// The cast is not checked at run time, so whatever is put in through GetValues must be a
// CPropertyValue too.
CPropertyValue* CPropertyList::GetValue(int index) const { return static_cast<CPropertyValue*>(mValues.GetAt(index)); }

int CPropertyList::GetValueIndex(const CPropertyValue* value) const { return mValues.GetIndex(value); }

int CPropertyList::GetValueCount() const { return mValues.GetItemCount(); }

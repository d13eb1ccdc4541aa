/*
 * Frames the saving and loading of one object. Save and Load handle the version between
 * EnterObject and LeaveObject and leave the fields to the virtual SaveSelf and LoadSelf.
 * SaveComplete puts the type id in front, so that LoadComplete can create an object of the stored
 * class before it loads the content. The other virtuals give neutral answers for subclasses to
 * override.
 */
#include "corekit/persist/PersistObject.h"

#include "corekit/persist/PersistStorage.h"

CPersistObject::CPersistObject() : mObjectVersion(kCurrentVersion) {}

CPersistObject::CPersistObject(const CPersistObject& other) : CBroadcaster(other), mObjectVersion(kCurrentVersion) {}

CPersistObject& CPersistObject::operator=(const CPersistObject&) { return *this; }

CPersistObject::~CPersistObject() = default;

LONG CPersistObject::GetObjectType() { return 0; }
bool CPersistObject::IsInstanceOf(LONG) { return false; }
bool CPersistObject::IsList() { return false; }
dropType CPersistObject::Accept(CPersistObject*) { return kDropNotAccepted; }
bool CPersistObject::GetEnumText(const char*, CEnumMap&) { return false; }
void CPersistObject::Clear() {}

char* CPersistObject::Validate(bool notify) {
  char* text = ValidateSelf();
  if (text && notify) Notify(kValidationFailedNotify, 0, 0);
  return text;
}

char* CPersistObject::ValidateSelf() { return nullptr; }

CPersistObject* CPersistObject::Clone() { return new CPersistObject; }

void CPersistObject::Save(const char* key, CPersistStorage& storage) {
  storage.EnterObject(key);
  storage.Save(kPersistObjectVersionTag, static_cast<ULONG>(mObjectVersion));
  SaveSelf(key, storage);
  storage.LeaveObject();
}

void CPersistObject::Load(const char* key, CPersistStorage& storage) {
  Clear();
  storage.EnterObject(key);
  storage.Load(kPersistObjectVersionTag, mObjectVersion);
  LoadSelf(key, storage);
  // LoadSelf could compare with the stored version until here. From now on the fields have today's
  // meaning, and the next Save must write the current number with them.
  mObjectVersion = kCurrentVersion;
  Notify(kObjectChangedNotify, 0, 0);
  storage.LeaveObject();
}

void CPersistObject::SaveSelf(const char*, CPersistStorage&) {}
void CPersistObject::LoadSelf(const char*, CPersistStorage&) {}

void CPersistObject::SaveComplete(CPersistStorage& storage) {
  storage.Save(kPersistObjectTypeTag, CMetaClassController::GetStoredType(*this));
  Save(kPersistObjectContentTag, storage);
}

CPersistObject* CPersistObject::LoadComplete(CPersistStorage& storage) {
  LONG type = 0;
  storage.Load(kPersistObjectTypeTag, type);
  CPersistObject* object = CMetaClassController::CreateOne(type);
  // Without an object the content stays unread, so a sequential storage then still stands in front
  // of it.
  if (object) object->Load(kPersistObjectContentTag, storage);
  return object;
}

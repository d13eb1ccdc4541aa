// The base of every persistent object: a broadcaster with a four-character
// type id that writes and reads its fields through a storage, copies and checks
// itself, and notifies its listeners when it was loaded or changed.
//
// Every persistent class follows one pattern: a static CMetaClass sMetaClass,
// a static Create() giving a new default object, a static Initialize() that
// sets the type id and Create into sMetaClass, and a static bool sInitialized
// set from Initialize() when the library loads; GetObjectType, IsInstanceOf,
// Clone, a copy constructor and an assignment that calls Clear, then the base
// assignment, then copies the class's own fields.
#pragma once

#include <new>
#include <typeinfo>

#include "corekit/persist/Broadcaster.h"
#include "corekit/persist/MetaClass.h"

class CPersistStorage;
class CEnumMap;

// Whether an object dragged onto another may be dropped there.
enum dropType : int {
  kDropNotAccepted = 0,
};

class CPersistObject : public CBroadcaster {
 public:
  static constexpr const char* kPersistObjectVersionTag = "obj ver";
  static constexpr const char* kPersistObjectTypeTag = "object";
  static constexpr const char* kPersistObjectContentTag = "content";
  static constexpr ULONG kCurrentVersion = 2500;

  CPersistObject();
  // Copies take over no listeners and start at the current version.
  CPersistObject(const CPersistObject& other);
  CPersistObject& operator=(const CPersistObject& other);
  ~CPersistObject() override;

  virtual LONG GetObjectType();
  virtual bool IsInstanceOf(LONG type);
  virtual bool IsList();
  virtual dropType Accept(CPersistObject* object);
  // Fills the map with the value/text pairs of the property under key.
  virtual bool GetEnumText(const char* key, CEnumMap& map);
  // Resets the fields to their defaults.
  virtual void Clear();
  // The text of ValidateSelf; notifies code 2 when it is not null and notify is set.
  virtual char* Validate(bool notify);
  // Null when valid, else a text saying what is wrong.
  virtual char* ValidateSelf();
  virtual CPersistObject* Clone();
  // EnterObject(key), the version under "obj ver", SaveSelf, LeaveObject.
  virtual void Save(const char* key, CPersistStorage& storage);
  // Clear, EnterObject(key), the version, LoadSelf, version back to current,
  // Notify(1, 0, 0), LeaveObject.
  virtual void Load(const char* key, CPersistStorage& storage);
  virtual void SaveSelf(const char* key, CPersistStorage& storage);
  virtual void LoadSelf(const char* key, CPersistStorage& storage);

  // The type id under "object", then the object under "content".
  void SaveComplete(CPersistStorage& storage);
  // A new object of the stored type loaded from the storage, or null.
  static CPersistObject* LoadComplete(CPersistStorage& storage);

  // The version that wrote the fields while LoadSelf runs; current otherwise.
  ULONG GetObjectVersion() const { return mObjectVersion; }

 protected:
  ULONG mObjectVersion;
};

// The members every persistent class has: its registry record and factory,
// and its answers to type questions. Put it in a public section of the class.
#define DECLARE_PERSISTENT_CLASS()       \
  static CMetaClass sMetaClass;          \
  static CPersistObject* Create();       \
  static bool Initialize();              \
  static bool sInitialized;              \
  LONG GetObjectType() override;         \
  bool IsInstanceOf(LONG type) override; \
  CPersistObject* Clone() override

// Defines those members in the class's source file; the class registers itself
// with the type id when its library loads. Clone is Create, then assignment.
// The _COMMON form leaves IsInstanceOf to the class.
#define IMPLEMENT_PERSISTENT_CLASS_COMMON(Class, typeId)               \
  CMetaClass Class::sMetaClass;                                        \
  bool Class::sInitialized = Class::Initialize();                      \
  CPersistObject* Class::Create() { return new (std::nothrow) Class; } \
  bool Class::Initialize() {                                           \
    sMetaClass.SetType(typeId);                                        \
    sMetaClass.SetNewObjectFunc(&Class::Create);                       \
    sMetaClass.SetClassInfo(&typeid(Class));                           \
    return true;                                                       \
  }                                                                    \
  LONG Class::GetObjectType() { return typeId; }                       \
  CPersistObject* Class::Clone() {                                     \
    Class* copy = static_cast<Class*>(Create());                       \
    if (copy) *copy = *this;                                           \
    return copy;                                                       \
  }

#define IMPLEMENT_PERSISTENT_CLASS(Class, Base, typeId) \
  IMPLEMENT_PERSISTENT_CLASS_COMMON(Class, typeId)      \
  bool Class::IsInstanceOf(LONG type) { return type == (typeId) || Base::IsInstanceOf(type); }

// The class registry: one record per persistent class, mapping its type id to
// a factory. Records register themselves when constructed (at library load).
#pragma once

#include <typeinfo>

#include "corekit/persist/PointerList.h"

class CPersistObject;

typedef CPersistObject* (*NewObjectFunc)();

class CMetaClass {
 public:
  // Registers the record.
  CMetaClass();
  // A copy takes over type and factory and is not registered.
  CMetaClass(const CMetaClass& other);
  CMetaClass& operator=(const CMetaClass& other);
  // Unregisters the record when it was registered.
  virtual ~CMetaClass();

  void SetType(LONG type) { mType = type; }
  LONG GetType() const { return mType; }
  void SetNewObjectFunc(NewObjectFunc factory) { mFactory = factory; }
  NewObjectFunc GetNewObjectFunc() const { return mFactory; }
  // The factory's new object, or null without a factory.
  CPersistObject* CreateOne() const;

  // The class the record makes, so that an object's record can be found.
  void SetClassInfo(const std::type_info* info) { mClassInfo = info; }
  const std::type_info* GetClassInfo() const { return mClassInfo; }
  // For a class that shares its type id with another class: the id under
  // which lists and complete saves store its objects, so that they load back
  // into this class. 0 (the default) stores the type id. A stored id of
  // the shared type id itself still makes the class without a stored id.
  void SetStoredType(LONG type) { mStoredType = type; }
  LONG GetStoredType() const { return mStoredType; }

 private:
  LONG mType;
  NewObjectFunc mFactory;
  bool mRegistered;
  const std::type_info* mClassInfo = nullptr;
  LONG mStoredType = 0;
};

class CMetaClassController {
 public:
  static void Initialize();
  static void AddMetaClass(CMetaClass* metaClass);
  static void RemoveMetaClass(CMetaClass* metaClass);
  // The record whose stored type is the type; else the first record with the
  // type and no stored type; else the first record with the type; or null.
  static CMetaClass* GetMetaClass(LONG type);
  // The id to store the object under: its class's stored type, or its type id.
  static LONG GetStoredType(CPersistObject& object);
  // A new object of the type, or null when the type is unknown.
  static CPersistObject* CreateOne(LONG type);
  // The first record whose type lies within 20 of type, or null.
  static CMetaClass* FindCloseRange(LONG type);
  // True when no other record has a type within 20 of the record's.
  static bool Verify(CMetaClass* metaClass);
  // The records in the order of registration.
  static CPointerList& GetClassList();

 private:
  static CPointerList* mClassList;
};

// What every data class of this library shares: the registry members with an
// explicit list of the ancestor type ids it answers, and the setter steps
// (compare, store, notify) that each property repeats.
#pragma once

#include <initializer_list>

#include "corekit/persist/PersistObject.h"

namespace UDataClass {

inline bool IsAnyOf(LONG type, std::initializer_list<LONG> ids) {
  for (LONG id : ids)
    if (id == type) return true;
  return false;
}

// Stores the validated value when it differs from the field and announces the
// change code; false (nothing stored or sent) when the value is the same.
// The caller runs the side effect after a true answer.
template <typename Field, typename Value>
bool Store(CPersistObject& owner, Field& field, const Value& value, LONG changeCode) {
  if (field == value) return false;
  field = value;
  owner.Notify(changeCode, 0, 0);
  return true;
}

}  // namespace UDataClass

// Defines the registry members; IsInstanceOf answers the type id and the
// listed ancestor ids, nothing else.
#define IMPLEMENT_DATA_CLASS(Class, typeId, ...)                                                                 \
  IMPLEMENT_PERSISTENT_CLASS_COMMON(Class, typeId)                                                               \
  bool Class::IsInstanceOf(LONG type) {                                                                          \
    return UDataClass::IsAnyOf(type, {typeId __VA_OPT__(, ) __VA_ARGS__}) || CPersistObject::IsInstanceOf(type); \
  }

// Defines the setter of a property: validate through the virtual slot, store
// and announce when changed, then run the side effect; true when it changed.
#define IMPLEMENT_DATA_SETTER(Class, Property, Type, field, changeCode)                        \
  bool Class::Set##Property(Type value) {                                                      \
    if (!UDataClass::Store(*this, field, Validate##Property(value), changeCode)) return false; \
    SideEffect##Property##Changed();                                                           \
    return true;                                                                               \
  }

// A property whose validation takes the value as it is and whose side effect
// does nothing, with its setter.
#define IMPLEMENT_PLAIN_DATA_PROPERTY(Class, Property, ValueType, Type, field, changeCode)  \
  ValueType Class::Validate##Property(Type value) { return static_cast<ValueType>(value); } \
  void Class::SideEffect##Property##Changed() {}                                            \
  IMPLEMENT_DATA_SETTER(Class, Property, Type, field, changeCode)

// For a class whose type id another class has too: lists and complete saves
// store its objects under storedType, so that they load back into this class,
// while the class keeps answering its type id. Documents that hold the shared
// id itself load into the class without a stored id. Put it after the class's
// IMPLEMENT_DATA_CLASS in the same source file.
#define IMPLEMENT_DATA_STORED_TYPE(Class, storedType) \
  static const bool Class##StoredTypeSet = (Class::sMetaClass.SetStoredType(storedType), true)

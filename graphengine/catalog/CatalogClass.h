// What the catalogue classes share: the setter steps of every property, the
// bounded texts of the device names, and the owning list that takes only
// items of its kind.
#pragma once

#include <cstring>

#include "corekit/persist/PersistList.h"
#include "datakit/DataClass.h"
#include "platform/mfc/CString.h"

// Declares the validated setter of a property with its validation and
// side-effect hooks (the hooks in this order take the class's virtual slots).
#define DECLARE_CATALOG_PROPERTY(Prop, Type) \
  virtual Type Validate##Prop(Type value);   \
  virtual void SideEffect##Prop##Changed();  \
  bool Set##Prop(Type value)

// Neutral hooks and the setter: validate, compare, store, notify, side effect.
#define IMPLEMENT_CATALOG_PROPERTY(Class, Prop, Type, member, code)                   \
  Type Class::Validate##Prop(Type value) { return value; }                            \
  void Class::SideEffect##Prop##Changed() {}                                          \
  bool Class::Set##Prop(Type value) {                                                 \
    if (!UDataClass::Store(*this, member, Validate##Prop(value), code)) return false; \
    SideEffect##Prop##Changed();                                                      \
    return true;                                                                      \
  }

namespace UCatalog {

// Room of the stored device and display names, terminator included.
constexpr ULONG kNameCapacity = 256;

// The text cut to fewer than capacity bytes, ending on a whole UTF-8 character.
CString Bounded(const char* text, ULONG capacity = kNameCapacity);

// Reads a bounded text; a key the storage lacks leaves the text as it was.
void LoadBounded(CPersistStorage& storage, const char* key, CString& text, ULONG capacity = kNameCapacity);

// The text in lower case (ASCII letters).
CString Lower(const char* text);

// Plain byte order (unsigned bytes).
inline int CompareBytes(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : ""); }

// "Equal goes after": a compare answer that never gives 0.
inline int After(bool before) { return before ? -1 : 1; }

}  // namespace UCatalog

// An owning list that takes only items answering its item type.
class CCatalogList : public CPersistList {
 public:
  CCatalogList(LONG itemType, PointerCompareFunc compare);
  CCatalogList(const CCatalogList& other);
  CCatalogList& operator=(const CCatalogList& other);
  ~CCatalogList() override;

  int AddAt(CPersistObject* item, int index) override;
  int Add(CPersistObject* item) override;

  LONG GetItemType() const { return mItemType; }

  // The item at the index as the list's item class; null out of range.
  template <typename T>
  T* Item(int index) const {
    return static_cast<T*>(GetAt(index));
  }

 private:
  bool Accepts(CPersistObject* item) const;

  LONG mItemType;
};

// The item behind a list entry.
template <typename T>
inline const T* CatalogItem(const void* entry) {
  return static_cast<const T*>(static_cast<const CPersistObject*>(entry));
}

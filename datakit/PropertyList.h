// A list of (name, value) texts in the order they were added, as the
// data-properties dialog shows them.
#pragma once

#include "corekit/persist/PersistList.h"
#include "datakit/NamedObject.h"

class CPropertyValue : public CNamedObject {
 public:
  static constexpr LONG kType = FourCC("prpv");
  static constexpr LONG kValueChanged = FourCC("prpw");

  CPropertyValue();
  CPropertyValue(const CPropertyValue& other);
  CPropertyValue& operator=(const CPropertyValue& other);
  ~CPropertyValue() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  virtual CString ValidateValue(const char* value);
  virtual void SideEffectValueChanged();

  bool SetValue(const char* value);
  const CString& GetValue() const { return mValue; }

 protected:
  static constexpr const char* kValueTag = "Value";

  CString mValue;
};

class CPropertyList : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("plst");

  CPropertyList();
  CPropertyList(const CPropertyList& other);
  CPropertyList& operator=(const CPropertyList& other);
  ~CPropertyList() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  // A new item with that name and value, added at the end; the list owns it.
  CPropertyValue* AddProperty(const char* name, const char* value);
  // Adds the item at the end and gives its index; the list owns it from then on.
  int AddValue(CPropertyValue* value);
  // Takes the item out without deleting it; the caller owns it again.
  void RemoveValue(CPropertyValue* value);
  // Null out of range.
  CPropertyValue* GetValue(int index) const;
  int GetValueIndex(const CPropertyValue* value) const;
  int GetValueCount() const;
  CPersistList* GetValues() { return &mValues; }

 protected:
  static constexpr const char* kValuesTag = "Values";

  CPersistList mValues;
};

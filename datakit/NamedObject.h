// Named objects: a persistent object with a name, and the two small classes
// that add a byte buffer or a text value to the name.
#pragma once

#include "corekit/persist/PersistHandle.h"
#include "corekit/persist/PersistObject.h"
#include "datakit/DataClass.h"
#include "platform/mfc/CString.h"

class CNamedObject : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("name");
  static constexpr LONG kNameChanged = FourCC("namf");

  CNamedObject();
  CNamedObject(const CNamedObject& other);
  CNamedObject& operator=(const CNamedObject& other);
  ~CNamedObject() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  virtual CString ValidateName(const char* name);
  virtual void SideEffectNameChanged();

  bool SetName(const char* name);
  const CString& GetName() const { return mName; }

 protected:
  static constexpr const char* kNameTag = "name";

  CString mName;
};

// A name with a byte buffer, saved as a nested object under "data".
class CNamedData : public CNamedObject {
 public:
  static constexpr LONG kType = FourCC("namd");

  CNamedData();
  CNamedData(const CNamedData& other);
  CNamedData& operator=(const CNamedData& other);
  ~CNamedData() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  CPersistHandle& GetData() { return mData; }

 protected:
  static constexpr const char* kDataTag = "data";

  CPersistHandle mData;
};

// A name with a text value.
class CNamedValue : public CNamedObject {
 public:
  static constexpr LONG kType = FourCC("namo");
  static constexpr LONG kValueChanged = FourCC("namp");

  CNamedValue();
  CNamedValue(const CNamedValue& other);
  CNamedValue& operator=(const CNamedValue& other);
  ~CNamedValue() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  virtual CString ValidateValue(const char* value);
  virtual void SideEffectValueChanged();

  bool SetValue(const char* value);
  const CString& GetValue() const { return mValue; }

 protected:
  static constexpr const char* kValueTag = "value";

  CString mValue;
};

// A persistent class with one field of every stored type, for the fuzz
// targets and their seeds.
#pragma once

#include <cstring>

#include "corekit/persist/PersistObject.h"
#include "corekit/persist/PersistStorage.h"
#include "platform/mfc/CString.h"

class CFuzzAllTypes : public CPersistObject {
public:
  static constexpr LONG kType = static_cast<LONG>(FourCC("fzat"));
  LONG GetObjectType() override { return kType; }
  bool IsInstanceOf(LONG type) override { return type == kType || CPersistObject::IsInstanceOf(type); }
  CPersistObject* Clone() override;
  void Clear() override;
  void SaveSelf(const char* key, CPersistStorage& st) override;
  void LoadSelf(const char* key, CPersistStorage& st) override;

  bool b = false;
  unsigned char uc = 0;
  char c = 0;
  SHORT s = 0;
  USHORT us = 0;
  LONG l = 0;
  ULONG ul = 0;
  __int64 i64 = 0;
  double d = 0;
  float f = 0;
  CString text;
  char fixed[16] = {};
  unsigned char bytes[8] = {};
  CHandle handle;
  GUID guid{};
};

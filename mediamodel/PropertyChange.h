// The common step of every validated setter of the media model: store the
// validated value when it differs from the stored one and announce the
// property's change code.
#pragma once

#include "corekit/persist/PersistObject.h"
#include "corekit/persist/PersistStorage.h"
#include "datakit/DataClass.h"
#include "platform/mfc/CString.h"

// False (nothing stored, nothing sent) when the value equals the field.
template <typename T, typename V>
inline bool StoreProperty(CPersistObject& object, T& field, const V& value, LONG code) {
  return UDataClass::Store(object, field, value, code);
}

// Enumerations are stored as signed 32-bit values.
template <typename E>
inline void LoadEnum(CPersistStorage& storage, const char* key, E& value) {
  LONG stored = static_cast<LONG>(value);
  storage.Load(key, stored);
  value = static_cast<E>(stored);
}

// A text field: the stored length, then the text; a missing key keeps it.
void LoadText(CPersistStorage& storage, const char* key, CString& text);

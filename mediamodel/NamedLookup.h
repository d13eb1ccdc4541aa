// Lookups by name in lists of named objects: byte for byte, the first match
// in list order.
#pragma once

#include "corekit/persist/PersistList.h"
#include "datakit/NamedObject.h"

template <typename Named>
Named* FindNamed(const CPersistList& list, const char* name) {
  CString wanted(name);
  for (int i = 0; i < list.GetItemCount(); ++i) {
    auto* item = static_cast<Named*>(list.GetAt(i));
    if (item->GetName() == wanted) return item;
  }
  return nullptr;
}

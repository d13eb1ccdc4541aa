// What the monitors of the run-time share: the rule every watched field
// follows, forgetting a watched object that is being destroyed, and taking
// the items of one class out of a persistent list.
#pragma once

#include "corekit/persist/Broadcaster.h"
#include "corekit/persist/PersistList.h"

namespace UMonitorBinding {

// Setting the pointer already held does nothing; otherwise the monitor
// detaches from the old object and attaches to the new one.
template <typename T>
void Rebind(CListener* monitor, T*& field, T* object) {
  if (field == object) return;
  if (field) field->RemoveListener(monitor);
  field = object;
  if (field) field->AddListener(monitor);
}

template <typename T>
void Forget(T*& field, const void* dying) {
  if (field && static_cast<const CBroadcaster*>(field) == dying) field = nullptr;
}

// The object as an item of the class, or null.
template <typename T>
T* ItemOf(CPersistObject* object) {
  return object && object->IsInstanceOf(T::kType) ? static_cast<T*>(object) : nullptr;
}

template <typename T, typename Step>
void ForEachItem(CPersistList& list, Step step) {
  for (int i = 0; i < list.GetItemCount(); ++i)
    if (T* item = ItemOf<T>(static_cast<CPersistObject*>(list.GetAt(i)))) step(item);
}

}  // namespace UMonitorBinding

// The id of the running application. The first instance constructed in the
// process is the registered one, whose id Id() gives.
#pragma once

#include <atomic>

#include "platform/win32/types.h"

class StApplicationId {
 public:
  explicit StApplicationId(ULONG id = 0);
  // A copy takes over the id and is not registered.
  StApplicationId(const StApplicationId& other);
  StApplicationId& operator=(const StApplicationId& other);
  virtual ~StApplicationId();

  void SetId(ULONG id) { mId = id; }
  ULONG GetId() const { return mId; }
  // The registered instance's id, 0 when none is registered.
  static ULONG Id();
  // Whether an instance is registered at all (its id may be 0).
  static bool Exists() { return sId.load() != nullptr; }

 private:
  ULONG mId;
  static std::atomic<StApplicationId*> sId;
};

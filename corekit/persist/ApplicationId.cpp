/*
 * One atomic pointer holds the registration: the constructor claims it if empty, the destructor
 * releases it, and Id() reads through it.
 */
#include "corekit/persist/ApplicationId.h"

std::atomic<StApplicationId*> StApplicationId::sId{nullptr};

StApplicationId::StApplicationId(ULONG id) : mId(id) {
  StApplicationId* none = nullptr;
  sId.compare_exchange_strong(none, this);
}

StApplicationId::StApplicationId(const StApplicationId& other) : mId(other.mId) {}

StApplicationId& StApplicationId::operator=(const StApplicationId& other) {
  mId = other.mId;
  return *this;
}

StApplicationId::~StApplicationId() {
  StApplicationId* self = this;
  // Swaps only if this instance is the registered one, so destroying a copy leaves the
  // registration alone.
  sId.compare_exchange_strong(self, nullptr);
}

ULONG StApplicationId::Id() {
  StApplicationId* registered = sId.load();
  return registered ? registered->mId : 0;
}

/*
 * Pairs CoInitialize with CoUninitialize, so an object must die on the thread that made it; the
 * atomic exchange fills only an empty slot and lets only its holder clear it.
 */
#include "uikit/storage/DirectShow.h"

#include <atomic>

#include "platform/com/com.h"

namespace {

std::atomic<StDirectShow*> sInstance{nullptr};

}  // namespace

StDirectShow::StDirectShow() {
  CoInitialize(nullptr);
  StDirectShow* none = nullptr;
  sInstance.compare_exchange_strong(none, this);
}

StDirectShow::~StDirectShow() {
  StDirectShow* self = this;
  sInstance.compare_exchange_strong(self, nullptr);
  CoUninitialize();
}

StDirectShow* StDirectShow::GetInstance() { return sInstance.load(); }

bool StDirectShow::IsInitialized() { return com::IsThreadInitialized(); }

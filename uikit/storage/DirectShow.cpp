#include "uikit/storage/DirectShow.h"

#include <atomic>

#include "platform/win32/types.h"

namespace {

std::atomic<StDirectShow*> sInstance{nullptr};

// The apartment of the calling thread: every initialisation (S_OK for the
// first, S_FALSE for later ones) is balanced by one uninitialisation.
thread_local int tApartmentUsers = 0;

HRESULT CoInitialize(void*) { return tApartmentUsers++ == 0 ? S_OK : S_FALSE; }

void CoUninitialize() {
  if (tApartmentUsers > 0) --tApartmentUsers;
}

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

bool StDirectShow::IsInitialized() { return tApartmentUsers > 0; }

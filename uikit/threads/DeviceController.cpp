/*
 * Turns the system's device notices into broadcasts in two stages. The window procedure copies a
 * notice into a queue and starts a timer; each tick takes one notice out and broadcasts it to the
 * controller, which passes it on under its own message code. The queue and the timer id share one
 * lock, which is never held during a broadcast. The dispatcher is freed with its window, so the
 * controller holds only a plain pointer and clears it when the dispatcher goes.
 */
#include "uikit/threads/DeviceController.h"

#include <cstring>

#include "corekit/persist/Handle.h"

namespace {

// The queue holds these as bare pointers: OnTimer deletes the one it takes out,
// ReleaseNotification those left over.
struct CDeviceEvent {
  LONG code;
  CHandle data;  // the notification structure as it came
};

}  // namespace

CDeviceController* CDeviceController::sController = nullptr;

CDeviceDispatcher::CDeviceDispatcher() : mNotification(nullptr), mRegister(nullptr), mUnregister(nullptr), mTimer(0) {}

CDeviceDispatcher::~CDeviceDispatcher() { ReleaseNotification(); }

int CDeviceDispatcher::GetQueuedCount() {
  COmSingleLock lock(mLock, true);
  return mQueue.GetItemCount();
}

LRESULT CDeviceDispatcher::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kDestroyHiddenFrameMessage) {
    // Sent as a message so that the window is destroyed on the thread that owns it. The object may
    // be freed by this call, so no member is used afterwards.
    DestroyWindow();
    return 0;
  }
  return CHiddenFrameWnd::WindowProc(message, wParam, lParam);
}

int CDeviceDispatcher::OnCreate() {
  if (CHiddenFrameWnd::OnCreate() == -1) return -1;
  mRegister = reinterpret_cast<PFN_RegisterDeviceNotificationA>(
      win32::GetDeviceNotificationEntry("RegisterDeviceNotificationA"));
  mUnregister = reinterpret_cast<PFN_UnregisterDeviceNotification>(
      win32::GetDeviceNotificationEntry("UnregisterDeviceNotification"));
  if (mRegister != nullptr) {
    DEV_BROADCAST_DEVICEINTERFACE_A filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_reserved = 0;
    filter.dbcc_classguid = KSCATEGORY_CAPTURE;
    // A failed registration does not refuse the window: it stays open without notices, and
    // IsRegistered answers false.
    mNotification = mRegister(GetSafeHwnd(), &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
  }
  return 0;
}

void CDeviceDispatcher::OnDestroy() {
  ReleaseNotification();
  CHiddenFrameWnd::OnDestroy();
}

void CDeviceDispatcher::OnClose() {
  // Has to come first, because the base class destroys the window and the object is freed with it.
  ReleaseNotification();
  CHiddenFrameWnd::OnClose();
}

void CDeviceDispatcher::OnDeviceChange(WPARAM event, LPARAM data) {
  if ((event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE) || data == 0) return;
  const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(data);
  DWORD size = header->dbch_size;
  if (size < sizeof(DEV_BROADCAST_HDR)) return;
  auto* queued = new CDeviceEvent;
  queued->code = static_cast<LONG>(event);
  // The structure belongs to the sender and is valid only during the message, so all dbch_size
  // bytes are copied, including what follows the header.
  queued->data.Allocate(size, false);
  std::memcpy(queued->data.GetBuffer(), header, size);
  COmSingleLock lock(mLock, true);
  mQueue.Add(queued);
  // One timer serves the whole queue, so a further notice does not start a second one.
  if (mTimer == 0 && GetSafeHwnd() != nullptr)
    mTimer = ::SetTimer(GetSafeHwnd(), kDeviceTimerId, kDeviceTimerPeriod, nullptr);
}

// With two notices queued, the first two ticks deliver them and the third finds the queue empty
// and stops the timer.
void CDeviceDispatcher::OnTimer(UINT_PTR id) {
  if (id != kDeviceTimerId) return;
  CDeviceEvent* event = nullptr;
  {
    COmSingleLock lock(mLock, true);
    if (mQueue.GetItemCount() > 0) {
      event = static_cast<CDeviceEvent*>(mQueue.GetAt(0));
      mQueue.RemoveAt(0);
    } else if (mTimer != 0) {
      ::KillTimer(GetSafeHwnd(), mTimer);
      mTimer = 0;
    }
  }
  if (event == nullptr) return;
  // Broadcast without the lock: a listener may wait for a thread that queues.
  const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(event->data.GetBuffer());
  if (header->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE) {
    // The event code travels as the pointer's value, not as an address. The header points into the
    // event, which is deleted right after the broadcast.
    Broadcast(kDispatcherDeviceMessage, reinterpret_cast<const void*>(static_cast<intptr_t>(event->code)), header);
  }
  delete event;
}

// Can run several times, from OnClose, OnDestroy and the destructor: each step leaves a null
// handle, a zero timer or an empty queue behind.
void CDeviceDispatcher::ReleaseNotification() {
  if (mNotification != nullptr && mUnregister != nullptr) mUnregister(mNotification);
  mNotification = nullptr;
  COmSingleLock lock(mLock, true);
  if (mTimer != 0) {
    if (GetSafeHwnd() != nullptr) ::KillTimer(GetSafeHwnd(), mTimer);
    mTimer = 0;
  }
  for (int i = 0; i < mQueue.GetItemCount(); ++i) delete static_cast<CDeviceEvent*>(mQueue.GetAt(i));
  mQueue.RemoveAll();
}

CDeviceController::CDeviceController() : mDispatcher(new CDeviceDispatcher) {
  mDispatcher->AddListener(this);
  if (!mDispatcher->Create("Devices")) {
    CDeviceDispatcher* failed = mDispatcher;
    delete failed;  // its farewell broadcast makes us forget it
    mDispatcher = nullptr;
  }
  sController = this;
}

CDeviceController::~CDeviceController() {
  // A controller constructed later may have taken this place, and its entry must stay.
  if (sController == this) sController = nullptr;
  Stop();
}

void CDeviceController::Stop() {
  CDeviceDispatcher* dispatcher = mDispatcher;
  // Cleared before the window goes, so a second Stop does nothing and the dispatcher's dying
  // message no longer matches.
  mDispatcher = nullptr;
  if (dispatcher != nullptr && dispatcher->GetSafeHwnd() != nullptr) {
    dispatcher->SendMessage(kDestroyHiddenFrameMessage, 0, 0);
  }
}

bool CDeviceController::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kDispatcherDeviceMessage) {
    Broadcast(kDeviceChangedMessage, p, q);
    return true;
  }
  // The broadcaster is the second base of the dispatcher and has another address than the whole
  // object, hence the cast before comparing.
  if (message == kBroadcasterDyingMessage && mDispatcher != nullptr &&
      p == static_cast<const CBroadcaster*>(mDispatcher)) {
    mDispatcher = nullptr;
  }
  return CListener::ListenToMessage(message, p, q);
}

// Notices capture devices that are plugged in or removed. A hidden window,
// "Devices", registers for the capture category, queues each arrival and
// removal and hands them out one per 500 ms tick; the controller forwards them.
#pragma once

#include "corekit/persist/Broadcaster.h"
#include "corekit/persist/PointerList.h"
#include "platform/win32/devices.h"
#include "uikit/threads/HiddenFrame.h"
#include "winkit/OmCriticalSection.h"

// p = the event code (0x8000 arrival, 0x8004 removal), q = the copied
// notification structure, valid during the broadcast only.
constexpr LONG kDispatcherDeviceMessage = 77884523;
constexpr LONG kDeviceChangedMessage = 5677432;

constexpr UINT_PTR kDeviceTimerId = 200;
constexpr UINT kDeviceTimerPeriod = 500;

class CDeviceDispatcher : public CHiddenFrameWnd, public CBroadcaster {
 public:
  CDeviceDispatcher();
  ~CDeviceDispatcher() override;

  int GetQueuedCount();
  bool IsRegistered() const { return mNotification != nullptr; }
  bool IsTimerRunning() const { return mTimer != 0; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  int OnCreate() override;
  void OnDestroy() override;
  void OnClose() override;
  void OnTimer(UINT_PTR id) override;
  void OnDeviceChange(WPARAM event, LPARAM data) override;

 private:
  // Unregisters, stops the timer and drops what is still queued.
  void ReleaseNotification();

  COmCriticalSection mLock;
  CPointerList mQueue;
  HDEVNOTIFY mNotification;
  PFN_RegisterDeviceNotificationA mRegister;
  PFN_UnregisterDeviceNotification mUnregister;
  UINT_PTR mTimer;
};

class CDeviceController : public CBroadcaster, public CListener {
 public:
  CDeviceController();
  CDeviceController(const CDeviceController&) = delete;
  CDeviceController& operator=(const CDeviceController&) = delete;
  ~CDeviceController() override;

  // Takes the window down; no further events arrive.
  void Stop();
  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  CDeviceDispatcher* GetDispatcher() const { return mDispatcher; }

  // The controller constructed last, null once it is gone.
  static CDeviceController* sController;

 private:
  CDeviceDispatcher* mDispatcher;
};

/*
 * Ties a controller to one persistent object and turns that object's notifications into messages
 * for the controller's own listeners. SetObject checks the type and leaves the listener
 * bookkeeping to SetObjectSelf. Notifications then come in through ListenToMessage, and Respond
 * sorts them into a change or a failed validation. Refresh and SetDefault do nothing here, so a
 * subclass gives them their effect.
 */
#include "corekit/persist/ObjectController.h"

#include "corekit/persist/PersistObject.h"
#include "corekit/persist/StringBuffer.h"

CObjectController2::CObjectController2() : mObject(nullptr), mObjectBroadcaster(nullptr), mAcceptedType(0) {}

CObjectController2::CObjectController2(const CObjectController2& other)
    : CListener(other),
      CBroadcaster(other),
      mObject(nullptr),
      mObjectBroadcaster(nullptr),
      mAcceptedType(other.mAcceptedType) {}

// Unbinding removes this controller from the object's listeners, so the object is not left with a
// pointer to a destroyed controller.
CObjectController2::~CObjectController2() { CObjectController2::SetObject(nullptr, false); }

bool CObjectController2::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kBroadcasterDyingMessage) {
    // The dying object is no longer touched: it is only forgotten. The death
    // of another broadcaster a subclass listens to leaves the binding alone.
    if (p && p == mObjectBroadcaster) {
      // Both pointers are cleared before SetObject runs, so SetObjectSelf finds null equal to null
      // and returns before it could call RemoveListener on the dying object.
      mObject = nullptr;
      mObjectBroadcaster = nullptr;
      SetObject(nullptr, false);
    }
    CListener::ListenToMessage(message, p, q);
    return true;
  }
  if (message == kNotifyMessage) {
    bool answered = CListener::ListenToMessage(message, p, q);
    if (answered) Broadcast(kControllerObjectChangedMessage, nullptr, nullptr);
    return answered;
  }
  return false;
}

bool CObjectController2::Respond(LONG code, CBroadcaster*, LPARAM, LPARAM) {
  if (code == kObjectChangedNotify) {
    Refresh();
    SetDefault();
    NotifyChange();
    return true;
  }
  if (code == kValidationFailedNotify) {
    Broadcast(kControllerObjectInvalidMessage, nullptr, nullptr);
    return true;
  }
  return false;
}

bool CObjectController2::SetObject(CPersistObject* object, bool refresh) {
  // Null skips the type check, which makes it the way to unbind.
  if (object && !object->IsInstanceOf(mAcceptedType)) return false;
  SetObjectSelf(object);
  if (refresh) Refresh();
  if (object) SetDefault();
  return true;
}

void CObjectController2::SetObjectSelf(CPersistObject* object) {
  if (object == mObject) return;
  if (mObjectBroadcaster) mObjectBroadcaster->RemoveListener(this);
  mObject = object;
  mObjectBroadcaster = object;
  if (mObjectBroadcaster) mObjectBroadcaster->AddListener(this);
}

void CObjectController2::SetDefault() {}

void CObjectController2::Refresh() {}

char* CObjectController2::GetText() { return UStringBuffer::Reserve(1); }

bool CObjectController2::IsValid() {
  if (!mObject) return false;
  const char* complaint = mObject->Validate(false);
  // A null and an empty complaint both count as valid.
  return !complaint || !*complaint;
}

void CObjectController2::NotifyChange() { Refresh(); }

// The base of the settings controllers: binds one persistent object of a given
// type, refreshes itself when the object changes and tells its panels so.
#pragma once

#include "corekit/persist/Broadcaster.h"

class CPersistObject;

// Broadcast to a controller's listeners (p and q null).
enum : LONG {
  kControllerObjectChangedMessage = 0x43B1F3B,  // the bound object notified a change
  kControllerObjectInvalidMessage = 0x43B1F3C,  // the bound object failed validation
};

class CObjectController2 : public CListener, public CBroadcaster {
 public:
  CObjectController2();
  // A copy takes over the accepted type and starts unbound, without listeners.
  CObjectController2(const CObjectController2& other);
  CObjectController2& operator=(const CObjectController2&) = delete;
  ~CObjectController2() override;

  // Message 0 from the bound object unbinds it; message 1 goes to Respond and,
  // when answered, is passed on to the panels as kControllerObjectChangedMessage.
  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  // Code 1: Refresh, SetDefault, NotifyChange. Code 2: kControllerObjectInvalidMessage.
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  // Binds an object that is an instance of the accepted type (or null);
  // false and no change for another object.
  virtual bool SetObject(CPersistObject* object, bool refresh);
  // Replaces the bound object and its listener attachment.
  virtual void SetObjectSelf(CPersistObject* object);
  // Subclasses fill defaults from the bound object.
  virtual void SetDefault();
  // Subclasses fill their controls from the bound object.
  virtual void Refresh();
  // A one-line summary of the setting; the empty text here.
  virtual char* GetText();
  // An object is bound and its Validate gives no complaint.
  virtual bool IsValid();

  CPersistObject* GetObjectA() const { return mObject; }
  CPersistObject* GetObject() const { return mObject; }
  LONG GetAcceptedType() const { return mAcceptedType; }
  void NotifyChange();

 protected:
  void SetAcceptedType(LONG type) { mAcceptedType = type; }

 private:
  CPersistObject* mObject;  // not owned
  // The same object as the broadcaster it is, taken while it was alive, so
  // that its message 0 can be recognised without touching it.
  CBroadcaster* mObjectBroadcaster;
  LONG mAcceptedType;
};

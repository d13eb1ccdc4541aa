// Change notification: a broadcaster sends messages to the listeners attached
// to it; each side keeps a list of the other so that either may die first.
#pragma once

#include "corekit/persist/PointerList.h"

class CBroadcaster;
class CListener;

// Message numbers every broadcaster may send.
enum : LONG {
  kBroadcasterDyingMessage = 0,  // p = the broadcaster being destroyed
  kNotifyMessage = 1,            // p = the CNotifyRecord
};

// Notify codes of the object model.
enum : LONG {
  kObjectChangedNotify = 1,     // object loaded or changed
  kValidationFailedNotify = 2,  // Validate found a fault
};

// Built by Notify for the duration of one broadcast.
struct CNotifyRecord {
  LONG code;
  CBroadcaster* sender;
  LPARAM value1;
  LPARAM value2;
};

class CBroadcaster {
 public:
  CBroadcaster();
  // Copies take over only the on/off switch, never the listeners.
  CBroadcaster(const CBroadcaster& other);
  CBroadcaster& operator=(const CBroadcaster& other);
  // Broadcasts message 0 with p = this, then lets go of every listener.
  virtual ~CBroadcaster();

  void AddListener(CListener* listener);
  void RemoveListener(CListener* listener);
  void StartBroadcasting() { mBroadcasting = true; }
  void StopBroadcasting() { mBroadcasting = false; }
  bool IsBroadcasting() const { return mBroadcasting; }
  // Serves the listeners from the last attached to the first; always true.
  bool Broadcast(LONG message, const void* p, const void* q);
  // Broadcasts message 1 with a notify record {code, this, value1, value2}.
  bool Notify(LONG code, LPARAM value1, LPARAM value2);

  int GetListenerCount() const { return mListeners.GetItemCount(); }
  CListener* GetListener(int index) const { return static_cast<CListener*>(mListeners.GetAt(index)); }

 private:
  // One per Broadcast running on this broadcaster, innermost first; the
  // destructor marks them all, so that a broadcast whose listener destroyed
  // the broadcaster ends without touching it again.
  struct BroadcastFrame {
    bool alive;
    BroadcastFrame* outer;
  };

  friend class CListener;

  CPointerList mListeners;
  bool mBroadcasting;
  BroadcastFrame* mFrames = nullptr;
};

class CListener {
 public:
  CListener();
  // Copies take over only the on/off switch, never the broadcasters.
  CListener(const CListener& other);
  CListener& operator=(const CListener& other);
  // Detaches from every broadcaster, last attachment first.
  virtual ~CListener();

  // Message 0 forgets the dying broadcaster (on both sides, so that a
  // listener may be destroyed right after); message 1 calls Respond with the
  // record's contents; others give false.
  virtual bool ListenToMessage(LONG message, const void* p, const void* q);
  // Answers a notify code; the base answers none (false).
  virtual bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2);

  // Called by the broadcaster's AddListener and RemoveListener only.
  void AddBroadcaster(CBroadcaster* broadcaster);
  void RemoveBroadcaster(CBroadcaster* broadcaster);

  void StartListening() { mListening = true; }
  void StopListening() { mListening = false; }
  bool IsListening() const { return mListening; }

  int GetBroadcasterCount() const { return mBroadcasters.GetItemCount(); }
  CBroadcaster* GetBroadcaster(int index) const { return static_cast<CBroadcaster*>(mBroadcasters.GetAt(index)); }
  bool IsListeningTo(const CBroadcaster* broadcaster) const { return mBroadcasters.GetIndex(broadcaster) >= 0; }

 private:
  CPointerList mBroadcasters;
  bool mListening;
};

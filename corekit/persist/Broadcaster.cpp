#include "corekit/persist/Broadcaster.h"

namespace {
// The broadcaster whose destructor is sending message 0 on this thread: its
// own part is still whole, so the listeners it reaches may detach from it.
thread_local CBroadcaster* tDying = nullptr;
}  // namespace

CBroadcaster::CBroadcaster() : mBroadcasting(true) {}

CBroadcaster::CBroadcaster(const CBroadcaster& other) : mBroadcasting(other.mBroadcasting) {}

CBroadcaster& CBroadcaster::operator=(const CBroadcaster& other) {
  mBroadcasting = other.mBroadcasting;
  return *this;
}

CBroadcaster::~CBroadcaster() {
  for (BroadcastFrame* frame = mFrames; frame; frame = frame->outer) frame->alive = false;
  mFrames = nullptr;
  mBroadcasting = true;
  CBroadcaster* outer = tDying;
  tDying = this;
  Broadcast(kBroadcasterDyingMessage, this, nullptr);
  tDying = outer;
  // Listeners that did not hear message 0 (not listening, or handling it
  // without detaching) must not keep this broadcaster in their lists.
  for (int i = mListeners.GetItemCount() - 1; i >= 0; --i) {
    CListener* listener = static_cast<CListener*>(mListeners.GetAt(i));
    mListeners.RemoveAt(i);
    if (listener && listener->IsListeningTo(this)) listener->RemoveBroadcaster(this);
  }
}

void CBroadcaster::AddListener(CListener* listener) {
  if (!listener) return;
  mListeners.Add(listener);
  listener->AddBroadcaster(this);
}

void CBroadcaster::RemoveListener(CListener* listener) {
  if (!listener) return;
  listener->RemoveBroadcaster(this);
  mListeners.Remove(listener);
}

bool CBroadcaster::Broadcast(LONG message, const void* p, const void* q) {
  if (!mBroadcasting) return true;
  BroadcastFrame frame{true, mFrames};
  mFrames = &frame;
  int count = mListeners.GetItemCount();
  for (int i = count - 1; i >= 0; --i) {
    CListener* listener = static_cast<CListener*>(mListeners.GetAt(i));
    if (listener && listener->IsListening()) listener->ListenToMessage(message, p, q);
    if (!frame.alive) return true;  // a listener destroyed this broadcaster
  }
  mFrames = frame.outer;
  return true;
}

bool CBroadcaster::Notify(LONG code, LPARAM value1, LPARAM value2) {
  CNotifyRecord record{code, this, value1, value2};
  return Broadcast(kNotifyMessage, &record, nullptr);
}

CListener::CListener() : mListening(true) {}

CListener::CListener(const CListener& other) : mListening(other.mListening) {}

CListener& CListener::operator=(const CListener& other) {
  mListening = other.mListening;
  return *this;
}

CListener::~CListener() {
  while (int count = mBroadcasters.GetItemCount()) {
    CBroadcaster* broadcaster = static_cast<CBroadcaster*>(mBroadcasters.GetAt(count - 1));
    if (broadcaster) broadcaster->RemoveListener(this);
    if (mBroadcasters.GetItemCount() == count) mBroadcasters.RemoveAt(count - 1);
  }
}

bool CListener::ListenToMessage(LONG message, const void* p, const void* q) {
  (void)q;
  if (message == kBroadcasterDyingMessage) {
    CBroadcaster* dying = static_cast<CBroadcaster*>(const_cast<void*>(p));
    RemoveBroadcaster(dying);
    // Served in the order of the list, so this drops the entry served now.
    if (dying && dying == tDying) dying->mListeners.Remove(this);
    return true;
  }
  if (message == kNotifyMessage) {
    const CNotifyRecord* record = static_cast<const CNotifyRecord*>(p);
    if (!record) return false;
    return Respond(record->code, record->sender, record->value1, record->value2);
  }
  return false;
}

bool CListener::Respond(LONG, CBroadcaster*, LPARAM, LPARAM) { return false; }

void CListener::AddBroadcaster(CBroadcaster* broadcaster) { mBroadcasters.Add(broadcaster); }

void CListener::RemoveBroadcaster(CBroadcaster* broadcaster) { mBroadcasters.Remove(broadcaster); }

/*
 * Gives each thread a message queue and runs windows, sent and posted messages and timers on it.
 * SendMessage puts a message on the owner's queue and blocks until that thread has served it,
 * while PostMessage returns at once. The owner takes work out in PumpMessages, called directly, by
 * a driver or through RunMessageLoopUntil. Window records live in one table under its own mutex,
 * and each queue has a mutex for its messages and timers. Window and timer procedures run with
 * none of these locks held, so they may send, post, set timers or destroy windows.
 */
#include "platform/win32/message_queue.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win32/faults.h"
#include "platform/win32/handles.h"
#include "platform/win32/thread.h"
#include "platform/win32/ticks.h"

namespace {

struct Queue;

// Shared by the sending and the serving thread, so it outlives whichever lets go first. Holding
// the sender's queue lets Complete lock and wake it.
struct SentMessage {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result = 0;
  bool done = false;  // guarded by the sender's queue
  std::shared_ptr<Queue> sender;
};

struct PostedMessage {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// A window and id name one timer; order tells a timer from a later one set under the same pair.
struct Timer {
  HWND window;
  UINT_PTR id;
  DWORD period;
  TIMERPROC procedure;
  DWORD due;
  uint64_t order;  // equal due times fire in the order they were set
};

// One thread's queue. Other threads may still hold it after its thread has ended, and alive tells
// them to add nothing more.
struct Queue {
  std::mutex mutex;
  std::condition_variable changed;
  DWORD threadId = 0;
  bool alive = true;
  std::deque<std::shared_ptr<SentMessage>> sent;
  std::deque<PostedMessage> posted;
  std::vector<Timer> timers;
  uint64_t nextOrder = 0;
  win32::IMessageDriver* driver = nullptr;

  // Called with the mutex held.
  void Wake() {
    changed.notify_all();
    if (driver != nullptr) driver->WakeUp();
  }
};

// Belongs to the thread that created it. The destroying and gone flags change under the table's
// mutex; the weak queue pointer does not keep an ended thread's queue alive.
struct Window {
  HWND handle;
  std::weak_ptr<Queue> queue;
  DWORD threadId;
  WNDPROC procedure;
  LPVOID userData;
  std::string title;
  DWORD style;
  RECT rect;
  bool destroying = false;
  bool gone = false;
};

struct WindowTable {
  std::mutex mutex;
  std::unordered_map<uintptr_t, std::shared_ptr<Window>> windows;
  uintptr_t nextId = 0x10000;
};

// Never destroyed: threads that end during exit still look windows up.
WindowTable& Windows() {
  static WindowTable* table = new WindowTable;
  return *table;
}

std::shared_ptr<Window> FindWindow(HWND handle) {
  WindowTable& t = Windows();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.windows.find(reinterpret_cast<uintptr_t>(handle));
  if (it == t.windows.end() || it->second->gone) return nullptr;
  return it->second;
}

void ShutDownQueue(const std::shared_ptr<Queue>& q);

// As a thread_local, its destructor runs when the thread ends and shuts the queue down.
struct QueueHolder {
  std::shared_ptr<Queue> queue;
  ~QueueHolder() {
    if (queue) ShutDownQueue(queue);
  }
};

std::shared_ptr<Queue> CurrentQueue() {
  thread_local QueueHolder holder;
  // Built at first use, so a thread that never touches messages has no queue.
  if (!holder.queue) {
    holder.queue = std::make_shared<Queue>();
    holder.queue->threadId = GetCurrentThreadId();
  }
  return holder.queue;
}

// The caller must not hold the sender's mutex, which is locked here. Setting done under it means
// the sender cannot miss the wake-up between its check and its wait.
void Complete(const std::shared_ptr<SentMessage>& m, LRESULT result) {
  std::lock_guard<std::mutex> lock(m->sender->mutex);
  m->result = result;
  m->done = true;
  m->sender->changed.notify_all();
}

// The thread ends: its windows go away without messages, waiting senders get 0.
void ShutDownQueue(const std::shared_ptr<Queue>& q) {
  std::deque<std::shared_ptr<SentMessage>> pending;
  {
    std::lock_guard<std::mutex> lock(q->mutex);
    // Cleared under the mutex that SendMessage holds for its own check, so a message is either
    // swapped out here and answered, or refused.
    q->alive = false;
    pending.swap(q->sent);
    q->posted.clear();
    q->timers.clear();
    q->driver = nullptr;
  }
  // Runs after q's mutex is released, so two queue mutexes are not held together.
  for (auto& m : pending) Complete(m, 0);
  WindowTable& t = Windows();
  std::lock_guard<std::mutex> lock(t.mutex);
  for (auto it = t.windows.begin(); it != t.windows.end();) {
    if (it->second->threadId == q->threadId) {
      it = t.windows.erase(it);
    } else {
      ++it;
    }
  }
}

// Looks the window up again, as it may have gone since the message was queued; the result is then
// 0. The shared pointer keeps the record alive even if the procedure destroys its own window.
LRESULT CallProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<Window> w = FindWindow(handle);
  if (!w || w->procedure == nullptr) return 0;
  return w->procedure(handle, message, wParam, lParam);
}

void ServeSent(const std::shared_ptr<SentMessage>& m) {
  Complete(m, CallProcedure(m->window, m->message, m->wParam, m->lParam));
}

// Serves one message sent to the calling thread; false when none waits.
bool ServeOneSent(const std::shared_ptr<Queue>& q) {
  std::shared_ptr<SentMessage> m;
  {
    std::lock_guard<std::mutex> lock(q->mutex);
    if (q->sent.empty()) return false;
    m = q->sent.front();
    q->sent.pop_front();
  }
  ServeSent(m);
  return true;
}

// Reads the wrapped difference as signed, so it works across the tick counter's overflow: with due
// 5 and now 0xFFFFFFFB the difference is -10, not yet due. It holds while the two lie less than
// 2^31 ms apart.
bool IsDue(DWORD due, DWORD now) { return static_cast<LONG>(now - due) >= 0; }

// Gives 0 when a timer is overdue and INFINITE when there is none. The caller holds the queue's
// mutex.
DWORD NextTimerDelayLocked(const Queue& q, DWORD now) {
  DWORD best = INFINITE;
  for (const Timer& t : q.timers) {
    DWORD delay = IsDue(t.due, now) ? 0 : t.due - now;
    best = std::min(best, delay);
  }
  return best;
}

// Called with the queue's mutex held, so a driver's TimerDueIn must not call back into the queue
// functions.
void TimersChanged(Queue& q) {
  if (q.driver != nullptr) q.driver->TimerDueIn(NextTimerDelayLocked(q, GetTickCount()));
}

// Fires the timers that are due now, each once, earliest first.
int FireDueTimers(const std::shared_ptr<Queue>& q) {
  DWORD now = GetTickCount();
  std::vector<Timer> due;
  {
    std::lock_guard<std::mutex> lock(q->mutex);
    for (const Timer& t : q->timers) {
      // Copied out so that handlers can run unlocked and change the list; each copy is checked
      // against the list again before it fires.
      if (IsDue(t.due, now)) due.push_back(t);
    }
  }
  // Sorts by signed distance from now, which stays right over an overflow: at now 100, dues 90 and
  // 95 give -10 and -5, so 90 fires first.
  std::sort(due.begin(), due.end(), [now](const Timer& a, const Timer& b) {
    LONG la = static_cast<LONG>(a.due - now);
    LONG lb = static_cast<LONG>(b.due - now);
    return la != lb ? la < lb : a.order < b.order;
  });
  int fired = 0;
  for (const Timer& d : due) {
    TIMERPROC procedure = nullptr;
    bool found = false;
    {
      std::lock_guard<std::mutex> lock(q->mutex);
      for (Timer& t : q->timers) {
        // Killed or set again by an earlier tick of this round: skip it.
        if (t.window == d.window && t.id == d.id && t.order == d.order) {
          // With a period of 10, a timer due at 100 but served at 135 fires once and is next due
          // at 145.
          t.due = now + t.period;  // ticks missed meanwhile merge into this one
          procedure = t.procedure;
          found = true;
          break;
        }
      }
    }
    if (!found) continue;
    ++fired;
    if (procedure != nullptr) {
      // An earlier handler may have destroyed the window; the other branch leaves that check to
      // CallProcedure.
      if (FindWindow(d.window)) procedure(d.window, WM_TIMER, d.id, now);
    } else {
      CallProcedure(d.window, WM_TIMER, d.id, 0);
    }
  }
  return fired;
}

// Waits on the calling thread's queue for at most `ms`, returning early when a
// message arrives (or, with `anyMessage` false, a sent one).
void WaitOnQueue(const std::shared_ptr<Queue>& q, DWORD ms, bool anyMessage) {
  std::unique_lock<std::mutex> lock(q->mutex);
  // Tested before sleeping and after each wake-up, so a message that is already queued, or a stray
  // wake-up, is handled correctly.
  auto ready = [&] { return !q->sent.empty() || (anyMessage && !q->posted.empty()); };
  if (ready()) return;
  q->changed.wait_for(lock, std::chrono::milliseconds(ms), ready);
}

using Clock = std::chrono::steady_clock;

// Real milliseconds left before `deadline`; INFINITE without one.
DWORD Remaining(bool bounded, Clock::time_point deadline) {
  if (!bounded) return INFINITE;
  // Cuts to whole milliseconds, so 0.6 ms left counts as 0 and the wait ends.
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<DWORD>(left);
}

// A predicate may turn true through another thread without waking the queue,
// so waits look again at least this often.
constexpr DWORD kRecheckMs = 2;

}  // namespace

HWND CreateMessageWindow(LPCSTR title, DWORD style, const RECT& rect, WNDPROC procedure, LPVOID userData) {
  if (win32::TakeFault(win32::EFault::kWindowCreate)) return nullptr;
  auto w = std::make_shared<Window>();
  w->queue = CurrentQueue();
  w->threadId = GetCurrentThreadId();
  w->procedure = procedure;
  w->userData = userData;
  w->title = title != nullptr ? title : "";
  w->style = style & ~WS_VISIBLE;
  w->rect = rect;
  {
    WindowTable& t = Windows();
    std::lock_guard<std::mutex> lock(t.mutex);
    w->handle = reinterpret_cast<HWND>(t.nextId++);
    // Registered before WM_CREATE, so the procedure can already use the handle, for example to set
    // a timer.
    t.windows[reinterpret_cast<uintptr_t>(w->handle)] = w;
  }
  CREATESTRUCTA cs{userData, rect.top,        rect.left, rect.bottom - rect.top, rect.right - rect.left,
                   w->style, w->title.c_str()};
  // A procedure refuses creation with -1. DestroyWindow then still sends it WM_DESTROY and
  // WM_NCDESTROY, so it can give back what it took.
  if (procedure != nullptr && procedure(w->handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(w->handle);
    return nullptr;
  }
  return w->handle;
}

// Only the owning thread may destroy a window. WM_DESTROY comes while the handle still works, then
// the timers go, then gone hides the window from FindWindow, and WM_NCDESTROY comes last, before
// the record is erased.
BOOL DestroyWindow(HWND handle) {
  std::shared_ptr<Window> w = FindWindow(handle);
  if (!w || w->threadId != GetCurrentThreadId()) return FALSE;
  {
    WindowTable& t = Windows();
    std::lock_guard<std::mutex> lock(t.mutex);
    // Refuses a second call made from within the WM_DESTROY handler.
    if (w->destroying) return FALSE;
    w->destroying = true;
  }
  if (w->procedure != nullptr) w->procedure(handle, WM_DESTROY, 0, 0);
  if (auto q = w->queue.lock()) {
    std::lock_guard<std::mutex> lock(q->mutex);
    q->timers.erase(
        std::remove_if(q->timers.begin(), q->timers.end(), [handle](const Timer& t) { return t.window == handle; }),
        q->timers.end());
    TimersChanged(*q);
  }
  {
    WindowTable& t = Windows();
    std::lock_guard<std::mutex> lock(t.mutex);
    w->gone = true;
  }
  // Called directly, because CallProcedure no longer finds a window marked gone.
  if (w->procedure != nullptr) w->procedure(handle, WM_NCDESTROY, 0, 0);
  WindowTable& t = Windows();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.windows.erase(reinterpret_cast<uintptr_t>(handle));
  return TRUE;
}

BOOL IsWindow(HWND handle) { return FindWindow(handle) ? TRUE : FALSE; }

// Does not test gone, unlike FindWindow, so the user data can still be fetched while WM_NCDESTROY
// is handled.
LPVOID GetWindowUserData(HWND handle) {
  WindowTable& t = Windows();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.windows.find(reinterpret_cast<uintptr_t>(handle));
  return it == t.windows.end() ? nullptr : it->second->userData;
}

int GetWindowTextA(HWND handle, LPSTR text, int size) {
  std::shared_ptr<Window> w = FindWindow(handle);
  if (text == nullptr || size <= 0) return 0;
  text[0] = '\0';
  if (!w) return 0;
  // Leaves room for the terminator: with size 4, "Timer" is cut to "Tim" and 3 is returned.
  size_t n = std::min(w->title.size(), static_cast<size_t>(size - 1));
  std::memcpy(text, w->title.data(), n);
  text[n] = '\0';
  return static_cast<int>(n);
}

DWORD GetWindowStyle(HWND handle) {
  std::shared_ptr<Window> w = FindWindow(handle);
  return w ? w->style : 0;
}

BOOL GetWindowRect(HWND handle, LPRECT rect) {
  std::shared_ptr<Window> w = FindWindow(handle);
  if (!w || rect == nullptr) return FALSE;
  *rect = w->rect;
  return TRUE;
}

DWORD GetWindowThreadId(HWND handle) {
  std::shared_ptr<Window> w = FindWindow(handle);
  return w ? w->threadId : 0;
}

LRESULT SendMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<Window> w = FindWindow(handle);
  if (!w) return 0;
  // Within one thread the procedure is called straight away, ahead of anything queued; waiting on
  // its own queue would block the thread.
  if (w->threadId == GetCurrentThreadId()) return CallProcedure(handle, message, wParam, lParam);
  std::shared_ptr<Queue> target = w->queue.lock();
  if (!target) return 0;
  std::shared_ptr<Queue> self = CurrentQueue();
  auto m = std::make_shared<SentMessage>();
  m->window = handle;
  m->message = message;
  m->wParam = wParam;
  m->lParam = lParam;
  m->sender = self;
  {
    std::lock_guard<std::mutex> lock(target->mutex);
    if (!target->alive) return 0;
    target->sent.push_back(m);
    target->Wake();
  }
  // Messages sent to this thread meanwhile are served, so two threads that
  // send to each other do not block each other.
  for (;;) {
    std::shared_ptr<SentMessage> incoming;
    {
      std::unique_lock<std::mutex> lock(self->mutex);
      // m->done may be read here because its guard, the sender's mutex, is this very one.
      self->changed.wait(lock, [&] { return m->done || !self->sent.empty(); });
      // The answer is taken first; other messages sent to this thread stay queued for its next
      // pump or wait.
      if (m->done) return m->result;
      incoming = self->sent.front();
      self->sent.pop_front();
    }
    ServeSent(incoming);
  }
}

// TRUE means queued, not delivered: if the window is destroyed before the pump reaches the
// message, CallProcedure drops it.
BOOL PostMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<Window> w = FindWindow(handle);
  if (!w) return FALSE;
  std::shared_ptr<Queue> target = w->queue.lock();
  if (!target) return FALSE;
  std::lock_guard<std::mutex> lock(target->mutex);
  if (!target->alive) return FALSE;
  target->posted.push_back(PostedMessage{handle, message, wParam, lParam});
  target->Wake();
  return TRUE;
}

UINT_PTR SetTimer(HWND handle, UINT_PTR id, UINT milliseconds, TIMERPROC procedure) {
  // An id of 0 is refused because 0 is the failure result.
  if (id == 0 || win32::TakeFault(win32::EFault::kSetTimer)) return 0;
  std::shared_ptr<Window> w = FindWindow(handle);
  if (!w) return 0;
  std::shared_ptr<Queue> q = w->queue.lock();
  if (!q) return 0;
  DWORD period = std::max<DWORD>(milliseconds, USER_TIMER_MINIMUM);
  std::lock_guard<std::mutex> lock(q->mutex);
  if (!q->alive) return 0;
  // A fresh order even when an existing timer is replaced, so a tick that FireDueTimers has
  // already copied no longer matches and is skipped.
  Timer timer{handle, id, period, procedure, GetTickCount() + period, q->nextOrder++};
  auto it = std::find_if(q->timers.begin(), q->timers.end(),
                         [&](const Timer& t) { return t.window == handle && t.id == id; });
  if (it != q->timers.end()) {
    *it = timer;
  } else {
    q->timers.push_back(timer);
  }
  // The driver hears of delays only from the owning thread. Another thread just wakes it, and the
  // next PumpMessages reports the new delay when it ends.
  if (q->threadId == GetCurrentThreadId()) {
    TimersChanged(*q);
  } else {
    q->Wake();
  }
  return id;
}

BOOL KillTimer(HWND handle, UINT_PTR id) {
  std::shared_ptr<Window> w = FindWindow(handle);
  if (!w) return FALSE;
  std::shared_ptr<Queue> q = w->queue.lock();
  if (!q) return FALSE;
  std::lock_guard<std::mutex> lock(q->mutex);
  auto it = std::find_if(q->timers.begin(), q->timers.end(),
                         [&](const Timer& t) { return t.window == handle && t.id == id; });
  if (it == q->timers.end()) return FALSE;
  q->timers.erase(it);
  if (q->threadId == GetCurrentThreadId()) TimersChanged(*q);
  return TRUE;
}

namespace win32 {

// Sets the driver for the calling thread's queue. The queue does not own it, so it must stay valid
// until it is replaced, set to null or the thread ends.
void SetMessageDriver(IMessageDriver* driver) {
  std::shared_ptr<Queue> q = CurrentQueue();
  std::lock_guard<std::mutex> lock(q->mutex);
  q->driver = driver;
  if (driver != nullptr) {
    TimersChanged(*q);
    // Messages queued before the driver came would otherwise wait for the next arrival to wake it.
    if (!q->sent.empty() || !q->posted.empty()) driver->WakeUp();
  }
}

int PumpMessages() {
  std::shared_ptr<Queue> q = CurrentQueue();
  int served = 0;
  size_t postedBudget;  // posted messages queued by the handlers wait for the next round
  {
    std::lock_guard<std::mutex> lock(q->mutex);
    postedBudget = q->posted.size();
  }
  for (;;) {
    std::shared_ptr<SentMessage> sent;
    PostedMessage posted{};
    {
      std::lock_guard<std::mutex> lock(q->mutex);
      // Looked at before each posted message, since a sender is blocked until it gets its answer.
      if (!q->sent.empty()) {
        sent = q->sent.front();
        q->sent.pop_front();
      } else if (postedBudget > 0 && !q->posted.empty()) {
        // If three messages wait and a handler posts a fourth, three are served now, so a handler
        // that keeps posting cannot hold up the timers.
        posted = q->posted.front();
        q->posted.pop_front();
        --postedBudget;
      } else {
        break;
      }
    }
    if (sent) {
      ServeSent(sent);
    } else {
      CallProcedure(posted.window, posted.message, posted.wParam, posted.lParam);
    }
    ++served;
  }
  served += FireDueTimers(q);
  std::lock_guard<std::mutex> lock(q->mutex);
  // Handlers may have changed the timers and firing moved their due times, so the driver gets the
  // final delay.
  TimersChanged(*q);
  return served;
}

DWORD GetNextTimerDelay() {
  std::shared_ptr<Queue> q = CurrentQueue();
  std::lock_guard<std::mutex> lock(q->mutex);
  return NextTimerDelayLocked(*q, GetTickCount());
}

bool RunMessageLoopUntil(const std::function<bool()>& done, DWORD timeout) {
  std::shared_ptr<Queue> q = CurrentQueue();
  bool bounded = timeout != INFINITE;
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(bounded ? timeout : 0);
  for (;;) {
    // Pumps before looking at the time, so even a timeout of 0 serves what is waiting and tests
    // the predicate once.
    PumpMessages();
    if (done()) return true;
    DWORD left = Remaining(bounded, deadline);
    if (left == 0) return false;
    DWORD wait = std::min(left, kRecheckMs);
    // Timer delays count in ticks; under a manual tick count they say nothing about how long to
    // sleep in real time.
    if (!IsManualTickCount()) wait = std::min(wait, GetNextTimerDelay());
    // With a timer already due the wait is 0 and the loop goes straight back to pumping.
    if (wait > 0) WaitOnQueue(q, wait, true);
  }
}

// Posted messages and timers stay untouched, so no other window work runs during the wait; serving
// sent ones keeps blocked senders from deadlocking with this thread.
bool WaitServingSentMessages(const std::function<bool()>& done, DWORD timeout) {
  std::shared_ptr<Queue> q = CurrentQueue();
  bool bounded = timeout != INFINITE;
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(bounded ? timeout : 0);
  for (;;) {
    while (ServeOneSent(q)) {}
    if (done()) return true;
    DWORD left = Remaining(bounded, deadline);
    if (left == 0) return false;
    WaitOnQueue(q, std::min(left, kRecheckMs), false);
  }
}

DWORD WaitServingSentMessages(HANDLE handle, DWORD timeout) {
  KernelObject* object = AcquireObject(handle);
  if (object == nullptr) return WAIT_FAILED;
  // Polls with Wait(0) instead of blocking in the object, so sent messages are served between
  // looks. The acquired reference keeps the object alive if its handle is closed meanwhile.
  bool signalled = WaitServingSentMessages([object] { return object->Wait(0); }, timeout);
  object->Release();
  return signalled ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

}  // namespace win32

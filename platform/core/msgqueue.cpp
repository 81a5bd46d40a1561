// Message queues, one per thread: sent and posted messages, the message loop,
// timers, and work run on the GUI thread for other threads.
#include <algorithm>
#include <atomic>
#include <cstdio>

#include "platform/core/state.h"
#include "platform/dos/startturn.h"
#include "platform/dos/thread.h"

namespace tw::core {
namespace {

// Destroys the queue of a thread that ends without WinDestroyMsgQueue, so
// that threads sending to it are released.
struct ThreadQueue {
  std::shared_ptr<Queue> queue;
  HAB hab = 0;
  ~ThreadQueue();
};
thread_local ThreadQueue t_thread;
// This thread holds the GUI queue; set and cleared with state().guiQueue on
// the queue's own thread, so asking needs no lock.
thread_local bool t_isGui = false;

// Hands the result back to the thread that waits for it.
void Complete(const std::shared_ptr<SentMsg>& s, MRESULT r) {
  // Runs on the thread that completes the message, with no lock held. It is moved out first, so it
  // cannot run twice.
  if (s->onDone) {
    auto done = std::move(s->onDone);
    s->onDone = nullptr;
    done(r);
  }
  std::shared_ptr<Queue> sender = s->sender;
  // SendAsync leaves the sender empty, as nobody waits for its reply.
  if (!sender) return;
  {
    // The waiting thread tests done under this same lock, so once it sees done the result is there
    // as well.
    std::lock_guard g(sender->m);
    s->result = r;
    s->done = true;
  }
  sender->cv.notify_all();
  if (sender->gui) windowBackend().wake();
}

void FreeBlocks(const std::vector<PVOID>& blocks) {
  for (PVOID b : blocks) DosFreeMem(b);
}

void CompletePending(Queue& q) {
  std::deque<std::shared_ptr<SentMsg>> pending;
  std::map<ULONG, std::vector<PVOID>> carried;
  {
    std::lock_guard g(q.m);
    // Set in the same locked step that empties the queue: Deliver and PostTo test alive under this
    // lock, so nothing can slip in afterwards and be left unanswered.
    q.alive = false;
    pending.swap(q.sent);
    carried.swap(q.carried);
    q.timers.clear();
  }
  // Threads still waiting get a null result. This runs without q.m, because Complete takes the
  // lock of the sender's queue.
  for (auto& s : pending) Complete(s, nullptr);
  for (auto& [serial, blocks] : carried) FreeBlocks(blocks);
}

// What a thread leaves of its queue when it ends, or when a thread of the
// layer's pool finishes its work: the queue goes, with the thread's windows.
void EndThreadQueue() {
  if (t_thread.queue) {
    // A queue with a handle is registered and may own windows, so it takes the full way out. One
    // made only to wait for replies just has its senders released.
    if (t_thread.queue->hmq) {
      WinDestroyMsgQueue(t_thread.queue->hmq);
    } else {
      CompletePending(*t_thread.queue);
    }
    t_thread.queue.reset();
  }
  // A pool thread may run other work later, which then starts without an old anchor block.
  t_thread.hab = 0;
}

// The comma expression registers the hook while static objects are initialised; the bool exists
// only to make that happen.
[[maybe_unused]] const bool kEndHookAdded = (tw::dos::AddThreadEndHook(EndThreadQueue), true);

ThreadQueue::~ThreadQueue() {
  if (!queue) return;
  if (queue->hmq) {
    WinDestroyMsgQueue(queue->hmq);
  } else {
    CompletePending(*queue);
  }
  queue.reset();
}

// Waits until the reply to s has come, serving messages sent to this thread.
void WaitForReply(const std::shared_ptr<Queue>& me, const std::shared_ptr<SentMsg>& s) {
  for (;;) {
    // Serving while waiting prevents a deadlock when two threads send to each other: if A sends to
    // B and B's procedure sends to A, A answers from inside its own wait.
    ServeSent(me);
    std::unique_lock lk(me->m);
    if (s->done) return;
    // A message that came in after ServeSent returned and before the lock was taken is served at
    // once instead of being slept on.
    if (!me->sent.empty()) continue;
    me->cv.wait(lk, [&] { return s->done || !me->sent.empty(); });
    if (s->done) return;
  }
}

MRESULT CallWithDelivery(const std::shared_ptr<Queue>& q, Delivery how, HWND hwnd, ULONG msg,
                         MPARAM mp1, MPARAM mp2) {
  // Calls nest, so the former value is put back: a procedure handling a posted message sees
  // kPosted again after sending one to its own thread, which ran as kSent.
  Delivery prev = q ? q->delivery : Delivery::kNone;
  if (q) q->delivery = how;
  MRESULT r = CallWindowProc(hwnd, msg, mp1, mp2);
  if (q) q->delivery = prev;
  return r;
}

bool Matches(const QMSG& m, HWND hwndFilter, ULONG first, ULONG last) {
  if (hwndFilter && m.hwnd != hwndFilter) return false;
  if (first == 0 && last == 0) return true;
  // For first 0x200 and last 0x100 the last line applies: 0x250 and 0x050 match, 0x150 does not.
  if (first <= last) return m.msg >= first && m.msg <= last;
  return m.msg >= first || m.msg <= last;  // a wrapped range excludes the middle
}

bool TakePosted(Queue& q, PQMSG out, HWND hwndFilter, ULONG first, ULONG last, bool remove) {
  std::lock_guard g(q.m);
  for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
    // Messages that do not match keep their place, so a later call with a wider filter still gets
    // them in order.
    if (!Matches(*it, hwndFilter, first, last)) continue;
    *out = *it;
    if (remove) q.posted.erase(it);
    return true;
  }
  return false;
}

bool TakeTimer(Queue& q, PQMSG out, HWND hwndFilter, ULONG first, ULONG last, bool remove) {
  // Ticks are not stored in the queue but made up here from the due times. This blank message
  // tests the message range once; the window filter is applied to each timer below.
  QMSG m{};
  m.msg = WM_TIMER;
  if (!Matches(m, 0, first, last)) return false;
  std::lock_guard g(q.m);
  auto now = Clock::now();
  Timer* best = nullptr;
  for (Timer& t : q.timers) {
    if (t.due > now || (hwndFilter && t.hwnd != hwndFilter)) continue;
    // Of several due timers the one waiting longest goes first, so a fast timer cannot shut out a
    // slow one.
    if (!best || t.due < best->due) best = &t;
  }
  if (!best) return false;
  // A peek without removal leaves the due time alone, so the same tick is found again.
  if (remove) {
    // The next tick keeps the timer's pace, however late this one is taken;
    // a timer held up for a whole interval or more fires once, not in a burst.
    best->due += best->interval;
    // With an interval of 100 and a tick due at 1000, taking it at 1030 makes the next due at
    // 1100. Taken at 1250, 1100 is already past, so the next is due at 1350.
    if (best->due <= now) best->due = now + best->interval;
  }
  *out = QMSG{};
  out->hwnd = best->hwnd;
  out->msg = WM_TIMER;
  out->mp1 = MPFROMSHORT(best->id);
  return true;
}

// There is no remove flag, because WM_PAINT is derived from the window's update state and keeps
// coming until that is cleared.
bool TakePaint(Queue& q, PQMSG out, HWND hwndFilter, ULONG first, ULONG last) {
  QMSG m{};
  m.msg = WM_PAINT;
  if (!Matches(m, 0, first, last)) return false;
  std::lock_guard g(state().lock);
  if (state().updating == 0) return false;
  HWND best = 0;
  for (auto& [h, w] : state().windows) {
    if (!w->hasUpdate || w->queue.get() != &q) continue;
    if (hwndFilter && h != hwndFilter) continue;
    if (!best || h < best) best = h;  // older windows (parents) first
  }
  if (!best) return false;
  *out = QMSG{};
  out->hwnd = best;
  out->msg = WM_PAINT;
  return true;
}

Clock::time_point NextTimer(Queue& q) {
  std::lock_guard g(q.m);
  // The maximum stands for "no timer" and makes WaitForWork wait without a deadline.
  Clock::time_point next = Clock::time_point::max();
  for (const Timer& t : q.timers) next = std::min(next, t.due);
  return next;
}

// A GUI queue whose backend drives the event loop sleeps in the backend; other queues sleep on
// their condition variable. A return does not promise a message, so the caller has to look again.
void WaitForWork(Queue& q) {
  Clock::time_point deadline = NextTimer(q);
  WindowBackend& be = windowBackend();
  if (q.gui && be.drivesEventLoop()) {
    {
      std::lock_guard g(q.m);
      // Work that arrived since the last look is noticed here, before the thread goes to sleep.
      if (q.woken || !q.posted.empty() || !q.sent.empty()) {
        q.woken = false;
        return;
      }
    }
    int ms = -1;
    if (deadline != Clock::time_point::max()) {
      auto d = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      // The cast drops the fraction, so 1 is added: 4.6 ms becomes 5, where 4 would wake too
      // early. An overdue timer, say -20 ms, is clamped to 0.
      ms = static_cast<int>(std::clamp<long long>(d.count() + 1, 0, 1 << 30));
    }
    be.waitEvents(ms);
    std::lock_guard g(q.m);
    q.woken = false;
    return;
  }
  std::unique_lock lk(q.m);
  auto ready = [&] { return q.woken || !q.posted.empty() || !q.sent.empty(); };
  if (deadline == Clock::time_point::max())
    q.cv.wait(lk, ready);
  else
    q.cv.wait_until(lk, deadline, ready);
  q.woken = false;
}

// Looks for the next message; false when none is there now.
bool NextMessage(const std::shared_ptr<Queue>& q, PQMSG pqmsg, HWND hwndFilter, ULONG first,
                 ULONG last, bool remove) {
  // Messages sent by other threads are served on each look, even a peek, and ahead of posted ones;
  // they never appear in pqmsg.
  ServeSent(q);
  if (TakePosted(*q, pqmsg, hwndFilter, first, last, remove)) return true;
  // As on the platform: paint before timers, both only when nothing else waits.
  if (TakePaint(*q, pqmsg, hwndFilter, first, last)) return true;
  if (TakeTimer(*q, pqmsg, hwndFilter, first, last, remove)) return true;
  return false;
}

// The queue of the window's thread; the calling thread's for no window.
std::shared_ptr<Queue> QueueOf(HWND hwnd) {
  if (!hwnd) return CurrentQueue();
  std::lock_guard g(state().lock);
  Window* w = FindWindow(hwnd);
  return w ? w->queue : nullptr;
}

// Queues a posted message; blocks (memory that came with it from another
// process) go with it until it has been dispatched.
BOOL PostTo(Queue& target, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2,
            std::vector<PVOID> blocks) {
  static std::atomic<ULONG> nextSerial{0};
  QMSG m{};
  m.hwnd = hwnd;
  m.msg = msg;
  m.mp1 = mp1;
  m.mp2 = mp2;
  m.time = static_cast<ULONG>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
          .count());
  {
    std::lock_guard g(target.m);
    // The message will never be dispatched, so its blocks have to be freed here.
    if (!target.alive) {
      FreeBlocks(blocks);
      return FALSE;
    }
    if (!blocks.empty()) {
      ULONG serial;
      // Zero is skipped because a reserved field of 0 means "carries nothing"; the count test
      // guards against a serial still in use after the counter has wrapped.
      do serial = ++nextSerial;
      while (serial == 0 || target.carried.count(serial));
      m.reserved = serial;
      target.carried[serial] = std::move(blocks);
    }
    target.posted.push_back(m);
    target.woken = true;
  }
  target.cv.notify_all();
  if (target.gui) tw::windowBackend().wake();
  return TRUE;
}

// Frees the blocks a dispatched message carried.
void ReleaseCarried(Queue& q, const QMSG& m) {
  if (!m.reserved) return;
  std::vector<PVOID> blocks;
  {
    std::lock_guard g(q.m);
    auto it = q.carried.find(m.reserved);
    // The entry is removed before the blocks are freed, so dispatching the same record twice frees
    // them once.
    if (it == q.carried.end()) return;
    blocks.swap(it->second);
    q.carried.erase(it);
  }
  FreeBlocks(blocks);
}

}  // namespace

std::shared_ptr<Queue> CurrentQueue(bool implicit) {
  // An implicit queue has no handle. It lets a thread that never created one wait for replies,
  // while WinGetMsg still refuses it; WinCreateMsgQueue later turns the same object into a full
  // queue.
  if (!t_thread.queue && implicit) {
    auto q = std::make_shared<Queue>();
    q->thread = std::this_thread::get_id();
    t_thread.queue = q;
  }
  return t_thread.queue;
}

void WakeQueue(Queue& q) {
  {
    std::lock_guard g(q.m);
    // The flag stays set until WaitForWork clears it, so a wake that comes before the wait begins
    // is not lost.
    q.woken = true;
  }
  q.cv.notify_all();
  if (q.gui) windowBackend().wake();
}

void Deliver(const std::shared_ptr<Queue>& q, const std::shared_ptr<SentMsg>& s) {
  bool alive;
  {
    std::lock_guard g(q->m);
    alive = q->alive;
    if (alive) {
      q->sent.push_back(s);
      q->woken = true;
    }
  }
  if (!alive) {
    // The queue has ended, so the sender gets a null result at once instead of waiting forever.
    Complete(s, nullptr);
    return;
  }
  q->cv.notify_all();
  if (q->gui) windowBackend().wake();
}

bool ServeSent(const std::shared_ptr<Queue>& q) {
  bool served = false;
  for (;;) {
    std::shared_ptr<SentMsg> s;
    {
      std::lock_guard g(q->m);
      if (q->sent.empty()) return served;
      // Messages are taken one at a time with the lock released in between, since a procedure may
      // send, post or re-enter this function.
      s = q->sent.front();
      q->sent.pop_front();
    }
    served = true;
    MRESULT r = nullptr;
    // A counter, not a flag, because serving can nest; WinInSendMsg tests it for being above zero.
    q->sendDepth++;
    if (s->call) {
      s->call();
    } else {
      bool ours = false;
      {
        std::lock_guard g(state().lock);
        Window* w = FindWindow(s->hwnd);
        // The window may have been destroyed after the message was queued. The sender is then
        // released with a null result.
        ours = w && w->queue == q;
      }
      if (ours) {
        Trace("recv", s->hwnd, s->msg, s->mp1, s->mp2);
        r = CallWithDelivery(q, Delivery::kSent, s->hwnd, s->msg, s->mp1, s->mp2);
      }
    }
    q->sendDepth--;
    Complete(s, r);
  }
}

Delivery CurrentDelivery() {
  auto q = CurrentQueue();
  return q ? q->delivery : Delivery::kNone;
}

bool IsGuiThread() {
  return t_isGui;
}

// Returns only after fn has run or the GUI queue has ended, so fn may refer to the caller's
// locals. With no GUI queue, or on its own thread, fn runs directly.
void RunOnGuiThread(const std::function<void()>& fn) {
  std::shared_ptr<Queue> gui;
  {
    std::lock_guard g(state().lock);
    gui = state().guiQueue;
  }
  if (!gui || gui->thread == std::this_thread::get_id()) {
    fn();
    return;
  }
  auto me = CurrentQueue(true);
  auto s = std::make_shared<SentMsg>();
  s->call = fn;
  s->sender = me;
  Deliver(gui, s);
  WaitForReply(me, s);
}

// False means the window is unknown here and done is not called. Otherwise done gets the result on
// the receiving thread, or null if the queue ends first; for a queue that has already ended it is
// called before this returns.
bool SendAsync(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, std::function<void(MRESULT)> done) {
  std::shared_ptr<Queue> target;
  {
    std::lock_guard g(state().lock);
    if (Window* w = FindWindow(hwnd)) target = w->queue;
  }
  if (!target) return false;
  auto s = std::make_shared<SentMsg>();
  s->hwnd = hwnd;
  s->msg = msg;
  s->mp1 = mp1;
  s->mp2 = mp2;
  s->onDone = std::move(done);
  Deliver(target, s);
  return true;
}

// Takes over the blocks whatever happens: they are freed here, in PostTo when the queue has ended,
// after the dispatch, or when the queue is destroyed.
bool PostCarrying(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, std::vector<PVOID> blocks) {
  std::shared_ptr<Queue> target;
  {
    std::lock_guard g(state().lock);
    if (Window* w = FindWindow(hwnd)) target = w->queue;
  }
  if (!target) {
    FreeBlocks(blocks);
    return false;
  }
  Trace("post", hwnd, msg, mp1, mp2);
  return PostTo(*target, hwnd, msg, mp1, mp2, std::move(blocks));
}

}  // namespace tw::core

using namespace tw::core;

HAB WinInitialize(ULONG) {
  tw::windowBackend();  // a registered toolkit backend comes to life here
  if (!t_thread.hab) {
    std::lock_guard g(state().lock);
    t_thread.hab = NewHandle();
  }
  return t_thread.hab;
}

BOOL WinTerminate(HAB hab) {
  if (!hab || hab != t_thread.hab) return FALSE;
  t_thread.hab = 0;
  return TRUE;
}

HMQ WinCreateMsgQueue(HAB, LONG) {
  tw::WindowBackend& be = tw::windowBackend();
  auto q = CurrentQueue(true);
  // A second call on the same thread gives back the existing handle.
  if (q->hmq) return q->hmq;
  bool gui = false;
  {
    std::lock_guard g(state().lock);
    q->hmq = NewHandle();
    q->hab = t_thread.hab;
    // The first thread to create a queue while no GUI queue exists becomes the GUI thread.
    if (!state().guiQueue) {
      state().guiQueue = q;
      gui = true;
      t_isGui = true;
    }
    state().queues[q->hmq] = q;
  }
  {
    std::lock_guard g(q->m);
    q->gui = gui;
  }
  be.messageQueueCreated(gui);
  // The window channel opens with the first window (WinCreateWindow): a
  // copy that only hands a file over never opens it.
  if (gui) StartStopSignals();
  return q->hmq;
}

BOOL WinDestroyMsgQueue(HMQ hmq) {
  auto q = CurrentQueue();
  if (!q || !hmq || q->hmq != hmq) return FALSE;
  // Windows of this thread go with its queue: top-level ones first, which
  // takes their children along.
  for (;;) {
    // One window is picked per round, as destroying it changes the map and has to happen without
    // the lock.
    HWND victim = 0;
    {
      std::lock_guard g(state().lock);
      for (auto& [h, w] : state().windows) {
        if (w->queue != q) continue;
        Window* parent = FindWindow(w->parent);
        // A window whose parent belongs to another thread counts as top-level too, since nothing
        // else in this loop would take it along.
        if (!parent || parent->queue != q) {
          if (!victim || h < victim) victim = h;
        }
      }
    }
    if (!victim) break;
    // Stopping on failure avoids picking the same window again without end.
    if (!WinDestroyWindow(victim)) break;
  }
  // Up to here the queue still accepted messages, so the windows could be destroyed with it
  // working.
  CompletePending(*q);
  bool wasGui = false;
  {
    std::lock_guard g(state().lock);
    state().queues.erase(hmq);
    if (state().guiQueue == q) {
      state().guiQueue.reset();
      wasGui = true;
      t_isGui = false;
    }
  }
  tw::windowBackend().messageQueueDestroyed(wasGui);
  t_thread.queue.reset();
  return TRUE;
}

MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  std::shared_ptr<Queue> target;
  {
    std::lock_guard g(state().lock);
    if (Window* w = FindWindow(hwnd)) target = w->queue;
  }
  if (!target) {
    MRESULT r = nullptr;
    RemoteSend(hwnd, msg, mp1, mp2, &r);
    return r;
  }
  Trace("send", hwnd, msg, mp1, mp2);
  // Within one thread the procedure is called directly and overtakes whatever is queued; waiting
  // for a reply is needed only across threads.
  if (target->thread == std::this_thread::get_id())
    return CallWithDelivery(target, Delivery::kSent, hwnd, msg, mp1, mp2);
  auto me = CurrentQueue(true);
  auto s = std::make_shared<SentMsg>();
  s->hwnd = hwnd;
  s->msg = msg;
  s->mp1 = mp1;
  s->mp2 = mp2;
  s->sender = me;
  Deliver(target, s);
  WaitForReply(me, s);
  return s->result;
}

BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  std::shared_ptr<Queue> target = QueueOf(hwnd);
  if (!target) {
    return RemotePost(hwnd, msg, mp1, mp2);
  }
  Trace("post", hwnd, msg, mp1, mp2);
  return PostTo(*target, hwnd, msg, mp1, mp2, {});
}

BOOL WinGetMsg(HAB, PQMSG pqmsg, HWND hwndFilter, ULONG first, ULONG last) {
  // A copy of the program that waits for messages has done its start.
  tw::dos::EndStartTurn();
  auto q = CurrentQueue();
  if (!q || !q->hmq || !pqmsg) return FALSE;
  // A wake or a timer deadline may bring nothing that fits the filter, so the search is repeated
  // until it does.
  for (;;) {
    if (NextMessage(q, pqmsg, hwndFilter, first, last, true)) return pqmsg->msg != WM_QUIT;
    WaitForWork(*q);
  }
}

BOOL WinPeekMsg(HAB, PQMSG pqmsg, HWND hwndFilter, ULONG first, ULONG last, ULONG fl) {
  auto q = CurrentQueue();
  if (!q || !q->hmq || !pqmsg) return FALSE;
  return NextMessage(q, pqmsg, hwndFilter, first, last, (fl & PM_REMOVE) != 0);
}

MRESULT WinDispatchMsg(HAB, PQMSG pqmsg) {
  if (!pqmsg || !pqmsg->hwnd) return nullptr;
  auto q = CurrentQueue();
  RECTL before{};
  bool paint = pqmsg->msg == WM_PAINT;
  {
    std::lock_guard g(state().lock);
    Window* w = FindWindow(pqmsg->hwnd);
    if (!w || w->queue != q) {
      // The message is dropped, but its blocks still have to go. This takes the queue's lock while
      // state().lock is held, so the two must not be taken in the opposite order.
      if (q) ReleaseCarried(*q, *pqmsg);
      return nullptr;
    }
    // Kept to tell afterwards whether the procedure did anything about the update area.
    before = w->update;
  }
  Trace("disp", pqmsg->hwnd, pqmsg->msg, pqmsg->mp1, pqmsg->mp2);
  const QMSG m = *pqmsg;  // the procedure may reuse the caller's record
  MRESULT r = CallWithDelivery(q, Delivery::kPosted, m.hwnd, m.msg, m.mp1, m.mp2);
  ReleaseCarried(*q, m);
  if (paint) {
    // A procedure that ignored WM_PAINT would get it again at once, forever.
    std::lock_guard g(state().lock);
    Window* w = FindWindow(m.hwnd);
    // An unchanged rectangle is taken as not painted, and the update is dropped. If it changed,
    // the rest stays pending and brings another WM_PAINT.
    if (w && w->hasUpdate && w->update.xLeft == before.xLeft &&
        w->update.yBottom == before.yBottom && w->update.xRight == before.xRight &&
        w->update.yTop == before.yTop)
      SetHasUpdate(*w, false);
  }
  return r;
}

BOOL WinInSendMsg(HAB) {
  auto q = CurrentQueue();
  return q && q->sendDepth > 0;
}

ULONG WinStartTimer(HAB, HWND hwnd, ULONG idTimer, ULONG dtTimeout) {
  std::shared_ptr<Queue> q = QueueOf(hwnd);
  if (!q) return 0;
  // At least 1 ms: with an interval of 0 the timer would be due again the moment it was taken.
  auto interval = std::chrono::milliseconds(std::max<ULONG>(dtTimeout, 1));
  {
    std::lock_guard g(q->m);
    // Without a window and an id, a free id is searched from 0x7FFF downwards; if that is in use,
    // 0x7FFE is tried next.
    if (!hwnd && !idTimer) {
      idTimer = 0x7FFF;
      while (std::any_of(q->timers.begin(), q->timers.end(),
                         [&](const Timer& t) { return !t.hwnd && t.id == idTimer; }))
        --idTimer;
    }
    // Starting a timer with the same window and id resets its interval and due time instead of
    // adding a second one.
    auto it = std::find_if(q->timers.begin(), q->timers.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == idTimer; });
    if (it == q->timers.end()) {
      q->timers.push_back(Timer{hwnd, idTimer, interval, Clock::now() + interval});
    } else {
      it->interval = interval;
      it->due = Clock::now() + interval;
    }
  }
  // A wait already under way worked out its deadline without this timer and has to do so again.
  WakeQueue(*q);
  // Zero means failure, so a window timer with id 0 reports 1.
  return idTimer ? idTimer : 1;
}

BOOL WinStopTimer(HAB, HWND hwnd, ULONG idTimer) {
  std::shared_ptr<Queue> q = QueueOf(hwnd);
  if (!q) return FALSE;
  std::lock_guard g(q->m);
  auto it = std::find_if(q->timers.begin(), q->timers.end(),
                         [&](const Timer& t) { return t.hwnd == hwnd && t.id == idTimer; });
  if (it == q->timers.end()) return FALSE;
  // Ticks are not queued as messages, so none of this timer is left to be taken afterwards.
  q->timers.erase(it);
  return TRUE;
}

ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow,
                    ULONG flStyle) {
  tw::dos::EndStartTurn();  // copies started after this one need not wait for the user
  tw::MessageBoxRequest req{
      hwndParent, hwndOwner, pszText ? pszText : "", pszCaption ? pszCaption : "",
      idWindow,   flStyle};
  tw::MessageBoxAnswerer answer = tw::messageBoxAnswerer();
  if (answer) return answer(req);
  // This value is what the caller gets if the GUI queue ends before the request has been served.
  ULONG result = MBID_ERROR;
  RunOnGuiThread([&] { result = tw::windowBackend().messageBox(req); });
  return result;
}

BOOL WinAlarm(HWND, ULONG rgfType) {
  if (rgfType > WA_ERROR) return FALSE;
  RunOnGuiThread([&] { tw::windowBackend().alarm(rgfType); });
  return TRUE;
}

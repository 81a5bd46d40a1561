// Named queues: DosCreateQueue, DosReadQueue, DosCloseQueue.
#include "platform/dos/queues.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "platform/dos/mem.h"

namespace tw::dos {

// State shared by a queue's readers and writers; m guards the fields below it, except name, which
// is set before the queue is published. Readers block either on cv or, through the feeder wait, on
// wakefd, so every change that could release them has to signal both. The table and callers hold
// it by shared_ptr, so it can outlive its handle, and closed tells late users that it is gone.
struct Queue {
  struct Element {
    REQUESTDATA request;
    ULONG cb;
    void* data;
    BYTE priority;
    // When set, closing the queue frees data if the element is still unread; once it is read, the
    // block is the reader's.
    bool owned;
  };
  std::mutex m;
  std::condition_variable cv;
  std::deque<Element> items;
  ULONG order = QUE_FIFO;
  bool closed = false;
  std::string name;
  int wakefd = -1;  // eventfd for readers in the feeder wait, made with the first
  int pollers = 0;  // readers in the feeder wait
  ~Queue() {
    if (wakefd >= 0) close(wakefd);
  }
  // Tells the readers in the feeder wait that something happened (lock held).
  void WakePollers() {
    const uint64_t one = 1;
    if (pollers > 0 && write(wakefd, &one, sizeof one) < 0) { /* a wake-up is pending */
    }
  }
};

namespace {

std::atomic<FeederWait> g_feederWait{nullptr};

// Both maps hold the same queues and change together under m. No code here holds this lock and a
// queue's own lock at once, so the two have no order to respect.
struct Table {
  std::mutex m;
  std::unordered_map<std::string, std::shared_ptr<Queue>> byName;
  std::unordered_map<HQUEUE, std::shared_ptr<Queue>> byHandle;
  HQUEUE next = 0x51000001;
};

Table& Queues() {
  static Table t;
  return t;
}

// Folds ASCII letters only, whatever the locale, so "\queues\a" and "\QUEUES\A" give the same key.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::shared_ptr<Queue> ByHandle(HQUEUE hq) {
  Table& t = Queues();
  std::lock_guard lock(t.m);
  auto it = t.byHandle.find(hq);
  return it == t.byHandle.end() ? nullptr : it->second;
}

}  // namespace

void* AllocQueueElement(size_t cb) {
  // A size of 0 still allocates one byte, since calloc may return null for zero bytes and null
  // here has to mean out of memory.
  void* p = calloc(1, cb ? cb : 1);
  if (p)
    RegisterMemory(p, [](PVOID base) {
      free(base);
      return APIRET{NO_ERROR};
    });
  return p;
}

std::shared_ptr<Queue> FindQueue(const std::string& name) {
  Table& t = Queues();
  std::lock_guard lock(t.m);
  auto it = t.byName.find(Upper(name));
  return it == t.byName.end() ? nullptr : it->second;
}

bool WriteQueue(const std::shared_ptr<Queue>& q, REQUESTDATA request, ULONG cbData, void* data,
                BYTE priority, bool owned) {
  {
    std::lock_guard lock(q->m);
    if (!q->closed) {
      q->items.push_back({request, cbData, data, priority, owned});
      q->cv.notify_all();
      q->WakePollers();
      return true;
    }
  }
  // Freed after the queue's lock is released; the caller must not touch an owned block once this
  // returns false.
  if (owned) DosFreeMem(data);
  return false;
}

void SetFeederWait(FeederWait wait) {
  g_feederWait = wait;
}

}  // namespace tw::dos

using tw::dos::Queue;

APIRET DosCreateQueue(PHQUEUE phq, ULONG priority, PCSZ pszName) {
  if (!phq || !pszName || priority > QUE_PRIORITY) return ERROR_INVALID_PARAMETER;
  std::string name = tw::dos::Upper(pszName);
  // The prefix alone is 8 characters, so "\QUEUES\" with nothing after it is refused too.
  if (name.rfind("\\QUEUES\\", 0) != 0 || name.size() == 8) return ERROR_QUE_INVALID_NAME;
  auto q = std::make_shared<Queue>();
  q->order = priority;
  q->name = name;
  auto& t = tw::dos::Queues();
  std::lock_guard lock(t.m);
  if (t.byName.count(name)) return ERROR_QUE_DUPLICATE;
  HQUEUE hq = t.next++;
  t.byName[name] = q;
  t.byHandle[hq] = q;
  *phq = hq;
  return NO_ERROR;
}

APIRET DosReadQueue(HQUEUE hq, PREQUESTDATA pRequest, PULONG pcbData, PPVOID ppbuf, ULONG element,
                    BOOL wait, PBYTE ppriority, HEV hsem) {
  (void)hsem;
  if (!pRequest || !pcbData || !ppbuf) return ERROR_INVALID_PARAMETER;
  if (element != 0) return ERROR_QUE_ELEMENT_NOT_EXIST;
  auto q = tw::dos::ByHandle(hq);
  if (!q) return ERROR_QUE_INVALID_HANDLE;
  std::unique_lock lock(q->m);
  if (wait == DCWW_WAIT) {
    // The sessions that report here are waited on by this thread itself
    // where the session part can; otherwise, or once it cannot, the plain
    // wait for a writer.
    while (!q->closed && q->items.empty()) {
      tw::dos::FeederWait feederWait = tw::dos::g_feederWait;
      if (!feederWait) break;
      if (q->wakefd < 0) q->wakefd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
      if (q->wakefd < 0) break;
      // Counted before the lock is dropped: a writer that gets in before feederWait starts sees a
      // poller and signals wakefd, so its wake-up isn't lost.
      q->pollers++;
      lock.unlock();
      bool waited = feederWait(q, q->wakefd);
      lock.lock();
      q->pollers--;
      if (!waited) break;
    }
    // The predicate is tested before sleeping, so an element or a close that arrived during the
    // feeder wait returns at once.
    q->cv.wait(lock, [&] { return q->closed || !q->items.empty(); });
  }
  if (q->closed) return ERROR_QUE_INVALID_HANDLE;
  if (q->items.empty()) return ERROR_QUE_EMPTY;
  auto it = q->items.begin();
  if (q->order == QUE_LIFO) {
    // With priorities 3, 7, 7 queued in that order, QUE_LIFO takes the last 7, while QUE_PRIORITY
    // takes the first 7, as max_element returns the earliest maximum.
    it = std::prev(q->items.end());
  } else if (q->order == QUE_PRIORITY) {
    // Highest priority first; first in first out among equals.
    it = std::max_element(q->items.begin(), q->items.end(),
                          [](const auto& a, const auto& b) { return a.priority < b.priority; });
  }
  *pRequest = it->request;
  *pcbData = it->cb;
  *ppbuf = it->data;
  if (ppriority) *ppriority = it->priority;
  q->items.erase(it);
  return NO_ERROR;
}

APIRET DosCloseQueue(HQUEUE hq) {
  std::shared_ptr<Queue> q;
  {
    auto& t = tw::dos::Queues();
    std::lock_guard lock(t.m);
    auto it = t.byHandle.find(hq);
    if (it == t.byHandle.end()) return ERROR_QUE_INVALID_HANDLE;
    q = it->second;
    t.byHandle.erase(it);
    // The name is free for a new queue from here on; holders of the old object still reach only
    // that one, and their writes fail once closed is set.
    t.byName.erase(q->name);
  }
  std::deque<Queue::Element> dropped;
  {
    std::lock_guard lock(q->m);
    q->closed = true;
    // Elements are moved out under the lock and freed after it, so DosFreeMem never runs while
    // readers or writers are held up.
    dropped.swap(q->items);
    q->cv.notify_all();
    q->WakePollers();
  }
  for (auto& e : dropped)
    if (e.owned) DosFreeMem(e.data);
  return NO_ERROR;
}

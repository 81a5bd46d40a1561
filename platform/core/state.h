// Internal state of the window core: the handle table, window records and
// per-thread message queues. Shared by the core's own files only.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/wincore.h"

namespace tw::core {

using Clock = std::chrono::steady_clock;

struct Queue;

// A message sent from another thread, or a function to run on this thread.
struct SentMsg {
  HWND hwnd = 0;
  ULONG msg = 0;
  MPARAM mp1 = nullptr;
  MPARAM mp2 = nullptr;
  std::function<void()> call;  // set for RunOnGuiThread requests
  MRESULT result = nullptr;
  bool done = false;
  std::shared_ptr<Queue> sender;        // null when nobody waits (see SendAsync)
  std::function<void(MRESULT)> onDone;  // called once the procedure has returned
};

struct Timer {
  HWND hwnd;
  ULONG id;
  std::chrono::milliseconds interval;
  Clock::time_point due;
};

struct Queue {
  std::mutex m;
  std::condition_variable cv;
  std::deque<QMSG> posted;
  std::deque<std::shared_ptr<SentMsg>> sent;
  std::vector<Timer> timers;
  std::thread::id thread;
  HAB hab = 0;
  HMQ hmq = 0;  // 0 for an implicit queue (a thread that only sends)
  bool gui = false;
  bool alive = true;
  bool woken = false;
  Delivery delivery = Delivery::kNone;
  int sendDepth = 0;  // nesting of sent messages being handled from other threads
  // Blocks carried by posted messages, under the serial in their QMSG's
  // reserved field.
  std::map<ULONG, std::vector<PVOID>> carried;
};

struct ClassRec {
  std::string name;
  PFNWP proc = nullptr;
  ULONG style = 0;
  ULONG cbWords = 0;
};

struct Window {
  HWND hwnd = 0;
  std::string className;
  ULONG classStyle = 0;
  PFNWP proc = nullptr;
  ULONG style = 0;
  ULONG id = 0;
  HWND parent = 0;  // HWND_DESKTOP, HWND_OBJECT or a window
  HWND owner = 0;
  std::vector<HWND> children;  // top of the z-order first
  LONG x = 0, y = 0, cx = 0, cy = 0;
  bool minimized = false;
  bool maximized = false;
  std::string text;
  std::vector<uint8_t> words;
  bool hasUpdate = false;
  RECTL update{0, 0, 0, 0};
  std::shared_ptr<Queue> queue;
  bool taskList = false;  // a frame made with FCF_TASKLIST: it has a window-list entry
};

struct State {
  std::mutex lock;
  std::unordered_map<HWND, std::unique_ptr<Window>> windows;
  std::vector<HWND> desktopChildren;  // top-level windows, top first
  std::vector<HWND> objectChildren;
  std::map<std::string, ClassRec> classes;
  std::unordered_map<HMQ, std::shared_ptr<Queue>> queues;
  std::shared_ptr<Queue> guiQueue;
  ULONG nextHandle = 0x10;
  HWND focus = 0;
  HWND active = 0;
  // Windows with an update pending: while there are none, looking for a
  // WM_PAINT walks no window.
  size_t updating = 0;
};

State& state();

// Sets or clears a window's pending update, keeping the count in step
// (caller holds state().lock).
inline void SetHasUpdate(Window& w, bool on) {
  if (w.hasUpdate == on) return;
  w.hasUpdate = on;
  if (on)
    ++state().updating;
  else
    --state().updating;
}
ULONG NewHandle();  // caller holds state().lock

// The calling thread's queue, or null. Implicit: made for a thread without one
// (used while it waits in a cross-thread send).
std::shared_ptr<Queue> CurrentQueue(bool implicit = false);

Window* FindWindow(HWND hwnd);              // caller holds state().lock
std::vector<HWND>* ChildList(HWND parent);  // caller holds state().lock

// Queues work to another thread's queue and wakes it.
void Deliver(const std::shared_ptr<Queue>& q, const std::shared_ptr<SentMsg>& s);
void WakeQueue(Queue& q);  // q.m held or not; never blocks

// Serves the sent messages waiting in q (on q's own thread).
bool ServeSent(const std::shared_ptr<Queue>& q);

// The window channel to other processes of this user (channel.cpp). Started
// with the GUI thread's message queue; false for a handle no other process
// owns.
void StartWindowChannel();
// Stop signals of the host close the main windows (stop.cpp); started with
// the GUI thread's message queue.
void StartStopSignals();
bool RemoteSend(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT* result);
bool RemotePost(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
bool RemoteQueryProcess(HWND hwnd, PID* pid, TID* tid);

// For the channel's thread, which never waits for a procedure: queues msg
// to the window's thread as a sent message; done runs on that thread with
// the result once the procedure has returned, or with null when the window
// or its queue went first. False (done not called) for no window.
bool SendAsync(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, std::function<void(MRESULT)> done);
// Posts msg with blocks that came with it from another process: they are
// freed with DosFreeMem once the message has been dispatched, or with the
// queue when it never is.
bool PostCarrying(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, std::vector<PVOID> blocks);

// One message on the "msg" channel; how is "send", "post", "recv" or "disp".
void Trace(const char* how, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace tw::core

// What tests and the rest of the layer may ask of the control program's
// threads and clock beyond the public calls.
#pragma once

#include <cstddef>
#include <functional>

#include "platform/bsedos.h"

namespace tw::dos {

// Test seam: the wall clock DosGetDateTime reads. Reset with an empty function.
void SetClockForTests(std::function<void(DATETIME*)> clock);

// Runs fn on a thread of DosCreateThread each time its work is done, before
// the thread can take other work: the parts of the layer clear what they
// keep per thread. Call at start-up.
void AddThreadEndHook(void (*fn)());

// Threads of DosCreateThread waiting for work.
size_t IdleThreads();

}  // namespace tw::dos

// What tests may ask of the control program's threads and clock beyond the
// public calls.
#pragma once

#include <functional>

#include "platform/bsedos.h"

namespace tw::dos {

// Test seam: the wall clock DosGetDateTime reads. Reset with an empty function.
void SetClockForTests(std::function<void(DATETIME*)> clock);

}  // namespace tw::dos

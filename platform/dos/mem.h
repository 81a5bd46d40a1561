// Who frees what: every part of the layer that hands out memory the program
// releases with DosFreeMem (shared memory, queue elements) registers the
// block's base address here with its own release function.
#pragma once

#include "platform/bsedos.h"

namespace tw::dos {

using MemRelease = APIRET (*)(PVOID base);

// Registers a block; DosFreeMem(base) then calls release(base) once.
void RegisterMemory(PVOID base, MemRelease release);
// Forgets a block without releasing it. False when it was not registered.
bool UnregisterMemory(PVOID base);
// True while base is a registered block.
bool IsRegisteredMemory(PVOID base);

}  // namespace tw::dos

// Named queues. The session part writes termination elements through the
// queue object it looked up at the start, so a queue of the same name made
// later never receives them. Layer-internal.
#pragma once

#include <memory>
#include <string>

#include "platform/bsedos.h"

namespace tw::dos {

struct Queue;

// The open queue of that name (any case), or null.
std::shared_ptr<Queue> FindQueue(const std::string& name);
// Heap memory (zeroed) for an element, which the reader frees with
// DosFreeMem; null when out of memory.
void* AllocQueueElement(size_t cb);

// Adds an element. When owned, the data is a block from AllocQueueElement that
// the queue frees if it is closed before the element is read. False when the
// queue has been closed (an owned block is then freed).
bool WriteQueue(const std::shared_ptr<Queue>& q, REQUESTDATA request, ULONG cbData, void* data,
                BYTE priority, bool owned);

// A wait the session part offers to a thread that waits for an element of
// q: it returns once something may have come (an element it wrote itself,
// or wakeFd, an eventfd, became readable on another write or the closing
// of q). False when it cannot wait for q, which is then waited on as usual.
using FeederWait = bool (*)(const std::shared_ptr<Queue>& q, int wakeFd);
void SetFeederWait(FeederWait wait);

}  // namespace tw::dos

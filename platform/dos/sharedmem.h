// What the endpoints between processes need of shared memory: the
// descriptor of a block given to a process, and adopting a block that
// arrived from another process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/bsedos.h"

namespace tw::dos {

// When p lies in a giveable block that was given to pid: a new descriptor of
// the block (the caller closes it), p's offset in it and the access given
// (PAG_READ, PAG_WRITE). False otherwise.
bool FindGiftFor(const void* p, PID pid, int* fd, size_t* offset, ULONG* flag);

// Maps a block received from another process as this process's own memory,
// freed with DosFreeMem. Takes the descriptor (closed on failure too).
// Refuses a descriptor that is not a sealed, non-empty shared memory block,
// and an offset (the sender's pointer into it) that lies outside the block.
PVOID AdoptGivenMemory(int fd, ULONG flag, uint64_t offset);

}  // namespace tw::dos

namespace tw::dos {
// The host name of a named block ("\SHAREMEM\X" → "/tunewell-…-X"); false for
// a name the platform would refuse.
bool SharedMemHostName(PCSZ pszName, std::string* host);
}  // namespace tw::dos

// DosFreeMem: dispatches to the part of the layer that allocated the block.
#include "platform/dos/mem.h"

#include <map>
#include <mutex>

namespace {
struct Registry {
  std::mutex lock;
  std::map<PVOID, tw::dos::MemRelease> blocks;
};
Registry& registry() {
  static Registry* r = new Registry;  // never destroyed: other threads may free at exit
  return *r;
}
}  // namespace

namespace tw::dos {

void RegisterMemory(PVOID base, MemRelease release) {
  std::lock_guard g(registry().lock);
  registry().blocks[base] = release;
}

bool UnregisterMemory(PVOID base) {
  std::lock_guard g(registry().lock);
  return registry().blocks.erase(base) != 0;
}

bool IsRegisteredMemory(PVOID base) {
  std::lock_guard g(registry().lock);
  return registry().blocks.count(base) != 0;
}

}  // namespace tw::dos

APIRET DosFreeMem(PVOID pb) {
  tw::dos::MemRelease release = nullptr;
  {
    std::lock_guard g(registry().lock);
    auto it = registry().blocks.find(pb);
    if (it == registry().blocks.end()) return ERROR_INVALID_ADDRESS;
    release = it->second;
    registry().blocks.erase(it);
  }
  // Outside the lock: a release may take locks of its own part.
  return release(pb);
}

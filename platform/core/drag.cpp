// Drag information: a DRAGINFO with its DRAGITEMs and the string handles they
// name, kept in a table so that a freed or foreign block is an error return.
#include "platform/core/drag.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/dos/paths.h"

namespace tw::drag {
namespace {

// Keeps each drag block in a table keyed by the address of its DRAGINFO, with the strings it names
// in a second table keyed by handle. A drag message gets a block from Create, goes to the window
// synchronously, and the block is released when the window returns. In between, the window reads
// it through the Drg* calls, which look the pointer or handle up under g_lock, so an unknown one
// gives FALSE, 0 or null. Freeing a block also removes its strings.
struct Block {
  DRAGINFO info{};
  std::vector<DRAGITEM> items;
  std::vector<HSTR> strings;
};

std::mutex g_lock;
std::map<PDRAGINFO, std::unique_ptr<Block>> g_blocks;
std::map<HSTR, std::string> g_strings;
HSTR g_hstrNext = 1;

// Lock held.
HSTR AddString(const std::string& s, Block* b) {
  // The counter skips 0 when it wraps, so 0 is never handed out as a string handle.
  HSTR h = g_hstrNext++;
  if (g_hstrNext == 0) g_hstrNext = 1;
  g_strings[h] = s;
  b->strings.push_back(h);
  return h;
}

// Lock held.
Block* Find(PDRAGINFO p) {
  auto it = g_blocks.find(p);
  return it == g_blocks.end() ? nullptr : it->second.get();
}

bool Free(PDRAGINFO p) {
  // Declared before the guard, so the block is destroyed after the lock is released.
  std::unique_ptr<Block> b;
  std::lock_guard g(g_lock);
  auto it = g_blocks.find(p);
  if (it == g_blocks.end()) return false;
  b = std::move(it->second);
  g_blocks.erase(it);
  for (HSTR h : b->strings) g_strings.erase(h);
  return true;
}

// g_lock must not be held here: the window's Drg* calls take it while the message is handled, and
// the mutex is not recursive. Release does nothing when the window has already freed the block.
MRESULT SendWithInfo(HWND hwnd, ULONG msg, const std::vector<DragFile>& files, POINTL ptl) {
  PDRAGINFO p = Create(files, ptl.x, ptl.y);
  MRESULT mr = WinSendMsg(hwnd, msg, MPFROMP(p), MPVOID);
  Release(p);
  return mr;
}

}  // namespace

std::vector<DragFile> FilesFromHostPaths(const std::vector<std::string>& hostPaths) {
  std::vector<DragFile> v;
  for (const std::string& strHost : hostPaths) {
    if (!dos::HasDriveForm(strHost)) continue;  // would name another file
    std::string strDrive = dos::HostToDrive(strHost);
    // "C:\DIR\A.TXT" splits into "C:\DIR\" and "A.TXT"; "C:\" ends at its last backslash, has no
    // name part and is left out.
    size_t i = strDrive.rfind('\\');
    if (i == std::string::npos || i + 1 == strDrive.size()) continue;  // a root or nothing
    v.push_back({strDrive.substr(0, i + 1), strDrive.substr(i + 1)});
  }
  return v;
}

PDRAGINFO Create(const std::vector<DragFile>& files, LONG x, LONG y) {
  auto b = std::make_unique<Block>();
  // Stays valid as the key after the move below, since moving a unique_ptr does not move the
  // Block.
  PDRAGINFO p = &b->info;
  std::lock_guard g(g_lock);
  b->items.resize(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    DRAGITEM& it = b->items[i];
    it.ulItemID = static_cast<ULONG>(i);
    it.hstrType = AddString("UniformResourceLocator", b.get());
    it.hstrContainerName = AddString(files[i].container, b.get());
    it.hstrSourceName = AddString(files[i].source, b.get());
    it.fsSupportedOps = DO_COPY | DO_MOVE;
  }
  // Counts the items as if they followed the header, but they live in their own vector: reach them
  // through DrgQueryDragitemPtr.
  b->info.cbDraginfo = static_cast<ULONG>(sizeof(DRAGINFO) + files.size() * sizeof(DRAGITEM));
  b->info.cbDragitem = sizeof(DRAGITEM);
  b->info.usOperation = DO_DEFAULT;
  b->info.hwndSource = 0;  // another program
  b->info.xDrop = static_cast<SHORT>(x);
  b->info.yDrop = static_cast<SHORT>(y);
  b->info.cditem = static_cast<USHORT>(files.size());
  g_blocks[p] = std::move(b);
  return p;
}

void Release(PDRAGINFO pdinfo) {
  Free(pdinfo);
}

size_t LiveCount() {
  std::lock_guard g(g_lock);
  return g_blocks.size();
}

bool DragOver(HWND hwnd, const std::vector<DragFile>& files, POINTL ptlDesktop) {
  MRESULT mr = SendWithInfo(hwnd, DM_DRAGOVER, files, ptlDesktop);
  return SHORT1FROMMR(mr) == DOR_DROP;
}

void DragLeave(HWND hwnd, const std::vector<DragFile>& files, POINTL ptlDesktop) {
  SendWithInfo(hwnd, DM_DRAGLEAVE, files, ptlDesktop);
}

void Drop(HWND hwnd, const std::vector<DragFile>& files, POINTL ptlDesktop) {
  SendWithInfo(hwnd, DM_DROP, files, ptlDesktop);
}

}  // namespace tw::drag

using tw::drag::g_lock;

BOOL DrgAccessDraginfo(PDRAGINFO pdinfo) {
  std::lock_guard g(g_lock);
  return tw::drag::Find(pdinfo) ? TRUE : FALSE;
}

ULONG DrgQueryDragitemCount(PDRAGINFO pdinfo) {
  std::lock_guard g(g_lock);
  tw::drag::Block* b = tw::drag::Find(pdinfo);
  return b ? static_cast<ULONG>(b->items.size()) : 0;
}

// The result points into the block, so it is good only until that block is freed.
PDRAGITEM DrgQueryDragitemPtr(PDRAGINFO pdinfo, ULONG i) {
  std::lock_guard g(g_lock);
  tw::drag::Block* b = tw::drag::Find(pdinfo);
  return b && i < b->items.size() ? &b->items[i] : nullptr;
}

// Length in bytes without the terminator; a buffer for the whole name needs one more.
ULONG DrgQueryStrNameLen(HSTR hstr) {
  std::lock_guard g(g_lock);
  auto it = tw::drag::g_strings.find(hstr);
  return it == tw::drag::g_strings.end() ? 0 : static_cast<ULONG>(it->second.size());
}

ULONG DrgQueryStrName(HSTR hstr, ULONG cbBuffer, PSZ pBuffer) {
  if (!pBuffer || cbBuffer == 0) return 0;
  std::lock_guard g(g_lock);
  auto it = tw::drag::g_strings.find(hstr);
  if (it == tw::drag::g_strings.end()) {
    pBuffer[0] = 0;
    return 0;
  }
  const std::string& s = it->second;
  // One byte is kept for the terminator. With "aé" (61 C3 A9) and a buffer of 3, cb starts at 2,
  // s[2] is a continuation byte, so cb drops to 1 and only "a" is copied.
  size_t cb = std::min<size_t>(s.size(), cbBuffer - 1);
  // Back to the start of a UTF-8 character when the buffer cuts one.
  if (cb < s.size())
    while (cb > 0 && (static_cast<unsigned char>(s[cb]) & 0xC0) == 0x80) --cb;
  memcpy(pBuffer, s.data(), cb);
  pBuffer[cb] = 0;
  return static_cast<ULONG>(cb);
}

BOOL DrgFreeDraginfo(PDRAGINFO pdinfo) {
  return tw::drag::Free(pdinfo) ? TRUE : FALSE;
}

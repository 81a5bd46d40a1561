// Registry of the program's resources by id.
#include <map>
#include <mutex>

#include "platform/pmres.h"

namespace {
// One lock guards all four maps. They hold pointers into data the registering code owns, so that
// data must outlive every lookup.
struct Registry {
  std::mutex lock;
  std::map<ULONG, const char* const*> bitmaps;
  std::map<ULONG, const char* const*> pointers;
  std::map<ULONG, const TWDLGTEMPLATE*> dialogs;
  std::map<ULONG, const TWMENUTEMPLATE*> menus;
};
Registry& registry() {
  static Registry r;  // constructed on first use: registration runs at static init
  return r;
}
// The caller holds the lock. A later entry with the same id replaces the earlier one.
void add(std::map<ULONG, const char* const*>& map, const TWBITMAPRES* table, size_t count) {
  for (size_t i = 0; i < count; ++i) map[table[i].id] = table[i].xpm;
}
// Uses find rather than [], which would insert a null entry for an unknown id.
const char* const* find(std::map<ULONG, const char* const*>& map, ULONG id) {
  auto it = map.find(id);
  return it == map.end() ? nullptr : it->second;
}
}  // namespace

void TwRegisterBitmaps(const TWBITMAPRES* table, size_t count) {
  std::lock_guard g(registry().lock);
  add(registry().bitmaps, table, count);
}
// Pointers have a map of their own, so id 5 can name both a bitmap and a pointer.
void TwRegisterPointers(const TWBITMAPRES* table, size_t count) {
  std::lock_guard g(registry().lock);
  add(registry().pointers, table, count);
}
const char* const* TwFindBitmap(ULONG id) {
  std::lock_guard g(registry().lock);
  return find(registry().bitmaps, id);
}
const char* const* TwFindPointer(ULONG id) {
  std::lock_guard g(registry().lock);
  return find(registry().pointers, id);
}

void TwRegisterDialogs(const TWDLGTEMPLATE* table, size_t count) {
  std::lock_guard g(registry().lock);
  // Keeps the address of the table's element, so the table itself must stay in place; for bitmaps
  // only the xpm pointer is kept.
  for (size_t i = 0; i < count; ++i) registry().dialogs[table[i].id] = &table[i];
}
void TwRegisterMenus(const TWMENUTEMPLATE* table, size_t count) {
  std::lock_guard g(registry().lock);
  for (size_t i = 0; i < count; ++i) registry().menus[table[i].id] = &table[i];
}
const TWDLGTEMPLATE* TwFindDialog(ULONG id) {
  std::lock_guard g(registry().lock);
  auto it = registry().dialogs.find(id);
  return it == registry().dialogs.end() ? nullptr : it->second;
}
// The result points into the registered table, not the map, so it stays usable after the lock is
// released.
const TWMENUTEMPLATE* TwFindMenu(ULONG id) {
  std::lock_guard g(registry().lock);
  auto it = registry().menus.find(id);
  return it == registry().menus.end() ? nullptr : it->second;
}

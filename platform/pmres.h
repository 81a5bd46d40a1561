// The program's resources, registered with the layer by id: bitmaps, pointers
// and icons as XPM text (embedded at build time), dialog and menu templates
// as tables. The program's resources/ library registers them at start-up.
#pragma once

#include <cstddef>

#include "pmdef.h"

typedef struct _TWBITMAPRES {
  ULONG id;
  const char* const* xpm;  // XPM image, one string per line
} TWBITMAPRES;

// Registers a table of bitmaps (also used for pointers and icons: an id
// found in the pointer table is a pointer). Tables live for the process.
void TwRegisterBitmaps(const TWBITMAPRES* table, size_t count);
void TwRegisterPointers(const TWBITMAPRES* table, size_t count);
// The XPM of a registered bitmap or pointer, or null.
const char* const* TwFindBitmap(ULONG id);
const char* const* TwFindPointer(ULONG id);

// Runs a registration at start-up, from a file of the resources library:
//   TW_RESOURCES(RegisterMine) { TwRegisterBitmaps(...); }
#define TW_RESOURCES(name)                                   \
  static void name();                                        \
  namespace {                                                \
  struct name##_runner {                                     \
    name##_runner() { name(); }                              \
  } name##_instance;                                         \
  }                                                          \
  static void name()

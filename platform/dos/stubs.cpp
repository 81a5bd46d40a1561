// Stand-ins for control-program calls whose real versions land separately.
// Whoever lands the real one deletes its stand-in here (a duplicate
// definition fails the link on purpose).
#include "platform/bsedos.h"


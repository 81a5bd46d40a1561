// Stand-ins for control-program calls whose real versions land separately.
// Whoever lands the real one deletes its stand-in here (a duplicate
// definition fails the link on purpose).
#include "platform/bsedos.h"

APIRET DosDelete(PCSZ) { return ERROR_INVALID_FUNCTION; }
APIRET DosStopSession(ULONG, ULONG) { return ERROR_INVALID_FUNCTION; }

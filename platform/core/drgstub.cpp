// Drag information until drops from other programs arrive: no drag carries
// any item, and every name is empty.
#include "platform/pmdrg.h"

BOOL DrgAccessDraginfo(PDRAGINFO pdinfo) { return pdinfo != nullptr; }
ULONG DrgQueryDragitemCount(PDRAGINFO) { return 0; }
PDRAGITEM DrgQueryDragitemPtr(PDRAGINFO, ULONG) { return nullptr; }
ULONG DrgQueryStrNameLen(HSTR) { return 0; }
ULONG DrgQueryStrName(HSTR, ULONG cbBuffer, PSZ pBuffer) {
  if (pBuffer && cbBuffer) pBuffer[0] = 0;
  return 0;
}
BOOL DrgFreeDraginfo(PDRAGINFO pdinfo) { return pdinfo != nullptr; }

// Direct manipulation: the drag information that DM_DRAGOVER and DM_DROP
// carry in mp1, read by the receiving window. Files dragged from another
// program arrive one item each: the container name is the directory in drive
// form with its trailing backslash, the source name the file name. The layer
// frees the information after the message if the window did not.
#pragma once

#include "platform/pmdef.h"

typedef struct _DRAGITEM {
  HWND hwndItem;
  ULONG ulItemID;
  HSTR hstrType;
  HSTR hstrRMF;
  HSTR hstrContainerName;  // directory in drive form, with its trailing backslash
  HSTR hstrSourceName;     // file name
  HSTR hstrTargetName;
  SHORT cxOffset;
  SHORT cyOffset;
  USHORT fsControl;
  USHORT fsSupportedOps;
} DRAGITEM, *PDRAGITEM;

typedef struct _DRAGINFO {
  ULONG cbDraginfo;
  USHORT cbDragitem;
  USHORT usOperation;
  HWND hwndSource;
  SHORT xDrop;
  SHORT yDrop;
  USHORT cditem;
  USHORT usReserved;
} DRAGINFO, *PDRAGINFO;

// DM_DRAGOVER's answer, MRFROM2SHORT(DOR_*, DO_*): the values are in pmdef.h.

// Every call checks pdinfo: one that is not (or no longer) a drag
// information of this process gives FALSE, 0 or null.
BOOL DrgAccessDraginfo(PDRAGINFO pdinfo);
ULONG DrgQueryDragitemCount(PDRAGINFO pdinfo);
PDRAGITEM DrgQueryDragitemPtr(PDRAGINFO pdinfo, ULONG i);
// Length of the string, without its zero byte.
ULONG DrgQueryStrNameLen(HSTR hstr);
// Copies at most cbBuffer - 1 bytes of the string and a zero (never cutting a
// UTF-8 character); returns the bytes copied. An unknown handle gives "".
ULONG DrgQueryStrName(HSTR hstr, ULONG cbBuffer, PSZ pBuffer);
BOOL DrgFreeDraginfo(PDRAGINFO pdinfo);

// The control program: threads, date and time, sleeping. Files, paths,
// sessions, queues and shared memory are declared here too.
#pragma once

#include "pmdef.h"

typedef uintptr_t ULONG_PTR;
typedef void (*PFNTHREAD)(ULONG_PTR);

#define NO_ERROR 0
#define ERROR_INVALID_FUNCTION 1
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_TOO_MANY_OPEN_FILES 4
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_INVALID_DRIVE 15
#define ERROR_NOT_READY 21
#define ERROR_SHARING_VIOLATION 32
#define ERROR_INVALID_PARAMETER 87
#define ERROR_INVALID_NAME 123
#define ERROR_ALREADY_EXISTS 183
#define ERROR_INVALID_ADDRESS 487
#define ERROR_INVALID_THREADID 309

// ---- Threads ------------------------------------------------------------------------
#define CREATE_READY 0
#define CREATE_SUSPENDED 1
#define STACK_SPARSE 2
#define STACK_COMMITTED 4

APIRET DosCreateThread(PTID ptid, PFNTHREAD pfn, ULONG_PTR param, ULONG flag, ULONG cbStack);
APIRET DosSleep(ULONG msec);

// ---- Date and time ----------------------------------------------------------------
typedef struct _DATETIME {
  UCHAR hours;
  UCHAR minutes;
  UCHAR seconds;
  UCHAR hundredths;
  UCHAR day;
  UCHAR month;
  USHORT year;
  SHORT timezone;
  UCHAR weekday;
} DATETIME, *PDATETIME;

APIRET DosGetDateTime(PDATETIME pdt);

// ---- Memory ----------------------------------------------------------------------------
#define PAG_READ 0x0001
#define PAG_WRITE 0x0002
#define PAG_EXECUTE 0x0004
#define PAG_COMMIT 0x0010
#define OBJ_GIVEABLE 0x0200
#define OBJ_GETTABLE 0x0100

// Frees memory from DosAllocSharedMem or an element read from a queue.
APIRET DosFreeMem(PVOID pb);

// Shared memory of this user. Named blocks are \SHAREMEM\name (in any
// case); a block whose last holder ended counts as absent. Unnamed blocks
// with OBJ_GIVEABLE travel with a message to the process they were given to.
APIRET DosAllocSharedMem(PPVOID ppb, PCSZ pszName, ULONG cb, ULONG flag);
APIRET DosGetNamedSharedMem(PPVOID ppb, PCSZ pszName, ULONG flag);
APIRET DosGiveSharedMem(PVOID pb, PID pid, ULONG flag);

// ---- Files and paths ----------------------------------------------------------------------
#define SEARCH_PATH 0x0000
#define SEARCH_CUR_DIRECTORY 0x0001
#define SEARCH_ENVIRONMENT 0x0002

APIRET DosDelete(PCSZ pszFile);

// ---- Sessions ---------------------------------------------------------------------------------
#define STOP_SESSION_SPECIFIED 0
#define STOP_SESSION_ALL 1

APIRET DosStopSession(ULONG scope, ULONG idSession);

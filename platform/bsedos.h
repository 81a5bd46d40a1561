// The control program: threads, date and time, sleeping. Files, paths,
// sessions, queues and shared memory are declared here too.
#pragma once

#include "platform/pmdef.h"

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

// ---- More error codes -------------------------------------------------------------------------
#define ERROR_CURRENT_DIRECTORY 16
#define ERROR_GEN_FAILURE 31
#define ERROR_BUFFER_OVERFLOW 111
#define ERROR_BAD_EXE_FORMAT 193
#define ERROR_ENVVAR_NOT_FOUND 203
#define ERROR_FILENAME_EXCED_RANGE 206
#define ERROR_QUE_DUPLICATE 332
#define ERROR_QUE_NO_MEMORY 333
#define ERROR_QUE_INVALID_NAME 335
#define ERROR_QUE_ELEMENT_NOT_EXIST 338
#define ERROR_QUE_EMPTY 342
#define ERROR_QUE_INVALID_HANDLE 343
#define ERROR_QUE_NAME_NOT_EXIST 345
#define ERROR_SMG_SESSION_NOT_FOUND 369
#define ERROR_SMG_SESSION_NOT_PARENT 465

// ---- Current drive and directory (process-wide) ------------------------------------------------
// Drives are numbered from 1 (A:); C: (3) is the host's root directory. Other
// letters hold no files unless the layer maps them; a path on such a drive
// fails with ERROR_NOT_READY.
APIRET DosSetDefaultDisk(ULONG disknum);
APIRET DosQueryCurrentDisk(PULONG pdisknum, PULONG plogical);
// pszDir: "\abs\dir", "rel\dir" or "X:\dir". The directory of another drive is
// remembered for that drive; the current drive's is the host's working one.
APIRET DosSetCurrentDir(PCSZ pszDir);
// The directory without drive and leading backslash ("" for the root).
// disknum 0 is the current drive. *pcbBuf is set to the size needed when the
// buffer is too small (ERROR_BUFFER_OVERFLOW).
APIRET DosQueryCurrentDir(ULONG disknum, PBYTE pBuf, PULONG pcbBuf);

// Looks for pszFilename in the ';'-separated directories of pszPathOrName
// (with SEARCH_ENVIRONMENT: of the environment variable of that name), after
// the current directory with SEARCH_CUR_DIRECTORY. The full path found is
// written to pBuf in drive form.
APIRET DosSearchPath(ULONG flag, PCSZ pszPathOrName, PCSZ pszFilename, PBYTE pBuf, ULONG cbBuf);

// ---- Queues
// ----------------------------------------------------------------------------------------
typedef LHANDLE HEV;
typedef HQUEUE* PHQUEUE;

#define QUE_FIFO 0
#define QUE_LIFO 1
#define QUE_PRIORITY 2
#define DCWW_WAIT 0
#define DCWW_NOWAIT 1

typedef struct _REQUESTDATA {
  PID pid;       // the writer's process
  ULONG ulData;  // the writer's request code
} REQUESTDATA, *PREQUESTDATA;

// pszName must start with "\QUEUES\" (any case); fails with
// ERROR_QUE_DUPLICATE while a queue of that name exists.
APIRET DosCreateQueue(PHQUEUE phq, ULONG priority, PCSZ pszName);
// element 0 reads the first element. With DCWW_WAIT the call blocks until an
// element is there (or the queue is closed: ERROR_QUE_INVALID_HANDLE). The
// element's memory is the reader's: free it with DosFreeMem. hsem is unused.
APIRET DosReadQueue(HQUEUE hq, PREQUESTDATA pRequest, PULONG pcbData, PPVOID ppbuf, ULONG element,
                    BOOL wait, PBYTE ppriority, HEV hsem);
// Closes the queue and frees the name; unread elements are dropped.
APIRET DosCloseQueue(HQUEUE hq);

// ---- Sessions (child processes)
// ------------------------------------------------------------------
#define SSF_RELATED_INDEPENDENT 0
#define SSF_RELATED_CHILD 1
#define SSF_FGBG_FORE 0
#define SSF_FGBG_BACK 1
#define SSF_TRACEOPT_NONE 0
#define SSF_INHERTOPT_SHELL 0
#define SSF_INHERTOPT_PARENT 1
#define SSF_TYPE_DEFAULT 0
#define SSF_CONTROL_VISIBLE 0x0000
#define SSF_CONTROL_INVISIBLE 0x0001
#define SSF_CONTROL_MAXIMIZE 0x0002
#define SSF_CONTROL_MINIMIZE 0x0004
#define SSF_CONTROL_NOAUTOCLOSE 0x0008
#define SSF_CONTROL_SETPOS 0x8000

typedef struct _STARTDATA {
  USHORT Length;   // informational; every field below is read
  USHORT Related;  // SSF_RELATED_*
  USHORT FgBg;     // SSF_FGBG_* (no meaning on this host)
  USHORT TraceOpt;
  PSZ PgmTitle;       // no meaning for programs without windows
  PSZ PgmName;        // drive form; a bare name is looked up in PATH
  PBYTE PgmInputs;    // the parameter string, split as described below
  PBYTE TermQ;        // name of the termination queue of a related session
  PBYTE Environment;  // 0: this program's; else "N=V\0N=V\0\0"
  USHORT InheritOpt;
  USHORT SessionType;
  PSZ IconFile;
  ULONG PgmHandle;
  USHORT PgmControl;  // SSF_CONTROL_* (no meaning for programs without windows)
  USHORT InitXPos;
  USHORT InitYPos;
  USHORT InitXSize;
  USHORT InitYSize;
  USHORT Reserved;
  PSZ ObjectBuffer;  // receives the name of a module that failed to load
  ULONG ObjectBuffLen;
} STARTDATA, *PSTARTDATA;

// Starts PgmName as a host process: never through a shell, in a process group
// of its own, in the current directory, stdin/stdout/stderr on /dev/null, with
// no other descriptor of this program. PgmInputs is split into arguments:
// blanks (space, tab) separate, a double quote starts or ends a quoted stretch
// and is removed, a quote never closed runs to the end; a backslash directly
// before a double quote makes that quote a plain character. An argument in
// drive form ("X:\...") reaches the process in host form.
// A related session with TermQ writes one element (USHORT session id, USHORT
// exit code) to that queue when the process ends. When a script names a
// missing interpreter, the call returns 0 with no session (*pidSession 0) and
// the interpreter's name in ObjectBuffer.
// An independent session (SSF_RELATED_INDEPENDENT) is not this program's
// child: it is never watched, DosStopSession does not reach it, and it
// outlives the program. A bare program name is looked up in PATH.
APIRET DosStartSession(PSTARTDATA psd, PULONG pidSession, PPID ppid);

// C streams with the platform's meaning. twfopen opens a file named in drive
// form ("C:\music\rock.twl", or relative to the current drive and directory)
// and returns an ordinary FILE*: the program reads and writes it with fgets,
// fprintf, fputs, feof and fclose of the C library.
//
// Text mode (the default, or "t" in the mode): "\n" is written as CR LF, CR LF
// is read as one "\n" (a CR not followed by LF stays), and a Ctrl-Z byte
// (0x1A) ends the data: nothing after it is read. "b" gives binary mode,
// bytes as they are. Modes "r", "w", "a", each with an optional "+".
// Text-mode streams and "w" streams cannot seek (fseek and ftell fail).
//
// Only regular files open, and opening never blocks: a FIFO, a device or a
// directory is refused (EISDIR for a directory, EINVAL for the others).
//
// "w" never cuts the old file: what is written goes to a new file beside it,
// which fclose syncs and renames over the old one. fclose gives EOF with
// errno set, and leaves the old file as it was, when any write, the sync or
// the rename failed (a full disk). A symbolic link is written through, a
// dangling one creates its target; the old file's permissions are kept.
#pragma once

#include <cstdio>

#include "platform/pmdef.h"

// The longest path in drive form that can name a host file: the host's path
// limit (4095 bytes without the terminator) and the two bytes by which
// "C:\" is longer than the root's "/". Without the terminator.
#define CCHMAXDRIVEPATH 4097

// Null with errno set when the file cannot be opened (ENOENT for a drive
// without mapping, EINVAL for a bad mode).
FILE* twfopen(PCSZ pszFile, PCSZ pszMode);

// C streams with the platform's meaning. twfopen opens a file named in drive
// form ("C:\music\rock.twl", or relative to the current drive and directory)
// and returns an ordinary FILE*: the program reads and writes it with fgets,
// fprintf, fputs, feof and fclose of the C library.
//
// Text mode (the default, or "t" in the mode): "\n" is written as CR LF, CR LF
// is read as one "\n" (a CR not followed by LF stays), and a Ctrl-Z byte
// (0x1A) ends the data: nothing after it is read. "b" gives binary mode,
// bytes as they are. Modes "r", "w", "a", each with an optional "+".
// Text-mode streams cannot seek (fseek and ftell fail).
#pragma once

#include <cstdio>

#include "platform/pmdef.h"

// Null with errno set when the file cannot be opened (ENOENT for a drive
// without mapping, EINVAL for a bad mode).
FILE* twfopen(PCSZ pszFile, PCSZ pszMode);

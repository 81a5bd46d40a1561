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

// Files as other programs name them. The program works in drive form; a
// playlist made by another player holds host names ("/home/ann/a.mp3"),
// which these calls translate.

// TRUE when the path in drive form names a directory (or a link to one).
BOOL twisdir(PCSZ pszPath);
// The host name of a path in drive form ("C:\home\a.mp3" gives
// "/home/a.mp3"). ERROR_BUFFER_OVERFLOW when it does not fit in cbHost
// bytes with its zero; the errors of a drive without mapping otherwise.
APIRET twhostname(PCSZ pszPath, PSZ pszHost, ULONG cbHost);
// The drive form of a host name, absolute or relative to the directory
// pszBaseDir (drive form; null: the working directory). ERROR_INVALID_NAME
// for a host name with a backslash, which drive form cannot hold;
// ERROR_BUFFER_OVERFLOW when it does not fit.
APIRET twdrivename(PCSZ pszHost, PCSZ pszBaseDir, PSZ pszPath, ULONG cbPath);

// The walk through a directory tree. pfnOrder compares two names of one
// directory (less than zero: the first comes first); pfnFile gets each file
// in drive form and gives FALSE to end the walk.
typedef LONG (*PFNTWORDER)(PCSZ pszName1, PCSZ pszName2);
typedef BOOL (*PFNTWFILE)(PCSZ pszFile, PVOID pv);
// Gives every regular file under pszDir, depth first: the entries of each
// directory in pfnOrder's order, a subdirectory's files where its name
// falls. Hidden entries (names starting with a dot) and anything but files
// and directories are left out; a symbolic link is followed only to a file
// or directory inside the tree, and no directory is visited twice (a link
// loop ends). ERROR_PATH_NOT_FOUND when pszDir names no directory.
APIRET twwalktree(PCSZ pszDir, PFNTWORDER pfnOrder, PFNTWFILE pfnFile, PVOID pv);

// Profile calls: applications, keys and their values in a text file of the
// layer's own format (documented in README.md, "The profile file").
//
// Names are kept as given and compared exactly, byte for byte: "Prog1" and
// "prog1" are two applications. Empty names are refused. A value is either a
// text (written by PrfWriteProfileString; its size counts the zero byte) or
// binary data (PrfWriteProfileData). Every successful write replaces the file
// on disk atomically before the call returns; a failed write changes nothing.
#pragma once

#include "platform/pmdef.h"

// Opens the profile pszFileName, a drive path ("C:\home\ann\Tunewell.INI"),
// a path relative to the current directory ("sub\x.INI"), or a bare file
// name ("Tunewell.INI"): the user's profile, used from the current directory
// when a file of that name is there (portable use) and otherwise kept in
// $XDG_CONFIG_HOME/tunewell/ (~/.config/tunewell/), whose directory is made
// with mode 0700 when missing. A file that does not exist yet is created by
// the first write. NULLHANDLE when the file
// exists but cannot be read, or the path has no host mapping. Opening a file
// that is already open gives a second handle onto the same profile.
HINI PrfOpenProfile(HAB hab, PCSZ pszFileName);
BOOL PrfCloseProfile(HINI hini);

// Copies the value (or, with no key, the list of the application's key names;
// with no application, the list of application names, each with its zero
// byte and one final zero byte) into pBuffer, at most *pulBufferLength bytes,
// and sets *pulBufferLength to the bytes copied. FALSE when it is absent
// (buffer and size untouched) or did not fit whole (the first bytes copied).
BOOL PrfQueryProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, PVOID pBuffer,
                         PULONG pulBufferLength);

// Copies the text of the value, or pszDefault (null: "") when it is absent,
// into pBuffer, cut to cchBufferMax - 1 bytes and zero-terminated. Returns the
// bytes placed in the buffer including the zero byte, 0 when nothing was.
ULONG PrfQueryProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszDefault, PVOID pBuffer,
                            ULONG cchBufferMax);

// Size in bytes of what PrfQueryProfileData would give whole. FALSE (and
// *pulReqLen untouched) when the application or key is absent.
BOOL PrfQueryProfileSize(HINI hini, PCSZ pszApp, PCSZ pszKey, PULONG pulReqLen);

// Writes a text value. A null text removes the key; a null key removes the
// whole application. An application left without keys no longer exists.
BOOL PrfWriteProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszData);

// Writes cchDataLength bytes as a binary value. Null data removes the key;
// no key and no data removes the whole application.
BOOL PrfWriteProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, PVOID pData, ULONG cchDataLength);

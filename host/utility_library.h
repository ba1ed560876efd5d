// The host's utility library: string resources, the trace function and two
// file helpers used by the settings reader.
#pragma once

#include "host/host_api.h"
#include "platform/win32.h"

// Capacity of every path buffer that ExtendPath fills, terminator included.
constexpr UINT XPATH_CAPACITY = 260;

extern "C" {

// The terminated text of string resource nID of the module hResource, or null.
// The text stays valid until the caller has copied it.
KMHOST_API const WCHAR* XGetString(HINSTANCE hResource, DWORD nID);

// Writes one diagnostic line to the host's trace sink. nChannel and nLevel let
// the sink filter. The format knows %s (a WCHAR text), %d %u %x %X with optional
// zero fill and width, and %%.
KMHOST_API void wPrintf(UINT nChannel, UINT nLevel, const WCHAR* pszFormat, ...);

// Joins folder, sub-folder and file name into pszOut (XPATH_CAPACITY characters)
// with the platform's separator; '\\' and '/' in the parts count as separators.
// A null or empty part is left out. A result that does not fit leaves pszOut empty.
KMHOST_API void ExtendPath(WCHAR* pszOut, const WCHAR* pszFolder, const WCHAR* pszSubFolder,
                           const WCHAR* pszFileName);

// The whole file as one NUL-terminated single-byte text in the given code page,
// allocated from the process heap (release it with HeapFree on GetProcessHeap()),
// or null when the file cannot be read.
KMHOST_API char* ReadStringFromFileA(const WCHAR* pszPath, UINT nCodePage);

}  // extern "C"

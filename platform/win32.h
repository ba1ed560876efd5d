// The one header through which all code reaches Windows types and functions.
//
// On Windows it is the system's own API. Elsewhere it declares the small subset
// that the key mapper and the reference host call, implemented over POSIX by
// kmplatform with the same names, types, widths and results, so that the core
// code never needs to know which system it runs on.
#pragma once

#if defined(_WIN32)
#  ifndef WIN32_LEAN_AND_MEAN
#    define WIN32_LEAN_AND_MEAN
#  endif
#  ifndef NOMINMAX
#    define NOMINMAX
#  endif
#  ifndef UNICODE
#    define UNICODE
#  endif
#  ifndef _UNICODE
#    define _UNICODE
#  endif
#  include <windows.h>
#else
#  include "platform/posix/win32_api.h"
#endif

static_assert(sizeof(WCHAR) == 2, "WCHAR is a 16-bit character on every platform");
static_assert(sizeof(LONG) == 4 && sizeof(DWORD) == 4, "LONG and DWORD are 32 bits wide");

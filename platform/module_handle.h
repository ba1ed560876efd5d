// The handle of the module (DLL, shared library or program) that the calling
// code is linked into, as the class library and XGetString know modules.
#pragma once

#include "platform/win32.h"

#if defined(_WIN32)

// The linker places __ImageBase at the start of every module image.
extern "C" IMAGE_DOS_HEADER __ImageBase;

inline HINSTANCE CurrentModuleHandle() noexcept
{
    return reinterpret_cast<HINSTANCE>(&__ImageBase);
}

#else

// Each shared object keeps its own copy of a hidden inline function's static,
// so its address names the module it lies in.
inline HINSTANCE CurrentModuleHandle() noexcept
{
    static const char anchor = 0;
    return reinterpret_cast<HINSTANCE>(const_cast<char*>(&anchor));
}

#endif

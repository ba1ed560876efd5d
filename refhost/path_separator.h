// The separator between the parts of a path on the system the host runs on.
#pragma once

#include "platform/win32.h"

namespace refhost {

// '\\' on Windows, '/' elsewhere.
WCHAR PathSeparator();

// Both '\\' and '/' separate path parts on every system.
constexpr bool IsPathSeparator(WCHAR c)
{
    return c == '\\' || c == '/';
}

}  // namespace refhost

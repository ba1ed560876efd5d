// How the stand-in's calls fail, as Windows' do: the reason goes to the
// thread's last error and the call answers 0.
#pragma once

#include "platform/win32.h"

namespace kmplatform {

inline int FailWith(DWORD error) noexcept
{
    SetLastError(error);
    return 0;
}

}  // namespace kmplatform

// The library's own module handle, made the class library's current module
// while key maps read or write their settings.
#pragma once

#include "platform/win32.h"

namespace keymap {

// The module the library itself is linked into; defined with the library's start-up.
HINSTANCE LibraryModuleHandle() noexcept;

}  // namespace keymap

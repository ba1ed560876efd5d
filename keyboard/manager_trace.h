// The managers' trace lines, written through the host's wPrintf on channel 10, level 2.
#pragma once

#include "platform/win32.h"

namespace keyboard {

// "Register Module <name>"
void TraceRegisterModule(const WCHAR* pszName) noexcept;

// "Unregister Module <name>"
void TraceUnregisterModule(const WCHAR* pszName) noexcept;

// "Unregister All Modules!!"
void TraceUnregisterAll() noexcept;

}  // namespace keyboard

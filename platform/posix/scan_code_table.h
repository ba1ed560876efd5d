// The keys of the US keyboard layout in PC scan-code set 1.
#pragma once

#include <span>

#include "platform/win32.h"

namespace kmplatform {

struct KeyDefinition {
    UINT scanCode;    // 0xE0xx for an extended key
    UINT virtualKey;  // the left or right key for modifiers
    WCHAR character;  // typed without modifiers, 0 for none
};

// Every key of the layout, the plain ones ahead of the extended ones, so that
// the first key of a virtual key is the one Windows names for it.
std::span<const KeyDefinition> UsLayoutKeys() noexcept;

// The number pad's virtual keys while Num Lock is on: they map to their key's
// scan code and character, but a scan code maps to the key's own virtual key.
std::span<const KeyDefinition> NumLockKeys() noexcept;

}  // namespace kmplatform

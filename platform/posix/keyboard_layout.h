// The keyboard layouts that kmplatform knows and the one that is current.
#pragma once

#include "platform/win32.h"

namespace kmplatform {

struct KeyboardLayout {
    DWORD klid;            // the number that the layout's KLID text spells
    UINT_PTR handle;       // its HKL
    UINT missingScanCode;  // a key of the US layout that this one lacks, 0 for none
};

// The layout that SendInput and MapVirtualKeyExW use when not told otherwise.
const KeyboardLayout& CurrentKeyboardLayout() noexcept;

// The layout with this handle, loaded or not; null for an unknown handle.
const KeyboardLayout* FindKeyboardLayout(HKL handle) noexcept;

// MapVirtualKeyExW's translation of code with the given layout.
UINT MapVirtualKeyWithLayout(const KeyboardLayout& layout, UINT code, UINT mapType) noexcept;

}  // namespace kmplatform

// The eight modifier combinations under which a key can be assigned. A modifier
// index (0 to 7) is an ordinal, not a bit mask; it selects one table of every
// key map and names that table's values in the settings store.
#pragma once

#include "keymap/wide_text.h"
#include "platform/win32.h"

namespace keymap {

// Number of modifier combinations; an index of this or more selects nothing.
constexpr UINT kModifierCount = 8;

// Index of the combination of the held modifier kinds:
// 0 none, 1 Shift, 2 Ctrl, 3 Alt, 4 Shift+Ctrl, 5 Shift+Alt, 6 Ctrl+Alt, 7 all three.
constexpr UINT ModifierIndexOf(bool shift, bool ctrl, bool alt)
{
    if (shift && alt) {
        return ctrl ? 7u : 5u;
    }
    if (shift) {
        return ctrl ? 4u : 1u;
    }
    if (alt) {
        return ctrl ? 6u : 3u;
    }
    return ctrl ? 2u : 0u;
}

// Hands one modifier's state out through an optional flag of the interface:
// 1 held, 0 not.
inline void StoreModifierFlag(int* flag, bool held)
{
    if (flag != nullptr) {
        *flag = held ? 1 : 0;
    }
}

// The stored name of a modifier index ("NONE" ... "SHIFTCTRLALT"), or an
// empty text for an index of kModifierCount or more.
WideView ModifierName(UINT index);

}  // namespace keymap

// The eight modifier combinations under which a key can be assigned. A modifier
// index (0 to 7) is an ordinal, not a bit mask; it selects one table of every
// key map and names that table's values in the settings store
// (stored_format/stored_names.h).
#pragma once

#include "keymap/wide_text.h"
#include "platform/win32.h"
#include "stored_format/stored_names.h"

namespace keymap {

// Number of modifier combinations; an index of this or more selects nothing.
constexpr UINT kModifierCount = stored_format::kStoredModifierCount;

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

// The modifier index (0 to 7) of the Shift, Ctrl and Alt keys held at the
// moment of the call; left and right keys count alike. Each non-null flag
// receives 1 when its key is down and 0 when not. The keyboard key maps
// dispatch under it, and both managers hand it out.
UINT HeldModifierIndex(int* shift, int* ctrl, int* alt) noexcept;

}  // namespace keymap

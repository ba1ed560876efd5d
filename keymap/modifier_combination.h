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
// receives 1 when its key is down and 0 when not. Both managers hand it out,
// and the keyboard key maps dispatch under it the records whose key the
// thread has not read as a message (below).
UINT HeldModifierIndex(int* shift, int* ctrl, int* alt) noexcept;

// The modifier index under which a keyboard record of message and key is
// looked up. A host dispatches a key-down message when it reads it, which may
// be well after the user let go of Ctrl: for WM_KEYDOWN or WM_SYSKEYDOWN of a
// key that the calling thread's key state shows down, Shift, Ctrl and Alt are
// read from that state, the one that went with the message the thread read
// last. Else the thread has not read the key as a message (a host or test
// holding keys with SendInput and dispatching at once, whose thread state
// may lag the keys it holds, or shows them as held only when it has no input
// waiting), and they are read as held now, as HeldModifierIndex does.
UINT DispatchedModifierIndex(UINT message, WPARAM key) noexcept;

}  // namespace keymap

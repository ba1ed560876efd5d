// The layout-dependent special key: on a system whose default language is
// Japanese, the key at scan code 0x29 (left of "1" in the number row) is kept
// free of shortcuts, so key maps filled from the settings store or from the
// factory assignments lose every assignment of it.
#pragma once

#include "keymap/base_key_map.h"

namespace keyboard {

// Removes the special key's assignments from all eight tables of keyMap,
// unless the default language reads as a language other than Japanese or
// the current layout has no key at that scan code. Locale and layout are
// read afresh on every call. Null does nothing.
void RemoveSpecialKey(CBaseKeyMap* keyMap) noexcept;

}  // namespace keyboard

// The enumeration record of one key map.
#pragma once

#include "keyboard/key_map_info.h"
#include "keymap/base_key_map.h"

namespace keyboard {

// The key map's flags, identifier, instance handle, title and name; texts of
// 100 characters or more are cut to 99 and terminated. Never allocates.
tagKBMapInfo DescribeKeyMap(const CBaseKeyMap& keyMap) noexcept;

}  // namespace keyboard

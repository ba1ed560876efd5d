// What makes the shared manager code the keyboard manager: the keyboard's
// list and key map classes, every message accepted, the live keyboard as the
// source of IsKeyHandled's modifiers with the input-method key translated,
// the top layer left to DispatchTopLayerVKey, and the special key removed
// from every freshly filled key map.
#pragma once

#include "keyboard/key_map_list.h"
#include "keyboard/layout_key.h"
#include "keymap/global_key_map.h"
#include "keymap/keyboard_key_traits.h"
#include "keymap/module_key_map.h"

// Every keyboard key map, modules and layers; empty when the library is loaded.
extern CKeyMapList s_KeyMapList;

namespace keyboard {

struct KeyboardFamily {
    using ModuleKeyMap = CModuleKeyMap;
    using GlobalKeyMap = CGlobalKeyMap;
    using KeyTraits = keymap::KeyboardKeyTraits;

    static constexpr bool kTopLayerFirst = false;

    static CKeyMapList& List() noexcept { return s_KeyMapList; }

    // The keyboard manager passes every message on as it comes.
    static constexpr bool AcceptsMessage(UINT /*nMessage*/) noexcept { return true; }

    static void AfterFill(CBaseKeyMap& keyMap) noexcept { RemoveSpecialKey(&keyMap); }
};

}  // namespace keyboard

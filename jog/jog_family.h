// What makes the shared manager code the jog manager: the jog's own list and
// key map classes, WM_JOGKEY as the only message, the key code as the source
// of IsKeyHandled's modifiers, the top layer asked first by DispatchVKey, and
// freshly filled key maps kept exactly as the settings store filled them.
#pragma once

#include "jog/jog_global_key_map.h"
#include "jog/jog_key_message.h"
#include "jog/jog_key_traits.h"
#include "jog/jog_module_key_map.h"
#include "keyboard/key_map_list.h"

// Every jog key map, modules and layers; empty when the library is loaded.
// Separate from the keyboard's s_KeyMapList: neither manager sees the other's.
extern CKeyMapList s_JogKeyMapList;

namespace jog {

struct JogFamily {
    using ModuleKeyMap = CJogModuleKeyMap;
    using GlobalKeyMap = CJogGlobalKeyMap;
    using KeyTraits = keymap::JogKeyTraits;

    static constexpr bool kTopLayerFirst = true;

    static CKeyMapList& List() noexcept { return s_JogKeyMapList; }

    static constexpr bool AcceptsMessage(UINT nMessage) noexcept { return nMessage == WM_JOGKEY; }

    // A jog controller has no layout-dependent key to keep free.
    static void AfterFill(CBaseKeyMap& /*keyMap*/) noexcept {}
};

}  // namespace jog

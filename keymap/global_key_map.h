// The keyboard key map of a global layer ("TopLayer", "BottomLayer"): each
// assignment names the module that owns its command, so a layer can fire any
// module's command; stored as "%s %08X:%08X;" entries in "KEYBOARD_<name>",
// with the factory assignments in "KEYBOARD_FACTORY_<name>". SetKeyCode
// refuses an owner name that could not be saved in a form that reads back.
#pragma once

#include "keymap/global_command_value.h"
#include "keymap/key_map_impl.h"
#include "keymap/keyboard_key_traits.h"

extern template class CKeyMapImpl<keymap::GlobalCommandValue, keymap::KeyboardKeyTraits>;

class CGlobalKeyMap final : public CKeyMapImpl<keymap::GlobalCommandValue, keymap::KeyboardKeyTraits> {
public:
    using CKeyMapImpl::CKeyMapImpl;
};

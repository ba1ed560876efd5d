// The keyboard key map of one registered module of the host: a command number
// per key code and modifier combination, fired in the module of the key map's
// own name; stored as "%08X:%08X;" entries in "KEYBOARD_<name>", with the
// factory assignments in "KEYBOARD_FACTORY_<name>".
#pragma once

#include "keymap/key_map_impl.h"
#include "keymap/keyboard_key_traits.h"
#include "keymap/module_command_value.h"

extern template class CKeyMapImpl<keymap::ModuleCommandValue, keymap::KeyboardKeyTraits>;

class CModuleKeyMap final : public CKeyMapImpl<keymap::ModuleCommandValue, keymap::KeyboardKeyTraits> {
public:
    using CKeyMapImpl::CKeyMapImpl;
};

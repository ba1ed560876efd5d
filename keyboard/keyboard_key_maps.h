// The keyboard's key map classes: a module's key map, with its assignments in
// "KEYBOARD_<name>" and the factory's in "KEYBOARD_FACTORY_<name>", and a
// global layer's, in "KEYBOARD_TopLayer" or "KEYBOARD_BottomLayer". Both are
// instantiated once, in keyboard_key_maps.cpp.
#pragma once

#include "keymap/input_families.h"
#include "keymap/key_map_impl.h"

extern template class keymap::CKeyMapImpl<keymap::ModuleCommandValue, keymap::KeyboardFamily>;
extern template class keymap::CKeyMapImpl<keymap::GlobalCommandValue, keymap::KeyboardFamily>;

namespace keyboard {

using CModuleKeyMap = keymap::ModuleKeyMap<keymap::KeyboardFamily>;
using CGlobalKeyMap = keymap::GlobalKeyMap<keymap::KeyboardFamily>;

}  // namespace keyboard

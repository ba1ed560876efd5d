// The jog controller's key map classes: the keyboard's two classes with the
// jog's sections ("JOG_<name>", "JOG_FACTORY_<name>"), modifier rule and
// lookup mask (keymap/input_families.h). Both are instantiated once, in
// jog_key_maps.cpp.
#pragma once

#include "keymap/input_families.h"
#include "keymap/key_map_impl.h"

extern template class keymap::CKeyMapImpl<keymap::ModuleCommandValue, keymap::JogFamily>;
extern template class keymap::CKeyMapImpl<keymap::GlobalCommandValue, keymap::JogFamily>;

namespace jog {

using CModuleKeyMap = keymap::ModuleKeyMap<keymap::JogFamily>;
using CGlobalKeyMap = keymap::GlobalKeyMap<keymap::JogFamily>;

}  // namespace jog

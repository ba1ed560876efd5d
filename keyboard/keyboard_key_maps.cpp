/*
 * Supplies the definitions that the header's extern template declarations link against.
 */
#include "keyboard/keyboard_key_maps.h"

template class keymap::CKeyMapImpl<keymap::ModuleCommandValue, keymap::KeyboardFamily>;
template class keymap::CKeyMapImpl<keymap::GlobalCommandValue, keymap::KeyboardFamily>;

/*
 * Instantiates the key map template for the whole program; the header's extern declaration keeps
 * its includers from doing so.
 */
#include "keymap/module_key_map.h"

template class CKeyMapImpl<keymap::ModuleCommandValue, keymap::KeyboardKeyTraits>;

/*
 * Holds the single instantiation behind the header's extern template declaration.
 */
#include "jog/jog_module_key_map.h"

template class CKeyMapImpl<keymap::ModuleCommandValue, keymap::JogKeyTraits>;

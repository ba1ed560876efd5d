/*
 * Holds the single instantiation behind the header's extern template declaration.
 */
#include "jog/jog_global_key_map.h"

template class CKeyMapImpl<keymap::GlobalCommandValue, keymap::JogKeyTraits>;

/*
 * Provides the single instantiation that the header's extern template declaration relies on.
 */
#include "keymap/global_key_map.h"

template class CKeyMapImpl<keymap::GlobalCommandValue, keymap::KeyboardKeyTraits>;

/*
 * Instantiates both jog key map classes once for the whole library.
 */
#include "jog/jog_key_maps.h"

template class keymap::CKeyMapImpl<keymap::ModuleCommandValue, keymap::JogFamily>;
template class keymap::CKeyMapImpl<keymap::GlobalCommandValue, keymap::JogFamily>;

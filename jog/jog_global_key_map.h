// The jog key map of a global layer of the jog manager: the global key map of
// the keyboard with the jog's sections ("JOG_<name>", "JOG_FACTORY_<name>"),
// modifier rule and lookup mask.
#pragma once

#include "jog/jog_key_traits.h"
#include "keymap/global_command_value.h"
#include "keymap/key_map_impl.h"

extern template class CKeyMapImpl<keymap::GlobalCommandValue, keymap::JogKeyTraits>;

class CJogGlobalKeyMap final : public CKeyMapImpl<keymap::GlobalCommandValue, keymap::JogKeyTraits> {
public:
    using CKeyMapImpl::CKeyMapImpl;
};

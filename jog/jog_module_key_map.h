// The jog key map of one module registered with the jog manager: the module
// key map of the keyboard with the jog's sections ("JOG_<name>",
// "JOG_FACTORY_<name>"), modifier rule and lookup mask.
#pragma once

#include "jog/jog_key_traits.h"
#include "keymap/key_map_impl.h"
#include "keymap/module_command_value.h"

extern template class CKeyMapImpl<keymap::ModuleCommandValue, keymap::JogKeyTraits>;

class CJogModuleKeyMap final : public CKeyMapImpl<keymap::ModuleCommandValue, keymap::JogKeyTraits> {
public:
    using CKeyMapImpl::CKeyMapImpl;
};

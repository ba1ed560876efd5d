// The factory assignments of one key map as the all-users file holds them,
// so that the tool can mark each assignment as the factory's or the user's.
#pragma once

#include <set>
#include <string>
#include <tuple>

#include "tools/keymap/mapper_host.h"
#include "tools/keymap/settings_folder.h"

namespace keymap_tool {

// (modifier index, key, command) of every well-formed factory entry.
using FactoryEntries = std::set<std::tuple<UINT, UINT, UINT>>;

FactoryEntries ReadFactoryEntries(const SettingsFolder& folder, Family family, const std::string& module);

}  // namespace keymap_tool

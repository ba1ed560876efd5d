// The assignment lists as the settings files store them: per key map section
// a count "NAME_DW" and a list "NAME_SZ" for each modifier combination, of
// "[OWNER ]KEY:COMMAND;" entries with eight hexadecimal digits each.
#pragma once

#include <string>
#include <vector>

#include "platform/win32.h"
#include "tools/keymap/mapper_host.h"
#include "tools/keymap/settings_folder.h"

namespace keymap_tool {

// "NONE", "SHIFT", "CTRL", "ALT", "SHIFTCTRL", "SHIFTALT", "CTRLALT",
// "SHIFTCTRLALT": the stored name of a modifier index below 8.
const char* StoredModifierName(UINT modifier);

// The modifier indices that a family's keys can carry.
std::vector<UINT> ModifierIndices(Family family);

struct StoredEntry {
    UINT modifier;
    UINT key;  // virtual key, or the plain jog key code
    UINT cmd;
    std::string owner;  // a layer's owner module, else empty
};

// The factory's entries of a module, and the entries that the key mapper
// loads for it. Both are taken as the key mapper takes them: as many entries
// as the count says, up to the first entry off the syntax. The loaded ones
// come, combination by combination, from the user's list when its count is
// not 0, else from the factory's.
std::vector<StoredEntry> FactoryEntries(const StoredFiles& files, Family family, const std::string& module);
std::vector<StoredEntry> LoadedEntries(const StoredFiles& files, Family family, const std::string& module);

// Whether the loaded list of the key under the modifier holds a removal
// entry for it: command 0, which every lookup reports as no command.
bool HasRemovalEntry(const StoredFiles& files, Family family, const std::string& module, UINT modifier, UINT key);

}  // namespace keymap_tool

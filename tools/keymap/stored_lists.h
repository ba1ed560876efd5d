// The assignment lists as the settings files store them: per key map section
// one "NAME_SZ" list for each modifier combination, of "[OWNER ]KEY:COMMAND;"
// entries in hexadecimal.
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

// The well-formed entries of a section's lists in stored order; entries off
// the syntax are left out ('keymap check' reports them).
std::vector<StoredEntry> StoredEntries(const IniSections& file, const std::string& section, Family family);

// The factory's entries of a module, and the entries of the list that the
// key mapper loads for it: the user's own section when there is one, else the
// factory's.
std::vector<StoredEntry> FactoryEntries(const SettingsFolder& folder, Family family, const std::string& module);
std::vector<StoredEntry> LoadedEntries(const SettingsFolder& folder, Family family, const std::string& module);

}  // namespace keymap_tool

// What a key map assigns, found through the managers' exported lookup alone:
// the codes that the module's stored lists name are asked for under the
// modifier combinations of the family, and every key code up to 0xFF as well
// when the user's file changed while the key maps loaded.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "manager/base_key_map_manager.h"
#include "tools/keymap/key_names.h"
#include "tools/keymap/mapper_host.h"
#include "tools/keymap/key_origins.h"

namespace keymap_tool {

struct Assignment {
    UINT modifier;      // modifier index
    UINT key;           // virtual key, or the plain jog key code
    UINT cmd;
    std::string owner;  // the owner module of a layer's entry, else empty
};

std::vector<Assignment> ProbeAssignments(MapperHost& host, Family family, const std::string& module);

// Whether the key map is a global layer, whose entries name their owners.
bool IsLayer(const std::string& keyMap);

// The key map's assignment of the key under the chord's modifiers, if any.
std::optional<KeyAssignment> AssignmentOf(MapperHost& host, Family family, const std::string& keyMap,
                                          const KeyChord& chord);

}  // namespace keymap_tool

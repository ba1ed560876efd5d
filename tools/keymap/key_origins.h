// Where each factory key of a key map stands for the user, computed once
// for every reader (show, diff, find, which, render, and the desktop host's
// dialog): the key maps as the key mapper loaded them, through its lookup,
// against the factory's stored lists. A factory key that fires nothing is
// removed when a removal entry (command 0) in the user's list keeps it away,
// and new in the factory, not in the user's copy, when the user's own list
// of its combination just lacks it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "tools/keymap/mapper_host.h"

namespace keymap_tool {

// One key map's assignment of a key: the command of the owner module (the
// key map's own module unless it is a layer).
struct KeyAssignment {
    std::string keyMap;
    UINT cmd;
    std::string owner;
};

// One difference between the user's assignments and the factory's; Removed
// and NewInFactory as Origin tells them apart.
enum class Change { Added, Changed, Removed, NewInFactory };

struct Difference {
    std::string keyMap;
    Change change;
    std::string key;
    std::optional<KeyAssignment> now;      // none when removed or new in the factory
    std::optional<KeyAssignment> factory;  // none when added
};

// How the key map's assignments, as the key mapper loaded them, differ from
// the factory's lists, in modifier and key order.
std::vector<Difference> Differences(MapperHost& host, Family family, const std::string& keyMap);

// Whether the difference is a factory key that fires nothing: Removed or NewInFactory.
bool FiresNothing(const Difference& difference);

// The factory's keys of the key map that fire nothing for the user.
std::vector<Difference> FactoryKeysFiringNothing(MapperHost& host, Family family, const std::string& keyMap);

}  // namespace keymap_tool

// A position in a manager's list of key maps: a handle to one entry, valid
// until that entry is removed; null stands for no entry. Only the list knows
// what an entry holds.
#pragma once

struct KeyMapListEntry;

using KeyMapPosition = KeyMapListEntry*;

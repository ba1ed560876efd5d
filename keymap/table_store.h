// The settings-store side of a table's storage, shared by every key map class:
// the section name and the write of a table's count and list values through
// the store. Reads go through the settings reader (settings/section_reader.h).
#pragma once

#include <cstddef>
#include <optional>

#include "keymap/wide_text.h"
#include "platform/win32.h"

namespace keymap {

// The most entries a stored count stands for: a larger (damaged) count is
// read as this for sizing the list buffer and for the entries taken.
constexpr DWORD kMaxStoredCount = 65536;

// The section of a key map: prefix and name ("KEYBOARD_" and "Editor" give
// "KEYBOARD_Editor"). A null name counts as empty.
WideString SectionName(const WCHAR* prefix, const WCHAR* keyMapName);

// Clears the profile cache, then writes the list value (for a count of 0 the
// list value is deleted) and, once the store holds it, the count value. The
// count goes last so that a list the store cannot take never leaves behind a
// count that promises it: the table then stays as it was stored. A failed
// write reaches the host's trace; false when one failed.
bool WriteStoredTable(const WideString& section, const WCHAR* valueName, DWORD count, const WideString& list);

}  // namespace keymap

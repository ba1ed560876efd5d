// The settings-store side of a table's storage, shared by every key map class:
// the section name, the reads of a table's count and list values through the
// settings reader, and the write of both through the store.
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

// The count value of a table, or nothing when it cannot be read.
std::optional<DWORD> ReadStoredCount(DWORD scope, const WideString& section, const WCHAR* valueName);

// The list value of a table, read with a buffer of capacity characters and
// cut at its terminator; nothing when it cannot be read. A list longer than
// the buffer arrives cut to it. The text lies in one buffer of this thread that
// every list read reuses: it is valid until the thread's next list read.
std::optional<WideView> ReadStoredList(DWORD scope, const WideString& section, const WCHAR* valueName,
                                       std::size_t capacity);

// Clears the profile cache, then writes the list value (for a count of 0 the
// list value is deleted) and, once the store holds it, the count value. The
// count goes last so that a list the store cannot take never leaves behind a
// count that promises it: the table then stays as it was stored. A failed
// write reaches the host's trace; false when one failed.
bool WriteStoredTable(const WideString& section, const WCHAR* valueName, DWORD count, const WideString& list);

}  // namespace keymap

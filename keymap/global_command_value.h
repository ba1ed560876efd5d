// What a global-layer key map stores per key code: a KeyCommandEntry, the
// command number and the name of the module that owns the command.
#pragma once

#include <cstddef>
#include <optional>

#include "keymap/entry_syntax.h"
#include "keymap/key_command_entry.h"
#include "keymap/parsed_assignment.h"
#include "keymap/wide_text.h"
#include "platform/win32.h"

namespace keymap {

struct GlobalCommandValue {
    using Stored = KeyCommandEntry;

    // Dispatch fires in the module named by the entry, learnt through a name buffer.
    static constexpr bool kNamesOwner = true;
    // The reader's list buffer holds count entries of the longest owner that
    // SetKeyCode admits, and the terminator.
    static constexpr std::size_t kListCharsPerEntry = kMaxGlobalEntryLength;
    static constexpr std::size_t kListExtraChars = 1;
    static constexpr std::size_t kMaxEntryLength = kMaxGlobalEntryLength;
    static constexpr std::size_t kMinEntryLength = 1 + 1 + kCodePairLength;  // owner, blank, code pair

    // An entry for owner, or nothing when the owner's name could not be saved
    // in a form that reads back.
    static std::optional<Stored> FromAssignment(const WCHAR* owner, UINT cmd) noexcept;

    // The entry's command, its owner copied into the buffer; 0 and an
    // untouched buffer when the key has no entry.
    static UINT Lookup(const Stored* found, WideView keyMapName, WCHAR* buffer, UINT capacity) noexcept;

    static void AppendEntry(WideString& list, DWORD key, const Stored& entry);

    // From wide text, or from the settings file's own code page 1252 bytes,
    // whose owner is converted.
    static std::optional<ParsedAssignment<Stored>> ParseEntry(WideView text) noexcept;
    static std::optional<ParsedAssignment<Stored>> ParseEntry(std::string_view bytes) noexcept;
};

}  // namespace keymap

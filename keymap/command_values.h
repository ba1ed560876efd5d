// What a key map's table stores per key code, one Value type per kind of key
// map; the key map template (keymap/key_map_impl.h) takes one as its Value:
//   ModuleCommandValue  a module key map's bare command number: every command
//                       belongs to the key map's own module;
//   GlobalCommandValue  a global layer's KeyCommandEntry: the command number
//                       and the name of the module that owns the command.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "keymap/wide_text.h"
#include "platform/win32.h"
#include "stored_format/entry_syntax.h"

// Capacity of every module-name field: at most 99 characters and the terminator.
constexpr UINT KM_MODULE_NAME_CAPACITY = 100;

namespace keymap {

// The value of a global-layer table: a command and the module that owns it.
struct KeyCommandEntry {
    DWORD dwCmd;                                // command number within the module
    WCHAR szModule[KM_MODULE_NAME_CAPACITY];    // owning module's name, zero-terminated and zero-filled
};

// One assignment as read from a stored list.
template <class Stored>
struct ParsedAssignment {
    DWORD key;
    Stored value;
    std::size_t length;  // characters to the next entry
};

struct ModuleCommandValue {
    using Stored = DWORD;

    // Dispatch fires in the key map's own module and looks up without a buffer.
    static constexpr bool kNamesOwner = false;
    // The reader's list buffer: count times 19 characters hold count entries and the terminator.
    static constexpr std::size_t kListCharsPerEntry = stored_format::kCodePairLength + 1;
    static constexpr std::size_t kListExtraChars = 0;
    static constexpr std::size_t kMaxEntryLength = stored_format::kCodePairLength;
    static constexpr std::size_t kMinEntryLength = stored_format::kCodePairLength;

    // The owner argument is not used: any command can be stored.
    static std::optional<Stored> FromAssignment(const WCHAR* /*owner*/, UINT cmd) noexcept { return cmd; }

    // The command of found (0 when null); the key map's own name goes into the
    // buffer whether or not the key has an assignment.
    static UINT Lookup(const Stored* found, WideView keyMapName, WCHAR* buffer, UINT capacity) noexcept
    {
        if (buffer != nullptr) {  // the dispatch passes none: no call for it
            CopyNameToBuffer(keyMapName, buffer, capacity);
        }
        return found ? *found : 0u;
    }

    static void AppendEntry(WideString& list, DWORD key, const Stored& cmd)
    {
        stored_format::AppendModuleEntry(list, {key, cmd});
    }

    // Char: WCHAR, or char for the settings file's own bytes.
    template <class Char>
    static std::optional<ParsedAssignment<Stored>> ParseEntry(std::basic_string_view<Char> text) noexcept
    {
        const std::optional<stored_format::ParsedModuleEntry> entry = stored_format::ParseModuleEntry<Char>(text);
        if (!entry) {
            return std::nullopt;
        }
        return ParsedAssignment<Stored>{entry->codes.key, entry->codes.cmd, entry->length};
    }
};

struct GlobalCommandValue {
    using Stored = KeyCommandEntry;

    // Dispatch fires in the module named by the entry, learnt through a name buffer.
    static constexpr bool kNamesOwner = true;
    // The reader's list buffer holds count entries of the longest owner that
    // SetKeyCode admits, and the terminator.
    static constexpr std::size_t kListCharsPerEntry = stored_format::kMaxGlobalEntryLength;
    static constexpr std::size_t kListExtraChars = 1;
    static constexpr std::size_t kMaxEntryLength = stored_format::kMaxGlobalEntryLength;
    static constexpr std::size_t kMinEntryLength = 1 + 1 + stored_format::kCodePairLength;  // owner, blank, code pair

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

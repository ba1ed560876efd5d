// What a module key map stores per key code: the bare command number. Every
// command belongs to the key map's own module, so nothing else is kept.
#pragma once

#include <cstddef>
#include <optional>

#include "keymap/entry_syntax.h"
#include "keymap/parsed_assignment.h"
#include "keymap/wide_text.h"
#include "platform/win32.h"

namespace keymap {

struct ModuleCommandValue {
    using Stored = DWORD;

    // Dispatch fires in the key map's own module and looks up without a buffer.
    static constexpr bool kNamesOwner = false;
    // The reader's list buffer: count times 19 characters hold count entries and the terminator.
    static constexpr std::size_t kListCharsPerEntry = kCodePairLength + 1;
    static constexpr std::size_t kListExtraChars = 0;
    static constexpr std::size_t kMaxEntryLength = kCodePairLength;
    static constexpr std::size_t kMinEntryLength = kCodePairLength;

    // The owner argument is not used: any command can be stored.
    static std::optional<Stored> FromAssignment(const WCHAR* /*owner*/, UINT cmd) noexcept { return cmd; }

    // The command of found (0 when null); the key map's own name goes into the
    // buffer whether or not the key has an assignment.
    static UINT Lookup(const Stored* found, WideView keyMapName, WCHAR* buffer, UINT capacity) noexcept
    {
        CopyNameToBuffer(keyMapName, buffer, capacity);
        return found ? *found : 0u;
    }

    static void AppendEntry(WideString& list, DWORD key, const Stored& cmd) { AppendModuleEntry(list, {key, cmd}); }

    // Char: WCHAR, or char for the settings file's own bytes.
    template <class Char>
    static std::optional<ParsedAssignment<Stored>> ParseEntry(std::basic_string_view<Char> text) noexcept
    {
        const std::optional<ParsedModuleEntry> entry = ParseModuleEntry<Char>(text);
        if (!entry) {
            return std::nullopt;
        }
        return ParsedAssignment<Stored>{entry->codes.key, entry->codes.cmd, entry->length};
    }
};

}  // namespace keymap

/*
 * Converts a global layer's assignments between three forms: the owner and command given by a
 * caller, the fixed-size KeyCommandEntry kept in a table, and the text of a stored list. Both
 * writing directions into a table end in a zero-filled entry, and both reading directions take the
 * owner back out through OwnerOf.
 */
#include "keymap/command_values.h"

#include <algorithm>

#include "stored_format/entry_syntax.h"
#include "stored_format/stored_text.h"

namespace keymap {

// A module name field holds the longest owner that an entry stores, and its terminator.
static_assert(KM_MODULE_NAME_CAPACITY == stored_format::kMaxOwnerNameLength + 1);

namespace {

KeyCommandEntry MakeEntry(WideView owner, DWORD cmd) noexcept
{
    // Zero-filling first supplies the terminator: the copy below stops at kMaxOwnerNameLength, one
    // short of the array, so the last element stays zero.
    KeyCommandEntry entry{};
    entry.dwCmd = cmd;
    std::copy_n(owner.data(), std::min<std::size_t>(owner.size(), stored_format::kMaxOwnerNameLength), entry.szModule);
    return entry;
}

// The view points into entry and is valid only as long as that entry; the search is bounded, so an
// owner of full length ends at kMaxOwnerNameLength.
WideView OwnerOf(const KeyCommandEntry& entry) noexcept
{
    const WCHAR* end = std::find(entry.szModule, entry.szModule + stored_format::kMaxOwnerNameLength, WCHAR(0));
    return WideView(entry.szModule, static_cast<std::size_t>(end - entry.szModule));
}

}  // namespace

std::optional<KeyCommandEntry> GlobalCommandValue::FromAssignment(const WCHAR* owner, UINT cmd) noexcept
{
    // A refused name yields no value, so the cut in MakeEntry never shortens a caller's owner
    // unnoticed.
    if (!stored_format::IsStorableOwnerName(owner)) {
        return std::nullopt;
    }
    return MakeEntry(WideView(owner), cmd);
}

UINT GlobalCommandValue::Lookup(const Stored* found, WideView /*keyMapName*/, WCHAR* buffer, UINT capacity) noexcept
{
    if (found == nullptr) {
        return 0;
    }
    CopyNameToBuffer(OwnerOf(*found), buffer, capacity);
    return found->dwCmd;
}

void GlobalCommandValue::AppendEntry(WideString& list, DWORD key, const Stored& entry)
{
    stored_format::AppendGlobalEntry(list, OwnerOf(entry), {key, entry.dwCmd});
}

std::optional<ParsedAssignment<KeyCommandEntry>> GlobalCommandValue::ParseEntry(WideView text) noexcept
{
    const std::optional<stored_format::ParsedGlobalEntry> entry = stored_format::ParseGlobalEntry(text);
    if (!entry) {
        return std::nullopt;
    }
    // The length travels with the value so that a list reader can step to the following entry.
    return ParsedAssignment<Stored>{entry->codes.key, MakeEntry(entry->owner, entry->codes.cmd), entry->length};
}

std::optional<ParsedAssignment<KeyCommandEntry>> GlobalCommandValue::ParseEntry(std::string_view bytes) noexcept
{
    // Parsing the bytes directly needs no wide copy of the list; only the owner is text that must
    // be converted, since the codes are already numbers.
    const std::optional<stored_format::BasicParsedGlobalEntry<char>> entry =
        stored_format::ParseGlobalEntry<char>(bytes);
    if (!entry) {
        return std::nullopt;
    }
    // Every byte of code page 1252 is one character, as the reader would deliver it.
    KeyCommandEntry value{};
    value.dwCmd = entry->codes.cmd;
    // The owner holds at most kMaxOwnerNameLength bytes, and szModule one more.
    if (!stored_format::DecodeStoredText(entry->owner, value.szModule)) {
        // An owner that cannot be decoded discards the whole assignment, not just its name.
        return std::nullopt;
    }
    return ParsedAssignment<Stored>{entry->codes.key, value, entry->length};
}

}  // namespace keymap

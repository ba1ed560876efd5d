/*
 * Implements the value type that lets a global layer's key carry its command's owner. Assignments
 * arrive from a caller, from wide text or from settings file bytes, and each path yields a
 * self-contained KeyCommandEntry or nothing. Lookup and AppendEntry go the other way, handing the
 * stored owner to a name buffer or to the list text.
 */
#include "keymap/global_command_value.h"

#include <algorithm>

#include "keymap/owner_name.h"
#include "settings/settings_code_page.h"

namespace keymap {

namespace {

KeyCommandEntry MakeEntry(WideView owner, DWORD cmd) noexcept
{
    KeyCommandEntry entry{};
    entry.dwCmd = cmd;
    // Copies at most kMaxOwnerNameLength characters and writes no terminator itself; the
    // zero-filled entry provides it.
    std::copy_n(owner.data(), std::min<std::size_t>(owner.size(), kMaxOwnerNameLength), entry.szModule);
    return entry;
}

WideView OwnerOf(const KeyCommandEntry& entry) noexcept
{
    // Searching only kMaxOwnerNameLength characters keeps the scan inside the array whatever it
    // holds.
    const WCHAR* end = std::find(entry.szModule, entry.szModule + kMaxOwnerNameLength, WCHAR(0));
    return WideView(entry.szModule, static_cast<std::size_t>(end - entry.szModule));
}

}  // namespace

std::optional<KeyCommandEntry> GlobalCommandValue::FromAssignment(const WCHAR* owner, UINT cmd) noexcept
{
    if (!IsStorableOwnerName(owner)) {
        return std::nullopt;
    }
    return MakeEntry(WideView(owner), cmd);
}

UINT GlobalCommandValue::Lookup(const Stored* found, WideView /*keyMapName*/, WCHAR* buffer, UINT capacity) noexcept
{
    // Returning before the copy lets a caller tell a missing key by the 0 alone, with its buffer
    // as it was.
    if (found == nullptr) {
        return 0;
    }
    CopyNameToBuffer(OwnerOf(*found), buffer, capacity);
    return found->dwCmd;
}

void GlobalCommandValue::AppendEntry(WideString& list, DWORD key, const Stored& entry)
{
    AppendGlobalEntry(list, OwnerOf(entry), {key, entry.dwCmd});
}

std::optional<ParsedAssignment<KeyCommandEntry>> GlobalCommandValue::ParseEntry(WideView text) noexcept
{
    const std::optional<ParsedGlobalEntry> entry = ParseGlobalEntry(text);
    if (!entry) {
        return std::nullopt;
    }
    // The parsed owner is only a view into text; MakeEntry copies it, so the result outlives the
    // list buffer.
    return ParsedAssignment<Stored>{entry->codes.key, MakeEntry(entry->owner, entry->codes.cmd), entry->length};
}

std::optional<ParsedAssignment<KeyCommandEntry>> GlobalCommandValue::ParseEntry(std::string_view bytes) noexcept
{
    const std::optional<BasicParsedGlobalEntry<char>> entry = ParseGlobalEntry<char>(bytes);
    if (!entry) {
        return std::nullopt;
    }
    // Every byte of code page 1252 is one character, as the reader would deliver it.
    KeyCommandEntry value{};
    value.dwCmd = entry->codes.cmd;
    const int length = static_cast<int>(entry->owner.size());  // at most kMaxOwnerNameLength
    // The explicit length makes the call convert just the owner's bytes and add no terminator,
    // which the zero-filled value already has. Any count other than the byte count, such as the 0
    // returned on failure for a nonempty owner, drops the entry.
    if (MultiByteToWideChar(kmsettings::kSettingsCodePage, 0, entry->owner.data(), length, value.szModule,
                            static_cast<int>(kMaxOwnerNameLength)) != length) {
        return std::nullopt;
    }
    return ParsedAssignment<Stored>{entry->codes.key, value, entry->length};
}

}  // namespace keymap

#include "keymap/global_command_value.h"

#include <algorithm>

#include "keymap/owner_name.h"

namespace keymap {

namespace {

KeyCommandEntry MakeEntry(WideView owner, DWORD cmd) noexcept
{
    KeyCommandEntry entry{};
    entry.dwCmd = cmd;
    std::copy_n(owner.data(), std::min<std::size_t>(owner.size(), kMaxOwnerNameLength), entry.szModule);
    return entry;
}

WideView OwnerOf(const KeyCommandEntry& entry) noexcept
{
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
    return ParsedAssignment<Stored>{entry->codes.key, MakeEntry(entry->owner, entry->codes.cmd), entry->length};
}

}  // namespace keymap

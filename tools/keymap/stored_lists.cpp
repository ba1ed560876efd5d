#include "tools/keymap/stored_lists.h"

#include <optional>

#include "settings/hex_number_reader.h"

namespace keymap_tool {

namespace {

constexpr const char* kStoredModifierNames[] = {"NONE",      "SHIFT",    "CTRL",    "ALT",
                                                "SHIFTCTRL", "SHIFTALT", "CTRLALT", "SHIFTCTRLALT"};
constexpr std::size_t kDigits = 8;
constexpr std::size_t kMaxOwnerLength = 99;

std::optional<UINT> Hex8(const std::string& text, std::size_t at)
{
    if (text.size() < at + kDigits) {
        return std::nullopt;
    }
    const std::string digits = text.substr(at, kDigits);
    if (digits.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) {
        return std::nullopt;
    }
    return static_cast<UINT>(std::stoul(digits, nullptr, 16));
}

// One entry at the start of list[at...]; its length, or 0 when it does not
// follow the syntax.
std::size_t ParseEntry(const std::string& list, std::size_t at, bool layer, UINT modifier, StoredEntry& entry)
{
    std::size_t codes = at;
    entry = StoredEntry{modifier, 0, 0, {}};
    if (layer) {
        const std::size_t blank = list.find_first_of(" \t\r\n", at);
        if (blank == std::string::npos || blank == at || blank - at > kMaxOwnerLength || list[blank] != ' ') {
            return 0;
        }
        entry.owner = list.substr(at, blank - at);
        codes = blank + 1;
    }
    const std::optional<UINT> key = Hex8(list, codes);
    const std::optional<UINT> cmd = Hex8(list, codes + kDigits + 1);
    const std::size_t end = codes + 2 * kDigits + 1;
    if (!key || !cmd || list[codes + kDigits] != ':' || end >= list.size() || list[end] != ';') {
        return 0;
    }
    entry.key = *key;
    entry.cmd = *cmd;
    return end + 1 - at;
}

// The entries of one combination's list in a section; nothing when the
// count is missing or 0, which sends the key mapper to the factory's list.
std::optional<std::vector<StoredEntry>> CountedList(const IniSections& file, const std::string& section,
                                                    UINT modifier)
{
    const auto values = file.find(section);
    if (values == file.end()) {
        return std::nullopt;
    }
    const std::string name = StoredModifierName(modifier);
    const auto count = values->second.find(name + "_DW");
    const std::uint32_t wanted =
        count != values->second.end() ? kmsettings::ReadHexNumber(std::string_view(count->second)) : 0;
    if (wanted == 0) {
        return std::nullopt;
    }
    std::vector<StoredEntry> entries;
    const auto list = values->second.find(name + "_SZ");
    const std::string text = list != values->second.end() ? list->second : "";
    const bool layer = section.ends_with("_TopLayer") || section.ends_with("_BottomLayer");
    std::size_t at = 0;
    for (std::uint32_t taken = 0; taken < wanted; ++taken) {
        StoredEntry entry;
        const std::size_t length = ParseEntry(text, at, layer, modifier, entry);
        if (length == 0) {
            break;
        }
        entries.push_back(entry);
        at += length;
    }
    return entries;
}

void Append(std::vector<StoredEntry>& entries, const std::vector<StoredEntry>& more)
{
    entries.insert(entries.end(), more.begin(), more.end());
}

}  // namespace

const char* StoredModifierName(UINT modifier) { return kStoredModifierNames[modifier]; }

std::vector<UINT> ModifierIndices(Family family)
{
    if (family == Family::Jog) {
        return {0, 1, 2, 4};
    }
    return {0, 1, 2, 3, 4, 5, 6, 7};
}

std::vector<StoredEntry> FactoryEntries(const StoredFiles& files, Family family, const std::string& module)
{
    const std::string section = FamilyName(family) + "_FACTORY_" + module;
    std::vector<StoredEntry> entries;
    for (const UINT modifier : ModifierIndices(family)) {
        Append(entries, CountedList(files.factory, section, modifier).value_or(std::vector<StoredEntry>()));
    }
    return entries;
}

std::vector<StoredEntry> LoadedEntries(const StoredFiles& files, Family family, const std::string& module)
{
    const std::string own = FamilyName(family) + "_" + module;
    const std::string factory = FamilyName(family) + "_FACTORY_" + module;
    std::vector<StoredEntry> entries;
    for (const UINT modifier : ModifierIndices(family)) {
        std::optional<std::vector<StoredEntry>> list = CountedList(files.user, own, modifier);
        if (!list) {
            list = CountedList(files.factory, factory, modifier);
        }
        Append(entries, list.value_or(std::vector<StoredEntry>()));
    }
    return entries;
}

}  // namespace keymap_tool

#include "tools/keymap/stored_lists.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "settings/hex_number_reader.h"

namespace keymap_tool {

namespace {

constexpr const char* kStoredModifierNames[] = {"NONE",      "SHIFT",    "CTRL",    "ALT",
                                                "SHIFTCTRL", "SHIFTALT", "CTRLALT", "SHIFTCTRLALT"};
constexpr std::size_t kDigits = 8;
constexpr std::size_t kMaxOwnerLength = 99;

// The value of each hexadecimal digit, in either case, and -1 for every
// other character.
constexpr std::array<signed char, 256> kDigitValues = [] {
    std::array<signed char, 256> values{};
    values.fill(-1);
    for (int digit = 0; digit < 16; ++digit) {
        values[static_cast<unsigned char>("0123456789ABCDEF"[digit])] = static_cast<signed char>(digit);
        values[static_cast<unsigned char>("0123456789abcdef"[digit])] = static_cast<signed char>(digit);
    }
    return values;
}();

std::optional<UINT> Hex8(std::string_view text, std::size_t at)
{
    if (text.size() < at + kDigits) {
        return std::nullopt;
    }
    UINT value = 0;
    int invalid = 0;
    for (std::size_t i = at; i < at + kDigits; ++i) {
        const int digit = kDigitValues[static_cast<unsigned char>(text[i])];
        invalid |= digit;  // only -1 sets the sign bit
        value = value << 4 | static_cast<UINT>(digit & 0xF);
    }
    if (invalid < 0) {
        return std::nullopt;
    }
    return value;
}

// One entry at the start of list[at...]; its length, or 0 when it does not
// follow the syntax.
std::size_t ParseEntry(std::string_view list, std::size_t at, bool layer, UINT modifier, StoredEntry& entry)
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

// Appends the entries of one combination's list in a section; false when
// the section holds no count or a count of 0, which sends the key mapper to
// the factory's list.
bool AppendCountedList(const IniFile::Section* values, bool layer, UINT modifier, std::vector<StoredEntry>& entries)
{
    if (values == nullptr) {
        return false;
    }
    const std::string name = StoredModifierName(modifier);
    const std::optional<std::string_view> count = IniFile::Value(*values, name + "_DW");
    const std::uint32_t wanted = count ? kmsettings::ReadHexNumber(*count) : 0;
    if (wanted == 0) {
        return false;
    }
    const std::string_view text = IniFile::Value(*values, name + "_SZ").value_or(std::string_view());
    std::size_t at = 0;
    for (std::uint32_t taken = 0; taken < wanted; ++taken) {
        StoredEntry entry;
        const std::size_t length = ParseEntry(text, at, layer, modifier, entry);
        if (length == 0) {
            break;
        }
        entries.push_back(std::move(entry));
        at += length;
    }
    return true;
}

bool IsLayerSection(std::string_view section)
{
    return section.ends_with("_TopLayer") || section.ends_with("_BottomLayer");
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
    const IniFile::Section* values = files.factory.Find(section);
    std::vector<StoredEntry> entries;
    for (const UINT modifier : ModifierIndices(family)) {
        AppendCountedList(values, IsLayerSection(section), modifier, entries);
    }
    return entries;
}

std::vector<StoredEntry> LoadedEntries(const StoredFiles& files, Family family, const std::string& module)
{
    const std::string own = FamilyName(family) + "_" + module;
    const std::string factory = FamilyName(family) + "_FACTORY_" + module;
    const IniFile::Section* ownValues = files.user.Find(own);
    const IniFile::Section* factoryValues = files.factory.Find(factory);
    std::vector<StoredEntry> entries;
    for (const UINT modifier : ModifierIndices(family)) {
        if (!AppendCountedList(ownValues, IsLayerSection(own), modifier, entries)) {
            AppendCountedList(factoryValues, IsLayerSection(factory), modifier, entries);
        }
    }
    return entries;
}

}  // namespace keymap_tool

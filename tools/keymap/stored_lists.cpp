#include "tools/keymap/stored_lists.h"

#include <optional>
#include <string_view>
#include <utility>

#include "stored_format/entry_syntax.h"
#include "stored_format/hex_numbers.h"
#include "stored_format/stored_names.h"

namespace keymap_tool {

namespace {

// One entry at the start of list[at...]; its length, or 0 when it does not
// follow the syntax.
std::size_t ParseEntry(std::string_view list, std::size_t at, bool layer, UINT modifier, StoredEntry& entry)
{
    const std::string_view text = list.substr(at);
    // Starts from a clean entry, so a module's entry keeps an empty owner; only the layer syntax
    // carries one.
    entry = StoredEntry{modifier, 0, 0, {}};
    if (layer) {
        const auto parsed = stored_format::ParseGlobalEntry<char>(text);
        if (!parsed) {
            return 0;
        }
        entry = StoredEntry{modifier, parsed->codes.key, parsed->codes.cmd, std::string(parsed->owner)};
        return parsed->length;
    }
    const auto parsed = stored_format::ParseModuleEntry<char>(text);
    if (!parsed) {
        return 0;
    }
    entry.key = parsed->codes.key;
    entry.cmd = parsed->codes.cmd;
    return parsed->length;
}

// Appends the entries of one combination's list in a section; false when
// the section holds no count or a count of 0, which sends the key mapper to
// the factory's list.
bool AppendCountedList(const IniFile::Section* values, bool layer, UINT modifier, std::vector<StoredEntry>& entries)
{
    if (values == nullptr) {
        return false;
    }
    const std::optional<std::string_view> count =
        IniFile::Value(*values, stored_format::NarrowValueName(modifier, stored_format::kNumberSuffix));
    // A missing count is treated as 0, and both make the caller use its fallback.
    const std::uint32_t wanted = count ? stored_format::ReadStoredNumber(*count) : 0;
    if (wanted == 0) {
        return false;
    }
    // A count without a text gives an empty list but still returns true, so the factory's list
    // does not step in.
    const std::string_view text =
        IniFile::Value(*values, stored_format::NarrowValueName(modifier, stored_format::kTextSuffix))
            .value_or(std::string_view());
    std::size_t at = 0;
    for (std::uint32_t taken = 0; taken < wanted; ++taken) {
        StoredEntry entry;
        // Each entry begins where the one before it ended: with entries of the form KEY:COMMAND;
        // at eight digits a number, at goes 0, 18, 36.
        const std::size_t length = ParseEntry(text, at, layer, modifier, entry);
        if (length == 0) {
            // Entries already taken stay. With a count of 3 and a second entry off the syntax, one
            // entry is appended and the result is still true.
            break;
        }
        entries.push_back(std::move(entry));
        at += length;
    }
    return true;
}

std::string OwnSection(Family family, const std::string& module)
{
    const stored_format::StoredName& prefix =
        family == Family::Jog ? stored_format::kJogSectionPrefix : stored_format::kKeyboardSectionPrefix;
    return std::string(prefix.Narrow()) + module;
}

std::string FactorySection(Family family, const std::string& module)
{
    const stored_format::StoredName& prefix =
        family == Family::Jog ? stored_format::kJogFactorySectionPrefix : stored_format::kKeyboardFactorySectionPrefix;
    return std::string(prefix.Narrow()) + module;
}

}  // namespace

const char* StoredModifierName(UINT modifier) { return stored_format::NarrowModifierName(modifier).data(); }

std::vector<UINT> ModifierIndices(Family family)
{
    if (family == Family::Jog) {
        // A list stored in a jog section under another index is not read by the functions below.
        return {0, 1, 2, 4};
    }
    return {0, 1, 2, 3, 4, 5, 6, 7};
}

std::vector<StoredEntry> FactoryEntries(const StoredFiles& files, Family family, const std::string& module)
{
    const std::string section = FactorySection(family, module);
    const IniFile::Section* values = files.factory.Find(section);
    std::vector<StoredEntry> entries;
    // The result of each call can be ignored, as there is no further list to fall back to; a
    // missing section gives no entries.
    for (const UINT modifier : ModifierIndices(family)) {
        AppendCountedList(values, stored_format::IsLayerSection(section), modifier, entries);
    }
    return entries;
}

std::vector<StoredEntry> LoadedEntries(const StoredFiles& files, Family family, const std::string& module)
{
    const std::string own = OwnSection(family, module);
    const std::string factory = FactorySection(family, module);
    const IniFile::Section* ownValues = files.user.Find(own);
    const IniFile::Section* factoryValues = files.factory.Find(factory);
    std::vector<StoredEntry> entries;
    for (const UINT modifier : ModifierIndices(family)) {
        // The choice is made per modifier index: a user section with a count of 2 for index 1 and
        // none for index 0 gives the factory's entries for 0 and the user's two for 1. The lists
        // of one index are never merged.
        if (!AppendCountedList(ownValues, stored_format::IsLayerSection(own), modifier, entries)) {
            AppendCountedList(factoryValues, stored_format::IsLayerSection(factory), modifier, entries);
        }
    }
    return entries;
}

bool HasRemovalEntry(const StoredFiles& files, Family family, const std::string& module, UINT modifier, UINT key)
{
    for (const StoredEntry& entry : LoadedEntries(files, family, module)) {
        if (entry.modifier == modifier && entry.key == key) {
            return entry.cmd == 0;  // the first entry of a key is the one a lookup finds
        }
    }
    return false;
}

}  // namespace keymap_tool

#include "tools/keymap/stored_lists.h"

#include <sstream>

namespace keymap_tool {

namespace {

constexpr const char* kStoredModifierNames[] = {"NONE",      "SHIFT",    "CTRL",    "ALT",
                                                "SHIFTCTRL", "SHIFTALT", "CTRLALT", "SHIFTCTRLALT"};

bool IsHexNumber(const std::string& text)
{
    return !text.empty() && text.size() <= 8 && text.find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos;
}

void AddEntries(const std::string& list, UINT modifier, std::vector<StoredEntry>& entries)
{
    std::istringstream items(list);
    for (std::string item; std::getline(items, item, ';');) {
        const std::size_t space = item.rfind(' ');
        const std::string owner = space == std::string::npos ? "" : item.substr(0, space);
        const std::string pair = space == std::string::npos ? item : item.substr(space + 1);
        const std::size_t colon = pair.find(':');
        if (colon == std::string::npos || !IsHexNumber(pair.substr(0, colon)) || !IsHexNumber(pair.substr(colon + 1))) {
            continue;
        }
        entries.push_back(StoredEntry{modifier, static_cast<UINT>(std::stoul(pair.substr(0, colon), nullptr, 16)),
                                      static_cast<UINT>(std::stoul(pair.substr(colon + 1), nullptr, 16)), owner});
    }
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

std::vector<StoredEntry> StoredEntries(const IniSections& file, const std::string& section, Family family)
{
    std::vector<StoredEntry> entries;
    const auto values = file.find(section);
    if (values == file.end()) {
        return entries;
    }
    for (const UINT modifier : ModifierIndices(family)) {
        const auto list = values->second.find(std::string(StoredModifierName(modifier)) + "_SZ");
        if (list != values->second.end()) {
            AddEntries(list->second, modifier, entries);
        }
    }
    return entries;
}

std::vector<StoredEntry> FactoryEntries(const SettingsFolder& folder, Family family, const std::string& module)
{
    return StoredEntries(ReadIni(folder.FactoryFile()), FamilyName(family) + "_FACTORY_" + module, family);
}

std::vector<StoredEntry> LoadedEntries(const SettingsFolder& folder, Family family, const std::string& module)
{
    const IniSections user = ReadIni(folder.UserFile());
    const std::string own = FamilyName(family) + "_" + module;
    if (user.count(own) != 0) {
        return StoredEntries(user, own, family);
    }
    return FactoryEntries(folder, family, module);
}

}  // namespace keymap_tool

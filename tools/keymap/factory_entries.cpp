/*
 * Collects the factory assignments of one module into a set of modifier, key and command.
 * ReadFactoryEntries finds the module's section and passes each modifier's value to AddEntries,
 * which adds to the same set. A missing section or value adds nothing, so an empty result does not
 * tell which was absent.
 */
#include "tools/keymap/factory_entries.h"

#include <sstream>

#include "tools/keymap/assignment_probe.h"
#include "tools/common/wide_text.h"

namespace keymap_tool {

namespace {

// Indexed by modifier index, so the order matters: index 4 reads the value SHIFTCTRL_SZ.
const char* const kModifierNames[] = {"NONE",      "SHIFT",    "CTRL",    "ALT",
                                      "SHIFTCTRL", "SHIFTALT", "CTRLALT", "SHIFTCTRLALT"};

// Adds the entries of one "[owner ]KEY:CMD;" list; malformed ones are skipped
// here ('keymap check' reports them).
void AddEntries(const std::string& list, UINT modifier, FactoryEntries& entries)
{
    std::istringstream items(list);
    for (std::string item; std::getline(items, item, ';');) {
        const std::size_t space = item.rfind(' ');
        // Only the text after the last space is parsed, which drops the owner.
        const std::string pair = space == std::string::npos ? item : item.substr(space + 1);
        const std::size_t colon = pair.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        try {
            // Both numbers are hexadecimal: "41:10" gives key 65 and command 16. Both are parsed
            // before the insert, so a failure in either adds nothing.
            const auto key = static_cast<UINT>(std::stoul(pair.substr(0, colon), nullptr, 16));
            const auto cmd = static_cast<UINT>(std::stoul(pair.substr(colon + 1), nullptr, 16));
            entries.emplace(modifier, key, cmd);
        } catch (const std::exception&) {
            continue;
        }
    }
}

}  // namespace

FactoryEntries ReadFactoryEntries(const SettingsFolder& folder, Family family, const std::string& module)
{
    FactoryEntries entries;
    const IniSections sections = ReadIni(folder.FactoryFile());
    const auto section = sections.find(FamilyName(family) + "_FACTORY_" + module);
    if (section == sections.end()) {
        return entries;
    }
    for (const UINT modifier : ModifierIndices(family)) {
        const auto value = section->second.find(std::string(kModifierNames[modifier]) + "_SZ");
        if (value != section->second.end()) {
            AddEntries(value->second, modifier, entries);
        }
    }
    return entries;
}

}  // namespace keymap_tool

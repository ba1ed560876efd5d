#include "tools/keymap/key_origins.h"

#include <map>
#include <utility>

#include "tools/common/utf8_text.h"
#include "tools/keymap/assignment_probe.h"
#include "tools/keymap/stored_lists.h"

namespace keymap_tool {

// The user's side is what the key mapper loaded, so a combination whose own
// list is empty counts as the factory's.
std::vector<Difference> Differences(MapperHost& host, Family family, const std::string& keyMap)
{
    using Key = std::pair<UINT, UINT>;  // modifier index, key
    const bool layer = IsLayer(keyMap);
    std::map<Key, KeyAssignment> factory;
    for (const StoredEntry& entry : FactoryEntries(host.Stored(), family, StoredSpelling(keyMap))) {
        // The settings files spell a layer's owner in code page 1252.
        const std::string owner = layer ? Utf8FromStored(entry.owner) : keyMap;
        factory.emplace(Key{entry.modifier, entry.key}, KeyAssignment{keyMap, entry.cmd, owner});
    }
    std::map<Key, KeyAssignment> now;
    for (const Assignment& a : ProbeAssignments(host, family, keyMap)) {
        now.emplace(Key{a.modifier, a.key}, KeyAssignment{keyMap, a.cmd, layer ? a.owner : keyMap});
    }
    std::map<Key, Difference> differences;
    for (const auto& [key, assigned] : now) {
        const auto was = factory.find(key);
        const std::string name = KeyName(family, key.first, key.second);
        if (was == factory.end()) {
            differences.emplace(key, Difference{keyMap, Change::Added, name, assigned, std::nullopt});
        } else if (was->second.cmd != assigned.cmd || was->second.owner != assigned.owner) {
            differences.emplace(key, Difference{keyMap, Change::Changed, name, assigned, was->second});
        }
    }
    // A factory key that fires nothing: the user removed it when a removal
    // entry says so; else the user's own list, a copy made before the
    // factory had the key, just lacks it.
    for (const auto& [key, assigned] : factory) {
        if (now.count(key) == 0) {
            const Change change = HasRemovalEntry(host.Stored(), family, StoredSpelling(keyMap), key.first, key.second)
                                      ? Change::Removed
                                      : Change::NewInFactory;
            differences.emplace(key, Difference{keyMap, change, KeyName(family, key.first, key.second), std::nullopt,
                                                assigned});
        }
    }
    std::vector<Difference> ordered;
    for (auto& [key, difference] : differences) {
        ordered.push_back(std::move(difference));
    }
    return ordered;
}

bool FiresNothing(const Difference& difference)
{
    return difference.change == Change::Removed || difference.change == Change::NewInFactory;
}

std::vector<Difference> FactoryKeysFiringNothing(MapperHost& host, Family family, const std::string& keyMap)
{
    std::vector<Difference> found = Differences(host, family, keyMap);
    std::erase_if(found, [](const Difference& d) { return !FiresNothing(d); });
    return found;
}

}  // namespace keymap_tool

#include "tools/keymap/assignment_probe.h"

#include <algorithm>
#include <array>

#include "keymap/input_families.h"
#include "tools/common/utf8_text.h"
#include "tools/keymap/key_names.h"
#include "tools/keymap/stored_lists.h"

namespace keymap_tool {

namespace {

// Keyboard keys are virtual keys, all below 0x100.
constexpr UINT kEveryVirtualKey = 0x100;
constexpr std::size_t kModifierCount = 8;

using KeysByModifier = std::array<std::vector<UINT>, kModifierCount>;

// The keys to ask for under each combination, ascending. A table holds just
// the keys that its combination's loaded list names, so those are asked for
// under it. A jog key map looks a code up without its modifier bits, so a
// stored code that has any would find another key's assignment: such codes
// are asked for under every combination, as a key map answers for them.
// When the key maps may hold keys that no stored list names, every virtual
// key and every stored code is asked for under every combination.
KeysByModifier KeysToProbe(const MapperHost& host, Family family, const std::string& module)
{
    KeysByModifier keys;
    const std::string stored = StoredSpelling(module);
    const std::vector<StoredEntry> loaded = LoadedEntries(host.Stored(), family, stored);
    for (const StoredEntry& entry : loaded) {
        keys[entry.modifier].push_back(entry.key);
    }
    const bool everyKey = !host.StoredAsLoaded();
    std::vector<UINT> everywhere;
    if (everyKey) {
        for (UINT key = 0; key < kEveryVirtualKey; ++key) {
            everywhere.push_back(key);
        }
    }
    if (everyKey || family == Family::Jog) {
        for (const auto& entries : {FactoryEntries(host.Stored(), family, stored), loaded}) {
            for (const StoredEntry& entry : entries) {
                if (everyKey || (entry.key & ~JOGKEY_CODEMASK) != 0) {
                    everywhere.push_back(entry.key);
                }
            }
        }
    }
    for (const UINT modifier : ModifierIndices(family)) {
        std::vector<UINT>& probed = keys[modifier];
        probed.insert(probed.end(), everywhere.begin(), everywhere.end());
        std::sort(probed.begin(), probed.end());
        probed.erase(std::unique(probed.begin(), probed.end()), probed.end());
    }
    return keys;
}

}  // namespace

std::vector<Assignment> ProbeAssignments(MapperHost& host, Family family, const std::string& module)
{
    CBaseKeyMapManager& manager = host.Manager(family);
    const kmtools::WideString name = WideName(module);
    // Only a layer's entries name an owner of their own.
    const bool layer = IsLayer(module);
    const KeysByModifier keys = KeysToProbe(host, family, module);
    std::vector<Assignment> found;
    for (const UINT modifier : ModifierIndices(family)) {
        for (const UINT key : keys[modifier]) {
            std::array<WCHAR, 128> owner{};
            const UINT cmd = manager.GetCmdFromVKeyCode(name.c_str(), modifier, key, layer ? owner.data() : nullptr,
                                                        layer ? static_cast<UINT>(owner.size()) : 0);
            owner.back() = 0;
            if (cmd != 0) {
                found.push_back(Assignment{modifier, key, cmd, layer ? kmtools::ToUtf8(owner.data()) : std::string()});
            }
        }
    }
    return found;
}

bool IsLayer(const std::string& keyMap) { return keyMap == "TopLayer" || keyMap == "BottomLayer"; }

std::optional<KeyAssignment> AssignmentOf(MapperHost& host, Family family, const std::string& keyMap,
                                          const KeyChord& chord)
{
    std::array<WCHAR, 128> owner{};
    const bool layer = IsLayer(keyMap);
    const UINT cmd = host.Manager(family).GetCmdFromVKeyCode(WideName(keyMap).c_str(), ModifierIndex(chord),
                                                             chord.key, layer ? owner.data() : nullptr,
                                                             layer ? static_cast<UINT>(owner.size()) : 0);
    owner.back() = 0;
    if (cmd == 0) {
        return std::nullopt;
    }
    return KeyAssignment{keyMap, cmd, layer ? kmtools::ToUtf8(owner.data()) : keyMap};
}


}  // namespace keymap_tool

#include "tools/keymap/assignment_probe.h"

#include <array>
#include <set>

#include "tools/keymap/key_names.h"
#include "tools/keymap/stored_lists.h"
#include "tools/common/wide_text.h"

namespace keymap_tool {

namespace {

// Keyboard keys are virtual keys, all below 0x100; most jog keys lie in the
// same range, and the stored lists name any other code that may be assigned.
constexpr UINT kEveryVirtualKey = 0x100;

std::set<UINT> KeysToProbe(const StoredFiles& files, Family family, const std::string& module)
{
    std::set<UINT> keys;
    for (UINT key = 0; key < kEveryVirtualKey; ++key) {
        keys.insert(key);
    }
    for (const auto& entries : {FactoryEntries(files, family, module), LoadedEntries(files, family, module)}) {
        for (const StoredEntry& entry : entries) {
            keys.insert(entry.key);
        }
    }
    return keys;
}

}  // namespace

std::vector<Assignment> ProbeAssignments(MapperHost& host, Family family, const std::string& module)
{
    CBaseKeyMapManager& manager = host.Manager(family);
    const kmtools::WideString name(module.begin(), module.end());
    const std::set<UINT> keys = KeysToProbe(host.Stored(), family, module);
    std::vector<Assignment> found;
    for (const UINT modifier : ModifierIndices(family)) {
        for (const UINT key : keys) {
            std::array<WCHAR, 128> owner{};
            const UINT cmd =
                manager.GetCmdFromVKeyCode(name.c_str(), modifier, key, owner.data(), static_cast<UINT>(owner.size()));
            owner.back() = 0;
            if (cmd != 0) {
                found.push_back(Assignment{modifier, key, cmd, kmtools::ToUtf8(owner.data())});
            }
        }
    }
    return found;
}

std::string KeyName(Family family, UINT modifier, UINT key)
{
    const KeyChord chord = ChordOfIndex(modifier, key);
    return family == Family::Jog ? JogKeyName(chord) : KeyboardKeyName(chord);
}

}  // namespace keymap_tool

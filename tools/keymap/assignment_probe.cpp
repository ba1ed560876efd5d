#include "tools/keymap/assignment_probe.h"

#include <array>

#include "tools/keymap/key_names.h"
#include "tools/common/wide_text.h"

namespace keymap_tool {

namespace {

// Keyboard keys are virtual keys; the jog keys of our controllers lie in the
// same range of plain codes.
constexpr UINT kProbedKeys = 0x100;

}  // namespace

std::vector<UINT> ModifierIndices(Family family)
{
    if (family == Family::Jog) {
        return {0, 1, 2, 4};
    }
    return {0, 1, 2, 3, 4, 5, 6, 7};
}

std::vector<Assignment> ProbeAssignments(CBaseKeyMapManager& manager, Family family, const std::string& module)
{
    const kmtools::WideString name(module.begin(), module.end());
    std::vector<Assignment> found;
    for (const UINT modifier : ModifierIndices(family)) {
        for (UINT key = 0; key < kProbedKeys; ++key) {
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

// The three modifier kinds with their side-free code and the codes of their
// left and right keys, for the key state and the key map of the stand-in.
#pragma once

#include <array>

#include "platform/win32.h"

namespace kmplatform {

struct ModifierKeys {
    UINT generic;
    UINT left;
    UINT right;
};

inline constexpr std::array<ModifierKeys, 3> kModifierKeys{{
    {VK_SHIFT, VK_LSHIFT, VK_RSHIFT},
    {VK_CONTROL, VK_LCONTROL, VK_RCONTROL},
    {VK_MENU, VK_LMENU, VK_RMENU},
}};

// The side-free codes are consecutive: a dispatch asks for all three, and
// one comparison finds each.
static_assert(kModifierKeys[1].generic == kModifierKeys[0].generic + 1 &&
                  kModifierKeys[2].generic == kModifierKeys[0].generic + 2,
              "the side-free modifier codes follow each other in the table's order");

// The modifier whose side-free code is vk; null for every other key.
constexpr const ModifierKeys* ModifierOfGeneric(UINT vk) noexcept
{
    const UINT offset = vk - kModifierKeys[0].generic;  // wraps for the codes below
    return offset < kModifierKeys.size() ? &kModifierKeys[offset] : nullptr;
}

// The modifier whose left or right key is vk; null for every other key.
constexpr const ModifierKeys* ModifierOfSide(UINT vk) noexcept
{
    for (const ModifierKeys& modifier : kModifierKeys) {
        if (modifier.left == vk || modifier.right == vk) {
            return &modifier;
        }
    }
    return nullptr;
}

}  // namespace kmplatform

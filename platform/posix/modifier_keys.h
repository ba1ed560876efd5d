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

// The modifier whose side-free code is vk; null for every other key.
constexpr const ModifierKeys* ModifierOfGeneric(UINT vk) noexcept
{
    for (const ModifierKeys& modifier : kModifierKeys) {
        if (modifier.generic == vk) {
            return &modifier;
        }
    }
    return nullptr;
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

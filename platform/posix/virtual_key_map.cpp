/*
 * Translates between scan codes, virtual keys and characters by searching the US key tables,
 * leaving out the key that the given layout lacks. MapVirtualKeyExW picks the layout and
 * MapVirtualKeyWithLayout picks the search direction and the form of the result. No state is
 * changed, and 0 stands for no translation.
 */
#include "platform/posix/keyboard_layout.h"
#include "platform/posix/modifier_keys.h"
#include "platform/posix/scan_code_table.h"

namespace kmplatform {
namespace {

// The side-free code of a modifier key, for the map types without sides.
UINT GenericModifier(UINT vk) noexcept
{
    const ModifierKeys* modifier = ModifierOfSide(vk);
    return modifier != nullptr ? modifier->generic : vk;
}

// A generic modifier names its left key when looked up by virtual key.
UINT LeftModifier(UINT vk) noexcept
{
    const ModifierKeys* modifier = ModifierOfGeneric(vk);
    return modifier != nullptr ? modifier->left : vk;
}

bool HasKey(const KeyboardLayout& layout, const KeyDefinition& key) noexcept
{
    // No row has scan code 0, so a layout with missingScanCode 0 keeps every key.
    return key.scanCode != layout.missingScanCode;
}

const KeyDefinition* FindByScanCode(const KeyboardLayout& layout, UINT scanCode) noexcept
{
    for (const KeyDefinition& key : UsLayoutKeys()) {
        // The prefix takes part in the comparison, which keeps 0x1D and 0xE01D apart as left and
        // right control.
        if (key.scanCode == scanCode && HasKey(layout, key)) {
            return &key;
        }
    }
    return nullptr;
}

const KeyDefinition* FindByVirtualKey(const KeyboardLayout& layout, UINT vk) noexcept
{
    // The tables list modifiers by side only, so VK_SHIFT is searched as VK_LSHIFT and found at
    // 0x2A.
    const UINT wanted = LeftModifier(vk);
    for (const auto keys : {UsLayoutKeys(), NumLockKeys()}) {
        for (const KeyDefinition& key : keys) {
            if (key.virtualKey == wanted && HasKey(layout, key)) {
                return &key;
            }
        }
    }
    return nullptr;
}

}  // namespace

UINT MapVirtualKeyWithLayout(const KeyboardLayout& layout, UINT code, UINT mapType) noexcept
{
    constexpr UINT kPrefixlessScanCode = 0xFF;
    const KeyDefinition* key = nullptr;
    switch (mapType) {
    case MAPVK_VK_TO_VSC:
        key = FindByVirtualKey(layout, code);
        // The mask drops the 0xE0 prefix, so VK_RCONTROL at 0xE01D gives 0x1D, the same as
        // VK_LCONTROL.
        return key != nullptr ? key->scanCode & kPrefixlessScanCode : 0;
    case MAPVK_VSC_TO_VK:
        key = FindByScanCode(layout, code);
        // Scan code 0xE038 finds VK_RMENU and gives VK_MENU here, while MAPVK_VSC_TO_VK_EX keeps
        // VK_RMENU.
        return key != nullptr ? GenericModifier(key->virtualKey) : 0;
    case MAPVK_VK_TO_CHAR:
        key = FindByVirtualKey(layout, code);
        return key != nullptr ? key->character : 0;
    case MAPVK_VSC_TO_VK_EX:
        key = FindByScanCode(layout, code);
        return key != nullptr ? key->virtualKey : 0;
    default:
        return 0;
    }
}

}  // namespace kmplatform

extern "C" {

UINT WINAPI MapVirtualKeyExW(UINT uCode, UINT uMapType, HKL dwhkl)
{
    const kmplatform::KeyboardLayout* layout = kmplatform::FindKeyboardLayout(dwhkl);
    return kmplatform::MapVirtualKeyWithLayout(
        layout != nullptr ? *layout : kmplatform::CurrentKeyboardLayout(), uCode, uMapType);
}

}  // extern "C"

/*
 * Replaces an input method's placeholder key before the lookup reads wParam, and takes the
 * modifier index from the live keyboard.
 */
#include "keymap/keyboard_key_traits.h"

#include "keyboard/key_map_manager.h"

namespace keymap {

void KeyboardKeyTraits::PrepareRecord(KeyDispatchInfo& info) noexcept
{
    if (info.wParam != VK_PROCESSKEY) {
        return;
    }
    // An lParam of 0x001E0001 gives scan code 0x1E.
    const UINT scanCode = static_cast<UINT>((static_cast<ULONG_PTR>(info.lParam) >> 16) & 0xFFu);
    info.wParam = MapVirtualKeyExW(scanCode, MAPVK_VSC_TO_VK, GetKeyboardLayout(0));
}

UINT KeyboardKeyTraits::DispatchModifier(const KeyDispatchInfo& /*info*/) noexcept
{
    return CKeyMapManager::GetAktModifier(nullptr, nullptr, nullptr);
}

}  // namespace keymap

#include "keymap/modifier_combination.h"

namespace keymap {

namespace {

// The most significant bit of a key state: down.
bool IsDown(SHORT state) noexcept
{
    return state < 0;
}

// Held now: the asynchronous state.
bool IsKeyDown(int virtualKey) noexcept
{
    return IsDown(GetAsyncKeyState(virtualKey));
}

// Down as of the last message the calling thread read.
bool IsKeyDownForThread(int virtualKey) noexcept
{
    return IsDown(GetKeyState(virtualKey));
}

constexpr WPARAM kKeyCodeCount = 256;

}  // namespace

UINT HeldModifierIndex(int* shift, int* ctrl, int* alt) noexcept
{
    const bool shiftHeld = IsKeyDown(VK_SHIFT);
    const bool altHeld = IsKeyDown(VK_MENU);
    const bool ctrlHeld = IsKeyDown(VK_CONTROL);
    StoreModifierFlag(shift, shiftHeld);
    StoreModifierFlag(ctrl, ctrlHeld);
    StoreModifierFlag(alt, altHeld);
    return ModifierIndexOf(shiftHeld, ctrlHeld, altHeld);
}

UINT DispatchedModifierIndex(UINT message, WPARAM key) noexcept
{
    const bool keyDown = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    if (!keyDown || key == 0 || key >= kKeyCodeCount || !IsKeyDownForThread(static_cast<int>(key))) {
        return HeldModifierIndex(nullptr, nullptr, nullptr);
    }
    return ModifierIndexOf(IsKeyDownForThread(VK_SHIFT), IsKeyDownForThread(VK_CONTROL),
                           IsKeyDownForThread(VK_MENU));
}

}  // namespace keymap

#include "keymap/modifier_combination.h"

namespace keymap {

namespace {

// The most significant bit of the asynchronous state: held now.
bool IsKeyDown(int virtualKey) noexcept
{
    return GetAsyncKeyState(virtualKey) < 0;
}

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

}  // namespace keymap

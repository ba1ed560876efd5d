#include "platform/posix/failure.h"
#include "platform/posix/key_state.h"
#include "platform/posix/keyboard_layout.h"

namespace {

constexpr UINT kExtendedPrefix = 0xE000;

// The virtual key that a keyboard input names: its wVk, or with
// KEYEVENTF_SCANCODE the key of its scan code in the current layout.
UINT VirtualKeyOf(const KEYBDINPUT& input) noexcept
{
    if ((input.dwFlags & KEYEVENTF_SCANCODE) == 0) {
        return input.wVk;
    }
    const UINT prefix = (input.dwFlags & KEYEVENTF_EXTENDEDKEY) != 0 ? kExtendedPrefix : 0;
    return kmplatform::MapVirtualKeyWithLayout(kmplatform::CurrentKeyboardLayout(), prefix | input.wScan,
                                               MAPVK_VSC_TO_VK_EX);
}

void Apply(const INPUT& input) noexcept
{
    // A Unicode input types a character without any key going down.
    if (input.type != INPUT_KEYBOARD || (input.ki.dwFlags & KEYEVENTF_UNICODE) != 0) {
        return;
    }
    kmplatform::RecordKeyEvent(VirtualKeyOf(input.ki), (input.ki.dwFlags & KEYEVENTF_KEYUP) == 0);
}

}  // namespace

extern "C" {

UINT WINAPI SendInput(UINT cInputs, INPUT* pInputs, int cbSize)
{
    if (cbSize != static_cast<int>(sizeof(INPUT)) || (pInputs == nullptr && cInputs != 0)) {
        return static_cast<UINT>(kmplatform::FailWith(ERROR_INVALID_PARAMETER));
    }
    for (UINT index = 0; index < cInputs; ++index) {
        Apply(pInputs[index]);
    }
    return cInputs;
}

}  // extern "C"

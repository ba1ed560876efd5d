// What makes a key map a keyboard key map: its sections, the live keyboard
// as the source of the modifier combination, lookups under the whole key
// code, and the translation of an input method's VK_PROCESSKEY.
#pragma once

#include "keymap/key_dispatch_info.h"
#include "platform/win32.h"

namespace keymap {

struct KeyboardKeyTraits {
    static constexpr const WCHAR* kUserSectionPrefix = TEXT("KEYBOARD_");
    static constexpr const WCHAR* kFactorySectionPrefix = TEXT("KEYBOARD_FACTORY_");
    static constexpr DWORD kLookupMask = 0xFFFFFFFFu;

    // A record whose key is VK_PROCESSKEY names no key: its wParam becomes the
    // virtual key of the scan code in lParam bits 16 to 23, under the calling
    // thread's layout, also when that is 0. The record keeps the change.
    static void PrepareRecord(KeyDispatchInfo& info) noexcept;

    // The modifier keys held at this moment.
    static UINT DispatchModifier(const KeyDispatchInfo& info) noexcept;
};

}  // namespace keymap

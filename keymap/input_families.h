// The input families: the keyboard and the jog controller. Each family is one
// traits struct, and the traits structs are all here. The key map template
// (keymap/key_map_impl.h) and the manager template
// (manager/key_map_manager_impl.h) take a family as their parameter; nothing
// else tells the families apart.
//
// A family supplies:
//   kUserSectionPrefix, kFactorySectionPrefix
//                       the sections of its key maps ("<prefix><name>");
//   kLookupMask         the bits of a key code that a lookup compares;
//   PrepareRecord()     the step that readies a dispatched record before its
//                       key is looked up;
//   DispatchModifier()  the modifier index under which a dispatched key is
//                       looked up;
//   AcceptsMessage()    the messages that its manager's dispatch and
//                       IsKeyHandled act on;
//   kTopLayerFirst      whether its manager's DispatchVKey offers the key to
//                       the top layer before the module's key map;
//   ClearReservedKeys() removes from a key map freshly filled from the
//                       settings store or the factory assignments the keys
//                       that the family keeps for itself (the keyboard's
//                       layout key; the jog keeps none).
#pragma once

#include "keymap/base_key_map.h"
#include "keymap/modifier_combination.h"
#include "platform/win32.h"
#include "stored_format/stored_names.h"

// The window message under which the host passes a jog key: its wParam is a
// jog key code, its lParam the key data, passed on as it is.
constexpr UINT WM_JOGKEY = 0x66D;  // WM_USER + 0x26D

// The jog key code: the key's identity in the low 28 bits and, in bits 28 and
// 29, whether Shift and Ctrl belong to its combination. Bits 30 and 31 carry
// no meaning. There is no Alt bit.
constexpr DWORD JOGKEY_CODEMASK = 0x0FFFFFFF;
constexpr DWORD JOGKEY_SHIFT = 0x10000000;
constexpr DWORD JOGKEY_CTRL = 0x20000000;

namespace keymap {

constexpr bool JogCodeHasShift(DWORD code) { return (code & JOGKEY_SHIFT) == JOGKEY_SHIFT; }
constexpr bool JogCodeHasCtrl(DWORD code) { return (code & JOGKEY_CTRL) == JOGKEY_CTRL; }

// The modifier index that a jog key code carries: 0, 1, 2 or 4.
constexpr UINT JogModifierIndex(DWORD code)
{
    return ModifierIndexOf(JogCodeHasShift(code), JogCodeHasCtrl(code), false);
}

// The keyboard: "KEYBOARD_" sections, the modifier keys that went with a
// key-down message the thread read, else those held at the moment of
// dispatch (DispatchedModifierIndex), lookups under the whole key code, the translation of an input
// method's VK_PROCESSKEY, every message accepted, the top layer left to
// DispatchTopLayerVKey, and the layout's special key removed from every
// freshly filled key map.
struct KeyboardFamily {
    static constexpr const WCHAR* kUserSectionPrefix = stored_format::kKeyboardSectionPrefix.WideText();
    static constexpr const WCHAR* kFactorySectionPrefix = stored_format::kKeyboardFactorySectionPrefix.WideText();
    static constexpr DWORD kLookupMask = 0xFFFFFFFFu;
    static constexpr bool kTopLayerFirst = false;

    // A record whose key is VK_PROCESSKEY names no key: its wParam becomes the
    // virtual key of the scan code in lParam bits 16 to 23, under the calling
    // thread's layout, also when that is 0. The record keeps the change.
    static void PrepareRecord(KeyDispatchInfo& info) noexcept
    {
        if (info.wParam != VK_PROCESSKEY) {
            return;
        }
        const UINT scanCode = static_cast<UINT>((static_cast<ULONG_PTR>(info.lParam) >> 16) & 0xFFu);
        info.wParam = MapVirtualKeyExW(scanCode, MAPVK_VSC_TO_VK, GetKeyboardLayout(0));
    }

    static UINT DispatchModifier(const KeyDispatchInfo& info) noexcept
    {
        return DispatchedModifierIndex(info.message, info.wParam);
    }

    // The keyboard manager passes every message on as it comes.
    static constexpr bool AcceptsMessage(UINT /*nMessage*/) noexcept { return true; }

    // Removes the layout's special key on a Japanese system (keyboard/layout_key.h).
    static void ClearReservedKeys(CBaseKeyMap& keyMap) noexcept;
};

// The jog controller: "JOG_" sections, the modifier combination carried by
// the key code itself (the keyboard is never read), lookups under the code's
// low 28 bits, no rewriting of the record, WM_JOGKEY as the only message, the
// top layer asked first by DispatchVKey, and freshly filled key maps kept
// exactly as the settings store filled them.
struct JogFamily {
    static constexpr const WCHAR* kUserSectionPrefix = stored_format::kJogSectionPrefix.WideText();
    static constexpr const WCHAR* kFactorySectionPrefix = stored_format::kJogFactorySectionPrefix.WideText();
    static constexpr DWORD kLookupMask = JOGKEY_CODEMASK;
    static constexpr bool kTopLayerFirst = true;

    // The command service sees the record as the manager filled it, flag bits included.
    static void PrepareRecord(KeyDispatchInfo& /*info*/) noexcept {}

    static UINT DispatchModifier(const KeyDispatchInfo& info) noexcept
    {
        return JogModifierIndex(static_cast<DWORD>(info.wParam));
    }

    static constexpr bool AcceptsMessage(UINT nMessage) noexcept { return nMessage == WM_JOGKEY; }

    // A jog controller has no layout-dependent key to keep free.
    static void ClearReservedKeys(CBaseKeyMap& /*keyMap*/) noexcept {}
};

}  // namespace keymap

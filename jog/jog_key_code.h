// The jog key code: the key's identity in the low 28 bits and, in bits 28 and
// 29, whether Shift and Ctrl belong to its combination. Bits 30 and 31 carry
// no meaning. There is no Alt bit.
#pragma once

#include "keymap/modifier_combination.h"
#include "platform/win32.h"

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

}  // namespace keymap

// The value of one hexadecimal digit of either case, as the assignment lists
// and the system's language numbers write them.
#pragma once

#include <optional>

#include "platform/win32.h"

namespace keymap {

// For wide characters and for the settings files' single bytes alike.
template <class Char>
constexpr std::optional<DWORD> HexDigitValue(Char ch) noexcept
{
    if (ch >= Char('0') && ch <= Char('9')) {
        return static_cast<DWORD>(ch - Char('0'));
    }
    if (ch >= Char('A') && ch <= Char('F')) {
        return static_cast<DWORD>(ch - Char('A')) + 10u;
    }
    if (ch >= Char('a') && ch <= Char('f')) {
        return static_cast<DWORD>(ch - Char('a')) + 10u;
    }
    return std::nullopt;
}

}  // namespace keymap

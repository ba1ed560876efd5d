// The value of one hexadecimal digit of either case, as the assignment lists
// and the system's language numbers write them.
#pragma once

#include <optional>

#include "platform/win32.h"

namespace keymap {

constexpr std::optional<DWORD> HexDigitValue(WCHAR ch) noexcept
{
    if (ch >= WCHAR('0') && ch <= WCHAR('9')) {
        return static_cast<DWORD>(ch - WCHAR('0'));
    }
    if (ch >= WCHAR('A') && ch <= WCHAR('F')) {
        return static_cast<DWORD>(ch - WCHAR('A')) + 10u;
    }
    if (ch >= WCHAR('a') && ch <= WCHAR('f')) {
        return static_cast<DWORD>(ch - WCHAR('a')) + 10u;
    }
    return std::nullopt;
}

}  // namespace keymap

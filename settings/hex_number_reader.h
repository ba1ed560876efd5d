// The number reader shared by the settings reader and the settings store, so
// that both read every stored number alike.
//
// Reads upper-case hexadecimal digits from text and skips every other
// character (lower-case letters, blanks, signs, an "0x" prefix's x); ',', ';'
// or NUL end the number. Only the last 8 digits count; no digit reads as 0.
#pragma once

#include <cstdint>
#include <string_view>

namespace kmsettings {

// Reads from the start of text; the end of text ends the number like a NUL.
template <typename Char>
std::uint32_t ReadHexNumber(std::basic_string_view<Char> text)
{
    std::uint32_t value = 0;
    for (const Char ch : text) {
        if (ch >= Char('0') && ch <= Char('9')) {
            value = value * 16u + static_cast<std::uint32_t>(ch - Char('0'));
        } else if (ch >= Char('A') && ch <= Char('F')) {
            value = value * 16u + 10u + static_cast<std::uint32_t>(ch - Char('A'));
        } else if (ch == Char(',') || ch == Char(';') || ch == Char('\0')) {
            break;
        }
    }
    return value;
}

}  // namespace kmsettings

// The number reader shared by the settings reader and the settings store, so
// that both read every stored number alike.
//
// Reads upper-case hexadecimal digits from text and skips every other
// character (lower-case letters, blanks, signs, an "0x" prefix's x); ',' ends
// the number and is consumed, ';' or NUL end it and are not. Only the last 8
// digits count. Returns whether any digit was read; value receives 0 when none was.
#pragma once

#include <cstdint>
#include <string_view>

namespace kmsettings {

struct HexNumber {
    std::uint32_t value = 0;
    bool hasDigits = false;
    std::size_t consumed = 0;  // characters taken, including a ',' that ended the number
};

// Reads from the start of text; the end of text ends the number like a NUL.
template <typename Char>
HexNumber ReadHexNumber(std::basic_string_view<Char> text)
{
    HexNumber result;
    std::uint32_t accumulator = 0;
    std::size_t position = 0;
    for (; position < text.size(); ++position) {
        const Char ch = text[position];
        if (ch >= Char('0') && ch <= Char('9')) {
            accumulator = accumulator * 16u + static_cast<std::uint32_t>(ch - Char('0'));
            result.hasDigits = true;
        } else if (ch >= Char('A') && ch <= Char('F')) {
            accumulator = accumulator * 16u + 10u + static_cast<std::uint32_t>(ch - Char('A'));
            result.hasDigits = true;
        } else if (ch == Char(',')) {
            ++position;
            break;
        } else if (ch == Char(';') || ch == Char('\0')) {
            break;
        }
    }
    result.consumed = position;
    if (result.hasDigits) {
        result.value = accumulator;
    }
    return result;
}

}  // namespace kmsettings

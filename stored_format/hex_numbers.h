// The hexadecimal numbers of the stored format, each rule of reading them in
// one place:
//   HexDigitValue       one digit of either case
//   ReadStoredNumber    a number value (a table's "_DW" count among them)
//   ScanHexNumber       a number the way the format "%x" scans it (the
//                       system's language numbers)
//   the entries' codes  exactly eight digits of either case (entry_syntax.h)
// and of writing them: FormatStoredNumber for a number value, AppendHex8 for
// an entry's codes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win32.h"

namespace stored_format {

// The value of one hexadecimal digit of either case, for wide characters and
// for the settings files' single bytes alike.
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

// The number reader of the settings reader, the settings store and the tool,
// so that all of them read every stored number alike: upper-case hexadecimal
// digits count and every other character (lower-case letters, blanks, signs,
// an "0x" prefix's x) is skipped; ',', ';', NUL or the end of text end the
// number. Only the last 8 digits count; no digit reads as 0.
template <typename Char>
constexpr std::uint32_t ReadStoredNumber(std::basic_string_view<Char> text) noexcept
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

// The file text of a number value: upper-case hexadecimal digits without
// prefix or leading zeros.
std::string FormatStoredNumber(DWORD number);

// Appends exactly eight upper-case hexadecimal digits of value.
void AppendHex8(std::basic_string<WCHAR>& text, DWORD value);

// Skips leading white space, takes an optional sign and an optional "0x" or
// "0X", then hexadecimal digits in either case up to the first other
// character; a '-' negates the value. The value modulo 2^32, or nothing when
// no digit was read.
std::optional<DWORD> ScanHexNumber(std::basic_string_view<WCHAR> text) noexcept;

}  // namespace stored_format

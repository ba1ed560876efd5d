/*
 * Reads a hexadecimal number from the front of a text by shortening one view past white space,
 * sign, prefix and digits in turn. Text behind the last digit is ignored.
 */
#include "keyboard/hex_scan.h"

#include "keymap/hex_digit.h"

namespace keyboard {

namespace {

using WideView = std::basic_string_view<WCHAR>;

bool IsSpace(WCHAR ch)
{
    // The range from tab to carriage return also covers line feed, vertical tab and form feed.
    return ch == WCHAR(' ') || (ch >= WCHAR('\t') && ch <= WCHAR('\r'));
}

// Drops a "0x" prefix only when a digit follows it: "0x" alone reads as 0.
WideView SkipPrefix(WideView text)
{
    // The size test comes first because text[2] is read last.
    const bool hasPrefix = text.size() > 2 && text[0] == WCHAR('0') &&
                           (text[1] == WCHAR('x') || text[1] == WCHAR('X')) && keymap::HexDigitValue(text[2]);
    return hasPrefix ? text.substr(2) : text;
}

}  // namespace

std::optional<DWORD> ScanHexNumber(WideView text) noexcept
{
    while (!text.empty() && IsSpace(text.front())) {
        text.remove_prefix(1);
    }
    const bool negative = !text.empty() && text.front() == WCHAR('-');
    if (!text.empty() && (text.front() == WCHAR('-') || text.front() == WCHAR('+'))) {
        text.remove_prefix(1);
    }
    text = SkipPrefix(text);
    std::optional<DWORD> value;
    for (; !text.empty(); text.remove_prefix(1)) {
        const std::optional<DWORD> digit = keymap::HexDigitValue(text.front());
        if (!digit) {
            break;
        }
        // Unsigned arithmetic drops the high digits: "123456789" gives 0x23456789.
        value = value.value_or(0) * 16u + *digit;
    }
    if (value && negative) {
        // Wraps modulo 2^32: "-1" gives 0xFFFFFFFF.
        value = 0u - *value;
    }
    return value;
}

}  // namespace keyboard

/*
 * Turns DWORDs into upper-case hexadecimal text and scans such text back, working on unsigned
 * values throughout, so that overflow wraps modulo 2^32.
 */
#include "stored_format/hex_numbers.h"

namespace stored_format {

namespace {

using WideView = std::basic_string_view<WCHAR>;

constexpr char kUpperDigits[] = "0123456789ABCDEF";

bool IsSpace(WCHAR ch)
{
    return ch == WCHAR(' ') || (ch >= WCHAR('\t') && ch <= WCHAR('\r'));
}

// Drops a "0x" prefix only when a digit follows it: "0x" alone reads as 0.
WideView SkipPrefix(WideView text)
{
    // The size test comes first because text[2] is read last; in "0xG" the prefix stays, and the
    // scan then reads the 0 and stops at the x.
    const bool hasPrefix = text.size() > 2 && text[0] == WCHAR('0') &&
                           (text[1] == WCHAR('x') || text[1] == WCHAR('X')) && HexDigitValue(text[2]);
    return hasPrefix ? text.substr(2) : text;
}

}  // namespace

std::string FormatStoredNumber(DWORD number)
{
    std::string text;
    // The body runs before the test so that 0 gives "0". The lowest digit comes first, hence the
    // insertion at the front: 26 gives "A", then "1A".
    do {
        text.insert(text.begin(), kUpperDigits[number % 16]);
        number /= 16;
    } while (number != 0);
    return text;
}

void AppendHex8(std::basic_string<WCHAR>& text, DWORD value)
{
    for (int shift = 28; shift >= 0; shift -= 4) {
        text.push_back(static_cast<WCHAR>(kUpperDigits[(value >> shift) & 0xFu]));
    }
}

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
    // Stays empty until a digit is read, which tells "0" from a text without digits.
    std::optional<DWORD> value;
    for (; !text.empty(); text.remove_prefix(1)) {
        const std::optional<DWORD> digit = HexDigitValue(text.front());
        if (!digit) {
            break;
        }
        value = value.value_or(0) * 16u + *digit;
    }
    if (value && negative) {
        // Unsigned subtraction wraps: "-1" gives 0xFFFFFFFF.
        value = 0u - *value;
    }
    return value;
}

}  // namespace stored_format

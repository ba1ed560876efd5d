/*
 * Reads a command number digit by digit, after checking length and characters so that the loop
 * needs no error path, and formats numbers back as text.
 */
#include "tools/keymap/command_numbers.h"

#include <cstdio>

namespace keymap_tool {

std::optional<UINT> ReadCommandNumber(std::string_view text)
{
    const bool hex = text.size() > 2 && (text.starts_with("0x") || text.starts_with("0X"));
    const std::string_view digits = hex ? text.substr(2) : text;
    const std::string_view allowed = hex ? "0123456789abcdefABCDEF" : "0123456789";
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of(allowed) != std::string_view::npos) {
        return std::nullopt;
    }
    UINT value = 0;
    for (const char digit : digits) {
        // Setting bit 0x20 folds upper case to lower, so 'F' and 'f' both give 15; "0x1F" becomes
        // 1, then 1 * 16 + 15 = 31.
        const UINT figure = digit <= '9' ? static_cast<UINT>(digit - '0')
                                         : static_cast<UINT>((digit | 0x20) - 'a' + 10);
        value = value * (hex ? 16u : 10u) + figure;
    }
    return value;
}

std::string Hex4(UINT value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

}  // namespace keymap_tool

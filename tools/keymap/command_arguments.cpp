/*
 * Checks module names, key names and command numbers given as arguments and converts the last two
 * to values. Each check gives back nothing on success, else a ToolError with the exit status and a
 * sentence for the user. The out parameters are written on success only, so a refused argument
 * leaves the caller's value as it was.
 */
#include "tools/keymap/command_arguments.h"

#include <algorithm>
#include <cstdio>

namespace keymap_tool {

std::optional<ToolError> ExpectModule(const MapperHost& host, Family family, const std::string& module)
{
    const std::vector<std::string>& known = host.Modules(family);
    // "TopLayer" passes even when the family's sections don't list it.
    if (std::find(known.begin(), known.end(), module) != known.end() || module == "TopLayer") {
        return std::nullopt;
    }
    std::string list;
    for (const std::string& name : known) {
        list += (list.empty() ? "" : ", ") + name;
    }
    return ToolError{kExitFailed, "no module '" + module + "' in " + FamilyName(family) +
                                      " sections; known: " + (list.empty() ? "none" : list)};
}

std::optional<ToolError> ParseKey(Family family, const std::string& name, KeyChord& chord)
{
    const std::optional<KeyChord> parsed = family == Family::Jog ? ParseJogKey(name) : ParseKeyboardKey(name);
    if (!parsed) {
        const char* example = family == Family::Jog ? "'Shift+Jog 0x01'" : "'Ctrl+Shift+F5', 'Shift+/' or '0x41'";
        return ToolError{kExitUsage, "cannot read the key '" + name + "'; write it like " + example};
    }
    chord = *parsed;
    return std::nullopt;
}

std::optional<ToolError> ParseCommandNumber(const std::string& text, UINT& cmd)
{
    // A bare "0x" is too short to count as hexadecimal, so it is refused below for its letter x.
    const bool hex = text.size() > 2 && (text.compare(0, 2, "0x") == 0 || text.compare(0, 2, "0X") == 0);
    const std::string digits = hex ? text.substr(2) : text;
    const char* allowed = hex ? "0123456789abcdefABCDEF" : "0123456789";
    // Five digits are enough for 65535 and give at most 0xFFFFF in hexadecimal, so std::stoul can
    // neither throw nor overflow.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of(allowed) != std::string::npos) {
        return ToolError{kExitUsage, "cannot read the command number '" + text + "'; write it like 0x0101 or 257"};
    }
    const unsigned long value = std::stoul(digits, nullptr, hex ? 16 : 10);
    if (value == 0 || value > 0xFFFF) {
        return ToolError{kExitUsage, "the command number '" + text + "' is out of range; use 1 to 0xFFFF"};
    }
    cmd = static_cast<UINT>(value);
    return std::nullopt;
}

std::string Hex4(UINT value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

}  // namespace keymap_tool

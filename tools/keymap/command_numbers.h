// Command numbers as people write and read them, alike in keymap and in the
// desktop host's dialog: "0x0101" or "257" in, "0x0101" out.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/win32.h"

namespace keymap_tool {

// The highest command number that the tools take: the exported key map file
// and the dialog hold no other.
constexpr UINT kLastCommand = 0xFFFF;

// The number that the text spells, hexadecimal after "0x" and else decimal,
// of at most five digits; nothing when it spells none. Whether it is a
// command (1 to kLastCommand) is the caller's to tell.
std::optional<UINT> ReadCommandNumber(std::string_view text);

// "0x0101": a command number as the tools print it.
std::string Hex4(UINT value);

}  // namespace keymap_tool

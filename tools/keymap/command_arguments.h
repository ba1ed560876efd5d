// Checks and conversions of command arguments shared by the commands.
#pragma once

#include <optional>
#include <string>

#include "tools/keymap/key_names.h"
#include "tools/keymap/mapper_host.h"
#include "tools/keymap/options.h"
#include "tools/keymap/tool_error.h"

namespace keymap_tool {

// A refusal naming the known modules unless the family's sections name the module.
std::optional<ToolError> ExpectModule(const MapperHost& host, Family family, const std::string& module);

// The key that a name spells for the family; a usage error otherwise.
std::optional<ToolError> ParseKey(Family family, const std::string& name, KeyChord& chord);

// A command number: hexadecimal with "0x", else decimal, 1 to 0xFFFF.
std::optional<ToolError> ParseCommandNumber(const std::string& text, UINT& cmd);

std::string Hex4(UINT value);

}  // namespace keymap_tool

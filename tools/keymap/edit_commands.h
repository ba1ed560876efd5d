// The commands that change or exercise key maps: set, unset, reset and press.
// Changes are saved to the user's settings through the managers.
#pragma once

#include <optional>

#include "tools/keymap/mapper_host.h"
#include "tools/keymap/options.h"
#include "tools/keymap/tool_error.h"

namespace keymap_tool {

std::optional<ToolError> SetCommand(const Options& options, MapperHost& host);
std::optional<ToolError> UnsetCommand(const Options& options, MapperHost& host);
std::optional<ToolError> ResetCommand(const Options& options, MapperHost& host);
std::optional<ToolError> PressCommand(const Options& options, MapperHost& host);

}  // namespace keymap_tool

// The reading commands: list and show.
#pragma once

#include <optional>

#include "tools/keymap/mapper_host.h"
#include "tools/keymap/options.h"
#include "tools/keymap/tool_error.h"

namespace keymap_tool {

std::optional<ToolError> ListCommand(const Options& options, MapperHost& host);
std::optional<ToolError> ShowCommand(const Options& options, MapperHost& host);

}  // namespace keymap_tool

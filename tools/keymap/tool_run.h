// One run of the tool over its arguments (without the program name).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/keymap/tool_error.h"

namespace keymap_tool {

std::optional<ToolError> RunTool(const std::vector<std::string>& arguments);

}  // namespace keymap_tool

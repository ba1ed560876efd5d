// keymap demo: the scripted session of the demonstration host, played
// through the tool's own commands on a fresh temporary settings folder.
#pragma once

#include <optional>

#include "tools/keymap/tool_error.h"

namespace keymap_tool {

std::optional<ToolError> DemoCommand();

}  // namespace keymap_tool

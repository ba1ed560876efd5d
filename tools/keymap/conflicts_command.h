// keymap conflicts: keys that the top layer takes before a module's own
// assignment, and entries of one stored list that name the same key twice.
#pragma once

#include <optional>

#include "tools/keymap/mapper_host.h"
#include "tools/keymap/options.h"
#include "tools/keymap/tool_error.h"

namespace keymap_tool {

std::optional<ToolError> ConflictsCommand(const Options& options, MapperHost& host);

}  // namespace keymap_tool

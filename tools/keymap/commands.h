// The commands that work on a started key mapper. Each prints its result to
// standard output and gives a ToolError when the action was refused or the
// arguments do not fit.
#pragma once

#include <optional>

#include "tools/keymap/mapper_host.h"
#include "tools/keymap/options.h"
#include "tools/keymap/tool_error.h"

namespace keymap_tool {

std::optional<ToolError> RunMapperCommand(const Options& options, MapperHost& host);

// Edit for the commands that save key maps, else Read.
Access AccessOf(const std::string& command);

}  // namespace keymap_tool

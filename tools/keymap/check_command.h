// keymap check: reads both settings files as the key mapper would and reports
// every damaged list, count that does not match its list, entry that does not
// follow the syntax, and name the settings store would refuse, with section
// and line. A diagnostic of its own, not the library's reader.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/keymap/options.h"
#include "tools/keymap/reports.h"
#include "tools/keymap/tool_error.h"

namespace keymap_tool {

// The findings of one file's text.
std::vector<Finding> CheckSettingsText(const std::string& text, const std::string& file);

std::optional<ToolError> CheckCommand(const Options& options);

}  // namespace keymap_tool

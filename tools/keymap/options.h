// The tool's command line: global options, the command and its arguments.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/keymap/mapper_host.h"
#include "tools/keymap/settings_folder.h"
#include "tools/keymap/tool_error.h"

namespace keymap_tool {

struct Options {
    SettingsFolder folder;
    std::string command;
    std::vector<std::string> arguments;
    std::optional<std::string> owner;
    Family family = Family::Keyboard;
    bool json = false;
    bool trace = false;
    bool help = false;
};

// The options of argv, with the settings folder from --settings, else the
// environment variable KEYMAP_SETTINGS, else "keymap-settings" in the current
// folder, and the user from --user, else KEYMAP_USER, else "user". A usage
// error when the line does not parse.
std::optional<ToolError> ParseOptions(const std::vector<std::string>& argv, Options& options);

const char* UsageText();

}  // namespace keymap_tool

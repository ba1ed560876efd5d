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
    std::vector<std::string> arguments;  // as many as the command takes
    std::optional<std::string> owner;
    Family family = Family::Keyboard;
    bool json = false;
    bool trace = false;
    std::string help;  // the help that was asked for, else empty
};

// The options of argv, with the settings folder from --settings, else the
// environment variable KEYMAP_SETTINGS, else "keymap-settings" in the current
// folder, and the user from --user, else KEYMAP_USER, else "user". A usage
// error when the line does not parse or the command's arguments do not fit.
std::optional<ToolError> ParseOptions(const std::vector<std::string>& argv, Options& options);

}  // namespace keymap_tool

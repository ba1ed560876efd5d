// The outcome of a command: exit status 0, 1 for a refused or failed action,
// 2 for a usage error, with the message for standard error.
#pragma once

#include <string>

namespace keymap_tool {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

struct ToolError {
    int status;
    std::string message;  // the problem and its fix
};

}  // namespace keymap_tool

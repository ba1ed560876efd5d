#include "tools/keymap/commands.h"

#include <cstdio>
#include <functional>
#include <map>

#include "tools/keymap/conflicts_command.h"
#include "tools/keymap/edit_commands.h"
#include "tools/keymap/read_commands.h"

namespace keymap_tool {

namespace {

struct Command {
    std::function<std::optional<ToolError>(const Options&, MapperHost&)> run;
    Access access;
};

const std::map<std::string, Command>& Commands()
{
    static const std::map<std::string, Command> commands = {
        {"list", {&ListCommand, Access::Read}},
        {"show", {&ShowCommand, Access::Read}},
        {"set", {&SetCommand, Access::Edit}},
        {"unset", {&UnsetCommand, Access::Edit}},
        {"reset", {&ResetCommand, Access::Edit}},
        {"press", {&PressCommand, Access::Read}},
        {"conflicts", {&ConflictsCommand, Access::Read}},
    };
    return commands;
}

}  // namespace

std::optional<ToolError> RunMapperCommand(const Options& options, MapperHost& host)
{
    return Commands().at(options.command).run(options, host);
}

Access AccessOf(const std::string& command) { return Commands().at(command).access; }

}  // namespace keymap_tool

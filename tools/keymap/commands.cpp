#include "tools/keymap/commands.h"

#include <cstdio>
#include <functional>
#include <map>

#include "tools/keymap/conflicts_command.h"
#include "tools/keymap/edit_commands.h"
#include "tools/keymap/read_commands.h"

namespace keymap_tool {

namespace {

using Command = std::function<std::optional<ToolError>(const Options&, MapperHost&)>;

const std::map<std::string, Command>& Commands()
{
    static const std::map<std::string, Command> commands = {
        {"list", &ListCommand},   {"show", &ShowCommand},   {"set", &SetCommand},
        {"unset", &UnsetCommand}, {"reset", &ResetCommand}, {"press", &PressCommand},
        {"conflicts", &ConflictsCommand},
    };
    return commands;
}

}  // namespace

std::optional<ToolError> RunMapperCommand(const Options& options, MapperHost& host)
{
    return Commands().at(options.command)(options, host);
}

}  // namespace keymap_tool

// keymap: the command-line host for people who keep shortcut settings. It
// loads the key mapper by its file name, points the reference host's services
// at one settings folder, registers the modules that the folder's sections
// name and runs one command through the managers' exported interfaces.
//
// Exit status: 0 done, 1 refused or failed, 2 usage error.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tools/common/command_line.h"
#include "tools/keymap/tool_run.h"

namespace {

int Report(const std::optional<keymap_tool::ToolError>& error)
{
    if (!error) {
        return 0;
    }
    std::fprintf(stderr, "keymap: %s\n", error->message.c_str());
    return error->status;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        kmtools::UseUtf8Console();
        return Report(keymap_tool::RunTool(kmtools::Utf8Arguments(argc, argv)));
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "keymap: failed: %s\n", failure.what());
        return keymap_tool::kExitFailed;
    }
}

/*
 * Carries out one run of the tool, from the arguments to an optional error, where an empty result
 * means success. RunTool parses the options, answers help, and sends init and demo off before it
 * asks for an existing settings folder. The check command then works without a mapper host, and
 * the remaining commands run inside one that RunWithMapper starts.
 */
#include "tools/keymap/tool_run.h"

#include <cstdio>
#include <filesystem>

#include "tools/keymap/check_command.h"
#include "tools/keymap/commands.h"
#include "tools/keymap/demo_command.h"
#include "tools/keymap/options.h"
#include "tools/common/library_loader.h"
#include "tools/common/wide_text.h"

namespace keymap_tool {

namespace {

std::optional<ToolError> Init(const Options& options)
{
    std::string problem;
    // The sample is looked for beside the program, so the current directory plays no part.
    if (!InitFolder(options.folder, kmtools::ProgramFolder() / "kmdemo-sample", problem)) {
        return ToolError{kExitFailed, problem};
    }
    std::printf("laid out %s for user %s from the sample factory settings\n",
                kmtools::Utf8Path(options.folder.base).c_str(), options.folder.user.c_str());
    return std::nullopt;
}

// Every command but init and demo works on a folder that init laid out.
std::optional<ToolError> ExpectSettings(const Options& options)
{
    std::error_code failure;
    if (!std::filesystem::is_regular_file(options.folder.FactoryFile(), failure)) {
        return ToolError{kExitFailed, "no settings in " + kmtools::Utf8Path(options.folder.base) +
                                          "; run 'keymap init' or name the folder with --settings"};
    }
    return std::nullopt;
}

std::optional<ToolError> RunWithMapper(const Options& options)
{
    // The host lives until the command has returned its result, so the command can use it
    // throughout.
    MapperHost host(options.folder);
    std::string problem;
    if (!host.Start(options.trace, AccessOf(options.command), problem)) {
        return ToolError{kExitFailed, problem};
    }
    return RunMapperCommand(options, host);
}

}  // namespace

std::optional<ToolError> RunTool(const std::vector<std::string>& arguments)
{
    Options options;
    if (auto error = ParseOptions(arguments, options)) {
        return error;
    }
    // Help is answered before any settings folder is looked at, so it works without one.
    if (!options.help.empty()) {
        std::printf("%s", options.help.c_str());
        return std::nullopt;
    }
    if (options.command == "init") {
        return Init(options);
    }
    if (options.command == "demo") {
        return DemoCommand();
    }
    // This has to come after init, which creates the file that is expected here, and after demo,
    // which is not handed the options at all.
    if (auto error = ExpectSettings(options)) {
        return error;
    }
    return options.command == "check" ? CheckCommand(options) : RunWithMapper(options);
}

}  // namespace keymap_tool

#include "tools/keymap/demo_command.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "tools/keymap/tool_run.h"
#include "tools/common/wide_text.h"

namespace keymap_tool {

namespace {

namespace fs = std::filesystem;

struct DemoStep {
    std::vector<std::string> arguments;
    int status;  // the exit status the step must give
};

// The demonstration host's script: keys of both families, the top layers,
// one edit saved and shown, and the factory state restored.
const std::vector<DemoStep>& DemoScript()
{
    static const std::vector<DemoStep> script = {
        {{"init"}, 0},
        {{"list"}, 0},
        {{"list", "--jog"}, 0},
        {{"press", "Timeline", "Space"}, 0},
        {{"press", "Timeline", "Ctrl+Shift+Z"}, 0},
        {{"press", "Timeline", "Shift+Space"}, 0},
        {{"press", "Mixer", "Ctrl+S"}, 0},
        {{"press", "Browser", "Alt+Enter"}, 0},
        {{"press", "Browser", "F1"}, 0},
        {{"press", "--jog", "Timeline", "Jog 0x01"}, 0},
        {{"press", "--jog", "Timeline", "Shift+Jog 0x01"}, 0},
        {{"press", "--jog", "Timeline", "Ctrl+Jog 0x03"}, 0},
        {{"press", "--jog", "Mixer", "Jog 0x10"}, 0},
        {{"set", "Browser", "F5", "0x0303"}, 0},
        {{"show", "Browser"}, 0},
        {{"press", "Browser", "F5"}, 0},
        {{"conflicts"}, 0},
        {{"check"}, 0},
        {{"show", "Edtor"}, 1},
        {{"reset", "Browser"}, 0},
        {{"show", "Browser"}, 0},
    };
    return script;
}

fs::path FreshFolder()
{
    std::mt19937_64 random(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return fs::temp_directory_path() / ("keymap-demo-" + std::to_string(random() % 1000000000u));
}

bool PlayStep(const DemoStep& step, const std::vector<std::string>& global)
{
    std::string line = "keymap";
    for (const std::string& word : step.arguments) {
        line += word.find(' ') == std::string::npos ? " " + word : " '" + word + "'";
    }
    std::printf("\n$ %s\n", line.c_str());
    std::fflush(stdout);
    std::vector<std::string> arguments = global;
    arguments.insert(arguments.end(), step.arguments.begin(), step.arguments.end());
    const std::optional<ToolError> error = RunTool(arguments);
    if (error) {
        std::printf("keymap: %s\n", error->message.c_str());
    }
    const int status = error ? error->status : 0;
    if (status != step.status) {
        std::printf("UNEXPECTED: exit status %d, not %d\n", status, step.status);
    }
    std::fflush(stdout);
    return status == step.status;
}

}  // namespace

std::optional<ToolError> DemoCommand()
{
    const fs::path folder = FreshFolder();
    std::printf("A session on the fresh settings folder %s\n", kmtools::Utf8Path(folder).c_str());
    const std::vector<std::string> global = {"--settings", kmtools::Utf8Path(folder), "--user", "demo"};
    int failures = 0;
    for (const DemoStep& step : DemoScript()) {
        failures += PlayStep(step, global) ? 0 : 1;
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    if (failures != 0) {
        return ToolError{kExitFailed, std::to_string(failures) + " steps of the demonstration went wrong"};
    }
    std::printf("\nEvery step went as expected.\n");
    return std::nullopt;
}

}  // namespace keymap_tool

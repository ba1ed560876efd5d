// keymap demo, the main job: the demonstration's script of keyboard and jog
// keys (modifiers, the top layers, a command in its checked state, a jog key
// with keyboard keys held), one edit saved, shown and pressed, and the factory
// state restored, each step a command of the tool that must give its status
// and print what it is expected to.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "refhost/reference_host.h"
#include "tools/common/held_keys.h"
#include "tools/common/utf8_text.h"
#include "tools/keymap/commands.h"

namespace keymap_tool {

namespace {

namespace fs = std::filesystem;

// A command that the host's command service reports checked during a step.
struct CheckedCommand {
    const char* module;
    UINT cmd;
};

struct DemoStep {
    std::vector<std::string> arguments;
    int status;                             // the exit status the step must give
    const char* shows;                      // what its output or its error must hold
    std::vector<WORD> held;                 // keyboard keys held while it runs
    std::optional<CheckedCommand> checked;  // a toggle in its checked state fires with toggle 0
};

const std::vector<DemoStep>& DemoScript()
{
    static const std::vector<DemoStep> script = {
        {{"init"}, 0, "from the sample factory settings", {}, {}},
        {{"list"}, 0, "Timeline     title \"Timeline\", flags 0x00000, id 3: none 4, Shift 1, Ctrl 1, Ctrl+Shift 1",
         {}, {}},
        {{"list", "--jog"}, 0, "Timeline     title \"Timeline\", flags 0x00000, id 2: none 3, Shift 2, Ctrl 1", {},
         {}},
        {{"press", "Timeline", "Space"}, 0, "Space fired Timeline command 0x0101 (via Timeline), toggle 1", {}, {}},
        {{"press", "Timeline", "Ctrl+Shift+Z"}, 0, "Ctrl+Shift+Z fired Timeline command 0x0112", {}, {}},
        {{"press", "Timeline", "Shift+Space"}, 0, "Shift+Space fired nothing", {}, {}},
        {{"press", "Mixer", "M"}, 0, "M fired Mixer command 0x0201 (via Mixer), toggle 0", {},
         CheckedCommand{"Mixer", 0x201}},
        {{"press", "Mixer", "Ctrl+S"}, 0, "Ctrl+S fired Project command 0x0801 (via top layer)", {}, {}},
        {{"press", "Browser", "Alt+Enter"}, 0, "Alt+Enter fired Browser command 0x0302 (via Browser)", {}, {}},
        {{"press", "Browser", "F1"}, 0, "F1 fired Help command 0x0901 (via top layer)", {}, {}},
        {{"press", "--jog", "Timeline", "Jog 0x01"}, 0, "Jog 0x01 fired Timeline command 0x0121", {}, {}},
        {{"press", "--jog", "Timeline", "Shift+Jog 0x01"}, 0, "Shift+Jog 0x01 fired Timeline command 0x0124", {}, {}},
        {{"press", "--jog", "Timeline", "Ctrl+Jog 0x03"}, 0, "Ctrl+Jog 0x03 fired Timeline command 0x0126", {}, {}},
        // A jog key carries its own modifiers: the keyboard's Ctrl held plays no part.
        {{"press", "--jog", "Mixer", "Jog 0x02"}, 0, "Jog 0x02 fired Mixer command 0x0212", {VK_LCONTROL}, {}},
        {{"press", "--jog", "Mixer", "Jog 0x10"}, 0, "Jog 0x10 fired Timeline command 0x0105", {}, {}},
        {{"set", "Browser", "F5", "0x0303"}, 0, "F5 in Browser now fires 0x0303", {}, {}},
        {{"show", "Browser"}, 0, "F5                 0x0303  user", {}, {}},
        {{"press", "Browser", "F5"}, 0, "F5 fired Browser command 0x0303 (via Browser)", {}, {}},
        {{"conflicts"}, 0, "no conflicts", {}, {}},
        {{"check"}, 0, "", {}, {}},
        {{"show", "Edtor"}, 1, "no module 'Edtor' in KEYBOARD sections; known: Browser, Mixer, Timeline", {}, {}},
        {{"reset", "Browser"}, 0, "Browser restored to the factory assignments", {}, {}},
        {{"show", "Browser"}, 0, "Enter              0x0301  factory", {}, {}},
    };
    return script;
}

fs::path FreshFolder()
{
    std::mt19937_64 random(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return fs::temp_directory_path() / ("keymap-demo-" + std::to_string(random() % 1000000000u));
}

std::string HeldKeyName(WORD key)
{
    switch (key) {
    case VK_LSHIFT:
        return "Shift";
    case VK_LCONTROL:
        return "Ctrl";
    case VK_LMENU:
        return "Alt";
    default:
        return KeyboardKeyName(KeyChord{key});
    }
}

// The step as the transcript shows it: the command line and what else holds
// while it runs.
std::string StepLine(const DemoStep& step)
{
    std::string line = "keymap";
    for (const std::string& word : step.arguments) {
        line += word.find(' ') == std::string::npos ? " " + word : " '" + word + "'";
    }
    for (const WORD key : step.held) {
        line += "    # " + HeldKeyName(key) + " held on the keyboard";
    }
    if (step.checked) {
        line += "    # " + std::string(step.checked->module) + " " + Hex4(step.checked->cmd) + " checked";
    }
    return line;
}

// Runs the step's command as a user would, with its keys held and its
// command checked, and tells what went other than expected.
std::vector<std::string> PlayStep(const DemoStep& step, const std::vector<std::string>& global)
{
    std::printf("\n$ %s\n", StepLine(step).c_str());
    std::fflush(stdout);
    std::vector<std::string> arguments = global;
    arguments.insert(arguments.end(), step.arguments.begin(), step.arguments.end());
    std::vector<std::string> unexpected;
    const kmtools::HeldKeys held(step.held);
    if (!held.Pressed()) {
        return {"the system refused to hold the keys"};
    }
    const kmtools::WideString checkedModule = kmtools::FromUtf8(step.checked ? step.checked->module : "");
    if (step.checked) {
        RefHost_SetCommandChecked(checkedModule.c_str(), step.checked->cmd, TRUE);
    }
    std::string printed;
    Outcome outcome;
    {
        const OutputCopy copy;
        outcome = RunTool(arguments);
        printed = copy.Text();
    }
    if (step.checked) {
        RefHost_SetCommandChecked(checkedModule.c_str(), step.checked->cmd, FALSE);
    }
    if (outcome) {
        std::printf("keymap: %s\n", outcome->message.c_str());
        printed += outcome->message;
    }
    const int status = outcome ? outcome->status : 0;
    if (status != step.status) {
        unexpected.push_back("exit status " + std::to_string(status) + ", not " + std::to_string(step.status));
    }
    if (printed.find(step.shows) == std::string::npos) {
        unexpected.push_back(std::string("it should have said: ") + step.shows);
    }
    return unexpected;
}

}  // namespace

Outcome DemoCommand(const Options&)
{
    const fs::path folder = FreshFolder();
    std::printf("A session on the fresh settings folder %s\n", kmtools::Utf8Path(folder).c_str());
    const std::vector<std::string> global = {"--settings", kmtools::Utf8Path(folder), "--user", "demo"};
    int failures = 0;
    for (const DemoStep& step : DemoScript()) {
        const std::vector<std::string> unexpected = PlayStep(step, global);
        for (const std::string& what : unexpected) {
            std::printf("UNEXPECTED: %s\n", what.c_str());
        }
        std::fflush(stdout);
        failures += unexpected.empty() ? 0 : 1;
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    if (failures != 0) {
        return ToolError{kExitFailed, "demo-failed", std::to_string(failures) + " steps of the demonstration went wrong"};
    }
    std::printf("\nEvery step went as expected.\n");
    return std::nullopt;
}

}  // namespace keymap_tool

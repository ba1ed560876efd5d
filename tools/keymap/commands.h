// keymap's commands. One table (commands.cpp) names each command with its
// summary, arguments and options, what it needs to run, and its handler; the
// help text and the parsing of the command line come from it. A handler
// prints its result to standard output and gives a ToolError when the action
// was refused or the arguments do not fit.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/win32.h"
#include "tools/keymap/command_numbers.h"
#include "tools/keymap/key_names.h"
#include "tools/keymap/mapper_host.h"
#include "tools/keymap/reports.h"
#include "tools/keymap/settings_folder.h"

namespace keymap_tool {

// Exit status: 0 done, 1 refused or failed, 2 usage error.
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// A refusal: the exit status, a code that scripts can test (stable across
// releases, unlike the sentence), and the problem with its fix for people.
struct ToolError {
    int status;
    const char* code;     // "unknown-module", "bad-key", "usage", ...
    std::string message;  // the problem and its fix
    std::vector<FileProblem> problems = {};  // a file refused whole: each of its problems
};

// What a command ends with: nothing when it did its work.
using Outcome = std::optional<ToolError>;

// With --json a run prints one JSON document on standard output, whether it
// did its work or not:
//   {"format": "keymap-result/1", "keymap": "<release>", "command": "show",
//    "result": <the report>, "error": {"code", "status", "message", "problems"}}
// "result" is left out when the command made no report, "error" when it did
// its work. While a JsonRun lives, the reports are kept for that document
// instead of being printed.
class JsonRun {
public:
    explicit JsonRun(const std::string& command);
    ~JsonRun();
    JsonRun(const JsonRun&) = delete;
    JsonRun& operator=(const JsonRun&) = delete;

    // Prints the document: the report kept, and the outcome's error.
    void Finish(const Outcome& outcome);

private:
    std::unique_ptr<struct JsonRunState> m_state;
};

// The command line: global options, the command and its arguments. The
// settings folder comes from --settings, else the environment variable
// KEYMAP_SETTINGS, else "keymap-settings" in the current folder; the user
// from --user, else KEYMAP_USER, else "user".
struct Options {
    SettingsFolder folder;
    std::string command;
    std::vector<std::string> arguments;  // as many as the command takes
    std::optional<std::string> owner;
    Family family = Family::Keyboard;
    bool json = false;
    bool trace = false;
    bool force = false;          // set: keep an owner that names no module
    bool followFactory = false;  // reset: drop the user's lists instead
    bool changes = false;        // export: only the key maps that differ from the factory's
    bool dryRun = false;         // import: check the file, write nothing
    bool list = false;           // restore-backup: list the backups, put none back
    std::optional<std::string> output;  // export, render: the file (render --all-modules: the folder) to write
    std::optional<std::string> modifiers;  // render: the one combination to draw, "Ctrl+Shift"; "none" for none
    bool allModifiers = false;            // render: all eight combinations
    bool allModules = false;              // render: one page per key map and an index
};

// What a command needs before its handler runs: nothing; a settings folder
// that 'keymap init' laid out; or, on such a folder, the key mapper started
// with every module registered, for reading or, inside the settings hold,
// for an edit.
enum class Needs { Nothing, SettingsFolder, ReadingMapper, EditingMapper };

// The options that a command takes besides the global ones.
enum CommandOption : unsigned {
    kJogOption = 1u,
    kJsonOption = 2u,
    kOwnerOption = 4u,
    kForceOption = 8u,
    kFollowFactoryOption = 16u,
    kRemovedOption = 32u,
    kChangesOption = 64u,
    kDryRunOption = 128u,
    kOutputOption = 256u,
    kModifiersOption = 512u,
    kAllOption = 1024u,
    kAllModulesOption = 2048u,
    kListOption = 4096u,
};

// What follows an option on the command line: nothing (a flag), a file's
// path, or other text.
enum class OptionValue { None, File, Text };

// Each option's name on the command line and its value: the parser and the
// completion script both take them from here.
struct CommandOptionName {
    CommandOption bit;
    const char* name;
    OptionValue value = OptionValue::None;
};
constexpr CommandOptionName kCommandOptionNames[] = {
    {kJogOption, "--jog"},
    {kJsonOption, "--json"},
    {kOwnerOption, "--owner", OptionValue::Text},
    {kForceOption, "--force"},
    {kFollowFactoryOption, "--follow-factory"},
    {kRemovedOption, "--removed"},
    {kChangesOption, "--changes"},
    {kDryRunOption, "--dry-run"},
    {kOutputOption, "--output", OptionValue::File},
    {kModifiersOption, "--modifiers", OptionValue::Text},
    {kAllOption, "--all"},
    {kAllModulesOption, "--all-modules"},
    {kListOption, "--list"},
};

constexpr const char* NameOf(CommandOption bit)
{
    for (const CommandOptionName& option : kCommandOptionNames) {
        if (option.bit == bit) {
            return option.name;
        }
    }
    return "";
}

using PlainHandler = Outcome (*)(const Options& options);
using MapperHandler = Outcome (*)(const Options& options, MapperHost& host);

struct Command {
    const char* name;
    const char* summary;
    const char* arguments;  // as the help shows them
    std::size_t least;      // how many arguments it takes
    std::size_t most;
    unsigned options;       // CommandOption bits
    Needs needs;
    // A PlainHandler for Nothing and SettingsFolder, else a MapperHandler.
    std::variant<PlainHandler, MapperHandler> handler;
};

// One run of the tool over its arguments (without the program's name).
Outcome RunTool(const std::vector<std::string>& arguments);

// Every command, in the order the help lists them.
std::span<const Command> CommandTable();

// The handlers, by the file that holds them.
// commands.cpp
Outcome InitCommand(const Options& options);
Outcome KeysCommand(const Options& options);
// read_commands.cpp: what the key maps hold, and what a key fires.
Outcome ListCommand(const Options& options, MapperHost& host);
Outcome ShowCommand(const Options& options, MapperHost& host);
Outcome PressCommand(const Options& options, MapperHost& host);
Outcome ConflictsCommand(const Options& options, MapperHost& host);
// find_commands.cpp: where a key is assigned and which assignment wins in
// each module; which keys fire a module's command.
Outcome FindCommand(const Options& options, MapperHost& host);
Outcome WhichCommand(const Options& options, MapperHost& host);
// diff_command.cpp: the user's assignments against the factory's.
Outcome DiffCommand(const Options& options, MapperHost& host);
// exchange_commands.cpp: the user's key maps to a portable JSON file and
// back, and the settings as they were before the last import.
Outcome ExportCommand(const Options& options, MapperHost& host);
Outcome ImportCommand(const Options& options);
Outcome RestoreBackupCommand(const Options& options, MapperHost& host);
// render_command.cpp: a key map drawn on the keyboard as a self-contained HTML page.
Outcome RenderCommand(const Options& options, MapperHost& host);
// edit_commands.cpp: changes saved to the user's settings through the managers.
Outcome SetCommand(const Options& options, MapperHost& host);
Outcome UnsetCommand(const Options& options, MapperHost& host);
Outcome ResetCommand(const Options& options, MapperHost& host);
// Saves the family's key maps of the modules, one after the other, inside the
// settings hold, as one edit; a refusal, naming the key map, at the first
// that the store could not write.
Outcome SaveEdit(MapperHost& host, Family family, const std::vector<std::string>& modules);
// check_command.cpp: reads both settings files as the key mapper would and
// reports every damaged list, count that does not match its list, entry that
// does not follow the syntax, and name the settings store would refuse, with
// section and line. A diagnostic of its own, not the library's reader.
Outcome CheckCommand(const Options& options);
std::vector<Finding> CheckSettingsText(const std::string& text, const std::string& file);
// completion_command.cpp: the shell completion script, from the command table.
Outcome CompletionCommand(const Options& options);
// demo_command.cpp: the scripted session of keyboard and jog keys, played
// through the tool's own commands on a fresh temporary settings folder.
Outcome DemoCommand(const Options& options);

// What the handlers share in reading their arguments (commands.cpp).

// A refusal naming the known modules unless the family's sections name the module.
Outcome ExpectModule(const MapperHost& host, Family family, const std::string& module);
// "A, B, C", or "none".
std::string NameList(const std::vector<std::string>& names);
// "; did you mean 'A' or 'B'?", or nothing for no names.
std::string DidYouMean(const std::vector<std::string>& closest);
// A refusal unless the settings files can spell the module's name.
Outcome ExpectStorableName(const std::string& module);
// The key that a name spells for the family; a usage error otherwise.
Outcome ParseKey(Family family, const std::string& name, KeyChord& chord);
// A command number: hexadecimal with "0x", else decimal, 1 to 0xFFFF.
Outcome ParseCommandNumber(const std::string& text, UINT& cmd);

}  // namespace keymap_tool

/*
 * Turns the command line's words into Options, or into a ToolError with the usage status. The
 * table kCommands drives it: AddCommand builds a CLI11 subcommand from each row, and CheckParsed
 * holds the number of words to the row's bounds. ParseOptions takes defaults from the environment,
 * lets CLI11 overwrite them, and then sorts out help, parse errors and leftover words before the
 * final checks. An empty result means either a command ready to run or a help text in
 * options.help.
 */
#include "tools/keymap/options.h"

#include <stdexcept>

#include <CLI/CLI.hpp>

#include "tools/common/command_line.h"
#include "tools/common/wide_text.h"

namespace keymap_tool {

namespace {

// What each command takes besides the global options.
struct CommandShape {
    const char* name;
    const char* summary;
    const char* arguments;  // as the help shows them
    // Both bounds are inclusive and count the words after the command, options aside.
    std::size_t least;
    std::size_t most;
    bool jog;    // takes --jog
    bool json;   // takes --json
    bool owner;  // takes --owner
};

// The numbers and flags follow the struct's order: for press, 1, 2, true, true, false means one or
// two words, with --jog and --json but without --owner.
constexpr CommandShape kCommands[] = {
    {"init", "lay out the settings folder from the sample factory settings", "", 0, 0, false, false, false},
    {"list", "every key map with its assignment counts", "", 0, 0, true, true, false},
    {"show", "every assignment of a module, marked factory or user", "MODULE", 1, 1, true, true, false},
    {"set", "assign a key to a command (a layer's entry needs --owner)", "MODULE KEY COMMAND", 3, 3, true, false,
     true},
    {"unset", "take a key's assignment away", "MODULE KEY", 2, 2, true, false, false},
    {"reset", "restore the factory assignments of one module, or of all", "[MODULE]", 0, 1, true, false, false},
    {"press", "press the key and report what it fires", "[MODULE] KEY", 1, 2, true, true, false},
    {"conflicts", "keys the top layer takes first, keys a list names twice", "", 0, 0, false, true, false},
    {"check", "report damaged lists, counts, entries and names", "", 0, 0, false, true, false},
    {"demo", "a scripted session on a fresh temporary folder", "", 0, 0, false, false, false},
};

constexpr const char* kKeyHelp =
    "Keys: Ctrl+Shift+F5, Alt+Left, Shift+/ (US labels), 0x41 (any virtual key);\n"
    "with --jog: Jog 0x12, Shift+Jog 0x01. Commands: 0x0101 or 257.\n"
    "Exit status: 0 done, 1 refused or failed, 2 usage error.";

// A variable that is set but empty counts as unset.
std::string FromEnvironment(const char* name, const char* fallback)
{
    const std::optional<std::string> value = kmtools::Utf8Environment(name);
    return value && !value->empty() ? *value : fallback;
}

ToolError Usage(const std::string& problem, const std::string& command)
{
    const std::string help = command.empty() ? "keymap --help" : "keymap " + command + " --help";
    return ToolError{kExitUsage, problem + "; see '" + help + "'"};
}

// The name must be in the table. CLI11 is given the same names, so the throw can only mean that
// parser and table disagree. The reference points into the constant table and stays valid.
const CommandShape& ShapeOf(const std::string& name)
{
    for (const CommandShape& shape : kCommands) {
        if (name == shape.name) {
            return shape;
        }
    }
    throw std::logic_error("no shape for the command " + name);
}

ToolError WrongCount(const CommandShape& shape)
{
    const std::string takes = *shape.arguments != 0 ? std::string(shape.arguments) : "no arguments";
    return Usage("wrong number of arguments for '" + std::string(shape.name) + "': it takes " + takes, shape.name);
}

// A word that neither the command nor the global options took.
ToolError Unfitting(const std::string& word, const std::string& command)
{
    // A lone - is treated as a word, not as an option.
    if (word.size() > 1 && word[0] == '-') {
        return Usage("unknown option " + word, command);
    }
    if (command.empty()) {
        return Usage("unknown command '" + word + "'", "");
    }
    return WrongCount(ShapeOf(command));
}

// CLI11 keeps references to options and jog and writes to them while it parses, so both must
// outlive the app's parse. The commands share options.arguments, which works because at most one
// command is accepted.
void AddCommand(CLI::App& app, const CommandShape& shape, Options& options, bool& jog)
{
    CLI::App* command = app.add_subcommand(shape.name, shape.summary);
    // The global options may follow the command as well.
    command->fallthrough();
    if (shape.most > 0) {
        command->add_option("arguments", options.arguments)->type_name(shape.arguments);
    }
    if (shape.jog) {
        command->add_flag("--jog", jog, "the jog controller's key maps instead of the keyboard's");
    }
    if (shape.json) {
        command->add_flag("--json", options.json, "print the result as JSON, for scripts");
    }
    if (shape.owner) {
        command->add_option("--owner", options.owner, "the module whose command a layer's entry fires")
            ->type_name("MODULE");
    }
}

// The user's folder lies below Users/ of the settings folder: a name must not
// lead anywhere else.
bool IsPlainFolderName(const std::string& name)
{
    // Refuses path separators, the colon of a drive and the two dot names: ../x and C: fail, while
    // work passes.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string::npos;
}

std::optional<ToolError> CheckParsed(const Options& options)
{
    if (!IsPlainFolderName(options.folder.user)) {
        return Usage("the user name '" + options.folder.user + "' is not a plain folder name", "");
    }
    if (options.command.empty()) {
        return Usage("no command given", "");
    }
    const CommandShape& shape = ShapeOf(options.command);
    const std::size_t count = options.arguments.size();
    // Two words after set fall short of its least of 3, for example, and end in WrongCount.
    if (count < shape.least || count > shape.most) {
        return WrongCount(shape);
    }
    return std::nullopt;
}

}  // namespace

std::optional<ToolError> ParseOptions(const std::vector<std::string>& argv, Options& options)
{
    // The environment is read before the options are declared, so its values are defaults that
    // --settings and --user overwrite.
    std::string base = FromEnvironment("KEYMAP_SETTINGS", "keymap-settings");
    options.folder.user = FromEnvironment("KEYMAP_USER", "user");

    CLI::App app("keymap: see and change the shortcut settings of a settings folder", "keymap");
    app.footer(kKeyHelp);
    // A later option wins, so that a script's own option overrides an alias's.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_option("--settings", base, "the settings folder (default $KEYMAP_SETTINGS, else ./keymap-settings)")
        ->type_name("DIR");
    app.add_option("--user", options.folder.user, "the user whose assignments to use (default $KEYMAP_USER, else user)")
        ->type_name("NAME");
    app.add_flag("--trace", options.trace, "show the key mapper's trace lines on standard error");
    bool jog = false;
    for (const CommandShape& shape : kCommands) {
        AddCommand(app, shape, options, jog);
    }
    // No command at all is let through here, so that CheckParsed can report it in the tool's own
    // words.
    app.require_subcommand(0, 1);
    // Words that fit nowhere are reported in the tool's own terms below.
    app.allow_extras();

    // CLI11 takes the words last to first.
    std::vector<std::string> reversed(argv.rbegin(), argv.rend());
    try {
        // CLI11 derives CallForHelp from ParseError, so its handler must stand first; otherwise a
        // request for help would end as a usage error.
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        const std::vector<CLI::App*> chosen = app.get_subcommands();
        options.help = chosen.empty() ? app.help() : chosen.front()->help();
        // Help is no error, and options.command is still unset here: the caller must look at
        // options.help before it runs a command.
        return std::nullopt;
    } catch (const CLI::ParseError& failure) {
        const std::vector<CLI::App*> chosen = app.get_subcommands();
        return Usage(failure.what(), chosen.empty() ? "" : chosen.front()->get_name());
    }
    options.folder.base = kmtools::PathFromUtf8(base);
    options.family = jog ? Family::Jog : Family::Keyboard;
    if (const std::vector<CLI::App*> chosen = app.get_subcommands(); !chosen.empty()) {
        options.command = chosen.front()->get_name();
    }
    // Leftover words are reported before the other checks: keymap foo then names foo as an unknown
    // command instead of saying that no command was given.
    if (!app.remaining().empty()) {
        return Unfitting(app.remaining().front(), options.command);
    }
    return CheckParsed(options);
}

}  // namespace keymap_tool

#include "tools/keymap/commands.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include <CLI/CLI.hpp>

#include "tools/common/library_loader.h"
#include "tools/common/utf8_text.h"

namespace keymap_tool {

namespace {

constexpr Command kCommands[] = {
    {"init", "lay out the settings folder from the sample factory settings", "", 0, 0, 0, Needs::Nothing,
     &InitCommand},
    {"list", "every key map with its assignment counts", "", 0, 0, kJogOption | kJsonOption, Needs::ReadingMapper,
     &ListCommand},
    {"show", "every assignment of a module, marked factory or user, and the factory's keys the user removed",
     "MODULE", 1, 1, kJogOption | kJsonOption | kRemovedOption, Needs::ReadingMapper, &ShowCommand},
    {"set", "assign a key to a command (a layer's entry needs --owner); tells what the key did before",
     "MODULE KEY COMMAND", 3, 3, kJogOption | kOwnerOption | kForceOption, Needs::EditingMapper, &SetCommand},
    {"unset", "take a key's assignment away", "MODULE KEY", 2, 2, kJogOption, Needs::EditingMapper, &UnsetCommand},
    {"reset",
     "write the factory assignments into the user's lists of one module, or of all; with --follow-factory "
     "remove the user's lists instead, so that later changes of the factory reach the user",
     "[MODULE]", 0, 1, kJogOption | kFollowFactoryOption, Needs::EditingMapper, &ResetCommand},
    {"press", "press the key and report what it fires", "[MODULE] KEY", 1, 2, kJogOption | kJsonOption,
     Needs::ReadingMapper, &PressCommand},
    {"find", "every key map that assigns the key, and what it fires in each module", "KEY", 1, 1,
     kJogOption | kJsonOption, Needs::ReadingMapper, &FindCommand},
    {"which", "every key that fires the module's command", "MODULE COMMAND", 2, 2, kJogOption | kJsonOption,
     Needs::ReadingMapper, &WhichCommand},
    {"diff", "the user's assignments against the factory's: added, changed, removed", "[MODULE]", 0, 1,
     kJogOption | kJsonOption, Needs::ReadingMapper, &DiffCommand},
    {"export", "the user's key maps (of the modules named, else all) as a portable JSON file", "[MODULE...]", 0,
     1000, kJogOption | kJsonOption | kChangesOption | kOutputOption, Needs::ReadingMapper, &ExportCommand},
    {"import", "check a file of key maps whole, then apply it, keeping the user's settings as a backup", "FILE", 1, 1,
     kDryRunOption | kJsonOption, Needs::SettingsFolder, &ImportCommand},
    {"restore-backup",
     "put back the user's settings as they were before an import (default the last; --list lists the backups)",
     "[NUMBER]", 0, 1, kJsonOption | kListOption, Needs::EditingMapper, &RestoreBackupCommand},
    {"render", "draw a key map on the keyboard as an HTML page, one modifier combination at a time", "[MODULE]", 0,
     1, kJogOption | kOutputOption | kModifiersOption | kAllOption | kAllModulesOption, Needs::ReadingMapper,
     &RenderCommand},
    {"conflicts", "keys the top layer takes first, keys a list names twice", "", 0, 0, kJsonOption,
     Needs::ReadingMapper, &ConflictsCommand},
    {"check", "report damaged lists, counts, entries and names", "", 0, 0, kJsonOption, Needs::SettingsFolder,
     &CheckCommand},
    {"keys", "every key name that the tool reads, with its aliases", "", 0, 0, kJsonOption, Needs::Nothing,
     &KeysCommand},
    {"demo", "a scripted session on a fresh temporary folder", "", 0, 0, 0, Needs::Nothing, &DemoCommand},
    {"completion", "print the completion script of the shell (bash) for keymap's commands and options", "SHELL", 1,
     1, 0, Needs::Nothing, &CompletionCommand},
};

constexpr const char* kKeyHelp =
    "Keys: Ctrl+Shift+F5, Alt+Left, Shift+/ (US labels), 0x41 (any virtual key);\n"
    "with --jog: Jog 0x12, Shift+Jog 0x01. Commands: 0x0101 or 257.\n"
    "Exit status: 0 done, 1 refused or failed, 2 usage error.";

// The folder beside the program that the build copies the sample into; an
// installed program finds it in the data folder beside its own.
constexpr const char* kSampleFolder = "keymap-sample";

// The folder beside the program wins when both exist. It is also the answer when neither exists,
// so the caller gets a path in every case and has to cope with a folder that is not there. The
// error_code overloads make an unreadable path count as no folder instead of throwing.
std::filesystem::path SampleFolder()
{
    const std::filesystem::path beside = kmtools::ProgramFolder() / kSampleFolder;
    const std::filesystem::path installed = kmtools::ProgramFolder().parent_path() / "share" / "keymapper" / kSampleFolder;
    std::error_code error;
    return std::filesystem::is_directory(beside, error) || !std::filesystem::is_directory(installed, error) ? beside
                                                                                                            : installed;
}

// Expects a name that came from the table, as those of parsed subcommands do. An empty or unknown
// name is a programming error and throws, so callers rule out the empty one first.
const Command& CommandNamed(const std::string& name)
{
    for (const Command& command : kCommands) {
        if (name == command.name) {
            return command;
        }
    }
    throw std::logic_error("no command " + name + " in the table");
}

// ---- The command line ----

// A parsed command line, or the help that it asked for.
struct Parsed {
    // The parser writes straight into these fields through references, so this object has to
    // outlive the parse.
    Options options;
    std::string help;  // empty unless asked for
    bool version = false;
};

// A variable that is set but empty counts as unset and gives the fallback.
std::string FromEnvironment(const char* name, const char* fallback)
{
    const std::optional<std::string> value = kmtools::Utf8Environment(name);
    return value && !value->empty() ? *value : fallback;
}

// Points to the command's own help when the command is known, as in "see 'keymap show --help'",
// and to the general help when the name is empty.
ToolError Usage(const std::string& problem, const std::string& command)
{
    const std::string help = command.empty() ? "keymap --help" : "keymap " + command + " --help";
    return ToolError{kExitUsage, "usage", problem + "; see '" + help + "'"};
}

ToolError WrongCount(const Command& command)
{
    const std::string takes = *command.arguments != 0 ? std::string(command.arguments) : "no arguments";
    return Usage("wrong number of arguments for '" + std::string(command.name) + "': it takes " + takes,
                 command.name);
}

// A word that neither the command nor the global options took.
ToolError Unfitting(const std::string& word, const std::string& command)
{
    // A lone "-" is too short to be an option and is judged as an ordinary word.
    if (word.size() > 1 && word[0] == '-') {
        return Usage("unknown option " + word, command);
    }
    // Without a command the stray word is taken for a misspelt one. With a command it is a surplus
    // argument, as in 'keymap list x', where list takes none.
    if (command.empty()) {
        return Usage("unknown command '" + word + "'", "");
    }
    return WrongCount(CommandNamed(command));
}

void AddCommand(CLI::App& app, const Command& shape, Options& options, bool& jog)
{
    CLI::App* command = app.add_subcommand(shape.name, shape.summary);
    // The global options may follow the command as well.
    command->fallthrough();
    if (shape.most > 0) {
        command->add_option("arguments", options.arguments)->type_name(shape.arguments);
    }
    if ((shape.options & kJogOption) != 0) {
        command->add_flag(NameOf(kJogOption), jog, "the jog controller's key maps instead of the keyboard's");
    }
    if ((shape.options & kJsonOption) != 0) {
        command->add_flag(NameOf(kJsonOption), options.json, "print the result as JSON, for scripts");
    }
    if ((shape.options & kOwnerOption) != 0) {
        command->add_option(NameOf(kOwnerOption), options.owner, "the module whose command a layer's entry fires")
            ->type_name("MODULE");
    }
    if ((shape.options & kRemovedOption) != 0) {
        // Removed keys are always shown now; the flag stays accepted for scripts.
        command->add_flag(NameOf(kRemovedOption))->description("accepted for older scripts: removed keys are always shown");
    }
    if ((shape.options & kChangesOption) != 0) {
        command->add_flag(NameOf(kChangesOption), options.changes, "only the key maps that differ from the factory's");
    }
    if ((shape.options & kOutputOption) != 0) {
        command->add_option(NameOf(kOutputOption), options.output, "write the file instead of standard output")->type_name("FILE");
    }
    if ((shape.options & kModifiersOption) != 0) {
        command->add_option(NameOf(kModifiersOption), options.modifiers, "the modifier combination to draw (default: none held)")
            ->type_name("Ctrl+Shift");
    }
    if ((shape.options & kAllOption) != 0) {
        command->add_flag(NameOf(kAllOption), options.allModifiers, "all eight modifier combinations");
    }
    if ((shape.options & kAllModulesOption) != 0) {
        command->add_flag(NameOf(kAllModulesOption), options.allModules,
                          "one page per key map and an index page, in the folder --output names");
    }
    if ((shape.options & kDryRunOption) != 0) {
        command->add_flag(NameOf(kDryRunOption), options.dryRun, "check the file and tell what it would change; write nothing");
    }
    if ((shape.options & kListOption) != 0) {
        command->add_flag(NameOf(kListOption), options.list, "list the backups with their numbers, dates and sizes");
    }
    if ((shape.options & kForceOption) != 0) {
        command->add_flag(NameOf(kForceOption), options.force, "keep an --owner that names no module of the settings");
    }
    if ((shape.options & kFollowFactoryOption) != 0) {
        command->add_flag(NameOf(kFollowFactoryOption), options.followFactory,
                          "remove the user's lists: the key map follows the factory's, also as it changes later");
    }
}

// The user's folder lies below Users/ of the settings folder: a name must not
// lead anywhere else.
bool IsPlainFolderName(const std::string& name)
{
    // Because both slashes and the colon are refused, "../x" and "C:x" fail as well as the bare
    // dot names. Dots inside a name, as in "a.b", are fine.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string::npos;
}

// Makes the checks that the parser leaves open, after all options are stored. The user name is
// checked for every command, also for those that need no settings folder.
Outcome CheckParsed(const Options& options)
{
    if (!IsPlainFolderName(options.folder.user)) {
        return Usage("the user name '" + options.folder.user + "' is not a plain folder name", "");
    }
    // This has to come before CommandNamed, which throws on an empty name.
    if (options.command.empty()) {
        return Usage("no command given", "");
    }
    const Command& command = CommandNamed(options.command);
    const std::size_t count = options.arguments.size();
    if (count < command.least || count > command.most) {
        return WrongCount(command);
    }
    return std::nullopt;
}

// A usage error when the line does not parse or the command's arguments do
// not fit.
Outcome ParseCommandLine(const std::vector<std::string>& argv, Parsed& parsed)
{
    // The environment's values go in first and the parser overwrites them only when the option is
    // given, which yields the order option, environment, built-in default.
    Options& options = parsed.options;
    std::string base = FromEnvironment("KEYMAP_SETTINGS", "keymap-settings");
    options.folder.user = FromEnvironment("KEYMAP_USER", "user");

    CLI::App app("keymap: see and change the shortcut settings of a settings folder", "keymap");
    app.footer(kKeyHelp);
    // A later option wins, so that a script's own option overrides an alias's.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // The policy above has to be set before any option or subcommand is added, since each copies
    // the defaults at its creation.
    app.add_option("--settings", base, "the settings folder (default $KEYMAP_SETTINGS, else ./keymap-settings)")
        ->type_name("DIR");
    app.add_option("--user", options.folder.user, "the user whose assignments to use (default $KEYMAP_USER, else user)")
        ->type_name("NAME");
    app.add_flag("--trace", options.trace, "show the key mapper's trace lines on standard error");
    app.add_flag("--version", parsed.version, "the versions of keymap and of the key mapper it loads");
    // Options holds a Family rather than a flag, so --jog lands here and is translated after the
    // parse.
    bool jog = false;
    for (const Command& command : kCommands) {
        AddCommand(app, command, options, jog);
    }
    // Zero commands are allowed so that --version works alone; a line that lacks a command is
    // refused later by CheckParsed.
    app.require_subcommand(0, 1);
    // Words that fit nowhere are reported in the tool's own terms below.
    app.allow_extras();

    // CLI11 takes the words last to first.
    std::vector<std::string> reversed(argv.rbegin(), argv.rend());
    // CallForHelp derives from ParseError, so its handler has to stand first. In the other order a
    // request for help would end as a usage error.
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        // With a command on the line, as in 'keymap show --help', the help is that command's;
        // otherwise it is the whole tool's.
        const std::vector<CLI::App*> chosen = app.get_subcommands();
        parsed.help = chosen.empty() ? app.help() : chosen.front()->help();
        return std::nullopt;
    } catch (const CLI::ParseError& failure) {
        // The parser may have recognized the command before it failed. Its name is kept so that
        // the message can point to that command's help.
        const std::vector<CLI::App*> chosen = app.get_subcommands();
        options.command = chosen.empty() ? "" : chosen.front()->get_name();
        return Usage(failure.what(), options.command);
    }
    // Leaves before the command is checked, since --version needs none.
    if (parsed.version) {
        return std::nullopt;
    }
    // The folder was bound as UTF-8 text and becomes a path only now, once --settings has had its
    // chance to replace it.
    options.folder.base = kmtools::PathFromUtf8(base);
    options.family = jog ? Family::Jog : Family::Keyboard;
    if (const std::vector<CLI::App*> chosen = app.get_subcommands(); !chosen.empty()) {
        options.command = chosen.front()->get_name();
    }
    // Leftover words go before CheckParsed: 'keymap foo' would otherwise be told that no command
    // was given, instead of that foo is unknown. Only the first leftover word is reported.
    if (!app.remaining().empty()) {
        return Unfitting(app.remaining().front(), options.command);
    }
    return CheckParsed(options);
}

// ---- Running a command ----

// keymap's version and the key mapper's, which must be the same release: the
// tool reads the settings as that version of the key mapper does.
Outcome PrintVersions()
{
    // keymap's own version is printed before the library's is judged, so it appears even when the
    // outcome is an error. The two versions are compared as whole strings, and any difference
    // counts as a mismatch.
    const std::filesystem::path library = kmtools::KeymapperPath();
    const std::optional<std::string> libraryVersion = kmtools::LibraryFileVersion(library);
    PrintOut("keymap %s\n", KM_VERSION);
    if (!libraryVersion) {
        return ToolError{kExitFailed, "no-library-version", "the key mapper " + kmtools::Utf8Path(library) + " carries no version"};
    }
    PrintOut("key mapper %s (%s)\n", libraryVersion->c_str(), kmtools::Utf8Path(library).c_str());
    if (*libraryVersion != KM_VERSION) {
        return ToolError{kExitFailed, "version-mismatch", "keymap " + std::string(KM_VERSION) + " and the key mapper " + *libraryVersion +
                                          " are not of one release; install them together"};
    }
    return std::nullopt;
}

// Every command that needs a settings folder works on one that init laid out.
Outcome ExpectSettings(const Options& options)
{
    // The factory file stands for the whole folder. A failure to query it, such as a denied
    // access, is reported like a missing file because the error code is not looked at.
    std::error_code failure;
    if (!std::filesystem::is_regular_file(options.folder.FactoryFile(), failure)) {
        return ToolError{kExitFailed, "no-settings", "no settings in " + kmtools::Utf8Path(options.folder.base) +
                                          "; run 'keymap init' or name the folder with --settings"};
    }
    return std::nullopt;
}

// An edit that fails leaves the user's settings as they were; the host
// removes what its hold made once the hold has ended.
Outcome PutBackAfterFailure(MapperHost& host, Outcome outcome)
{
    std::string problem;
    if (outcome && !host.PutBackUserFile(problem)) {
        outcome->message += "; and " + problem + ": restore it from a copy";
    }
    return outcome;
}

Outcome RunWithMapper(const Options& options, Access access, MapperHandler handler)
{
    MapperHost host(options.folder);
    std::string problem;
    Outcome outcome;
    if (!host.Start(options.trace, access, problem)) {
        outcome = ToolError{kExitFailed, host.LoadMissedReads() ? "unreadable-settings" : "mapper-not-started", problem};
    } else {
        outcome = handler(options, host);
    }
    return PutBackAfterFailure(host, std::move(outcome));
}

Outcome Run(const Command& command, const Options& options)
{
    // Handled before the settings check because init runs here, and it is the command that creates
    // the settings.
    if (command.needs == Needs::Nothing) {
        return std::get<PlainHandler>(command.handler)(options);
    }
    if (auto error = ExpectSettings(options)) {
        return error;
    }
    switch (command.needs) {
    case Needs::ReadingMapper:
        return RunWithMapper(options, Access::Read, std::get<MapperHandler>(command.handler));
    case Needs::EditingMapper:
        return RunWithMapper(options, Access::Edit, std::get<MapperHandler>(command.handler));
    // Only SettingsFolder is left at this point, as Nothing has returned above; its handler works
    // on the files without a mapper.
    default:
        return std::get<PlainHandler>(command.handler)(options);
    }
}

}  // namespace

// A parse error takes precedence over help and version. Both of those print plain text and return
// before a JsonRun exists, so --json does not change them.
Outcome RunTool(const std::vector<std::string>& arguments)
{
    Parsed parsed;
    Outcome parseError = ParseCommandLine(arguments, parsed);
    if (!parseError && !parsed.help.empty()) {
        PrintOut("%s", parsed.help.c_str());
        return std::nullopt;
    }
    if (!parseError && parsed.version) {
        return PrintVersions();
    }
    // Has to exist before the handler runs, since reports are held back for the document only
    // while it lives. A refusal by CheckParsed comes after the options are stored, so it too is
    // reported as JSON when --json was given.
    std::optional<JsonRun> json;
    if (parsed.options.json) {
        json.emplace(parsed.options.command);
    }
    // The command is looked up only when parsing succeeded, which guarantees a name from the
    // table.
    Outcome outcome = parseError ? std::move(parseError) : Run(CommandNamed(parsed.options.command), parsed.options);
    // Finish runs for success and refusal alike, so a script gets its document either way.
    if (json) {
        json->Finish(outcome);
    }
    return outcome;
}

// The span refers to the constant table, so it stays valid for the whole run.
std::span<const Command> CommandTable()
{
    return kCommands;
}

Outcome KeysCommand(const Options& options)
{
    PrintReport(AcceptedKeyboardKeys(), options.json);
    return std::nullopt;
}

// By the time this runs CheckParsed has accepted the user name as a plain folder name, so the
// handler does not repeat that check.
Outcome InitCommand(const Options& options)
{
    std::string problem;
    if (!InitFolder(options.folder, SampleFolder(), problem)) {
        return ToolError{kExitFailed, "init-failed", problem};
    }
    PrintOut("laid out %s for user %s from the sample factory settings\n",
             kmtools::Utf8Path(options.folder.base).c_str(), options.folder.user.c_str());
    return std::nullopt;
}

// ---- What the handlers share ----

Outcome ExpectModule(const MapperHost& host, Family family, const std::string& module)
{
    const std::vector<std::string>& known = host.Modules(family);
    // "TopLayer" is accepted although the family's sections may not list it.
    if (std::find(known.begin(), known.end(), module) != known.end() || module == "TopLayer") {
        return std::nullopt;
    }
    // Only unknown names get here. One that the settings files cannot spell gets that reason
    // first, since a list of known modules would not explain the refusal.
    if (auto error = ExpectStorableName(module)) {
        return error;
    }
    return ToolError{kExitFailed, "unknown-module", "no module '" + module + "' in " + FamilyName(family) +
                                      " sections; known: " + NameList(known) +
                                      DidYouMean(ClosestNames(module, known))};
}

std::string NameList(const std::vector<std::string>& names)
{
    std::string list;
    for (const std::string& name : names) {
        // The separator is chosen while the list is still without the new name, so the first name
        // gets none and no trailing comma has to be removed.
        list += (list.empty() ? "" : ", ") + name;
    }
    return list.empty() ? "none" : list;
}

// An empty list gives an empty text, so callers append the result without a test. The first name
// opens the question, each later one adds "or", and the closing quote and question mark come once
// at the end.
std::string DidYouMean(const std::vector<std::string>& closest)
{
    std::string text;
    for (const std::string& name : closest) {
        text += (text.empty() ? "; did you mean '" : "' or '") + name;
    }
    return text.empty() ? text : text + "'?";
}

// Judges the spelling only: a name that passes may still belong to no known module.
Outcome ExpectStorableName(const std::string& module)
{
    if (StorableName(module)) {
        return std::nullopt;
    }
    return ToolError{kExitFailed, "unstorable-name", "no module can be named '" + module + "': the settings files hold names in " +
                                      "code page 1252 (Western European), which lacks some of its letters"};
}

// The family picks the reader, so a jog name is not tried as a keyboard key or the other way
// round. On failure the chord is left untouched.
Outcome ParseKey(Family family, const std::string& name, KeyChord& chord)
{
    const std::optional<KeyChord> parsed = family == Family::Jog ? ParseJogKey(name) : ParseKeyboardKey(name);
    if (!parsed) {
        const char* example = family == Family::Jog ? "'Shift+Jog 0x01'" : "'Ctrl+Shift+F5', 'Shift+/' or '0x41'";
        // Suggestions are made for keyboard names only; for the jog the empty list makes
        // DidYouMean add nothing.
        const std::vector<std::string> closest = family == Family::Jog ? std::vector<std::string>()
                                                                         : ClosestKeyboardKeys(name);
        return ToolError{kExitUsage, "bad-key", "cannot read the key '" + name + "'; write it like " + example +
                                         DidYouMean(closest) + " ('keymap keys' lists the names)"};
    }
    chord = *parsed;
    return std::nullopt;
}

// Tells unreadable text from a number out of range, and writes cmd only when both checks pass.
// "0x10000" is read as 65536 and then refused as out of range, while "100000" has six digits and
// already fails to be read.
Outcome ParseCommandNumber(const std::string& text, UINT& cmd)
{
    const std::optional<UINT> value = ReadCommandNumber(text);
    if (!value) {
        return ToolError{kExitUsage, "bad-command", "cannot read the command number '" + text + "'; write it like 0x0101 or 257"};
    }
    if (*value == 0 || *value > kLastCommand) {
        return ToolError{kExitUsage, "bad-command", "the command number '" + text + "' is out of range; use 1 to 0xFFFF"};
    }
    cmd = *value;
    return std::nullopt;
}

}  // namespace keymap_tool

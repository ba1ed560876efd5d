#include "tools/keymap/options.h"

#include <cstdlib>

namespace keymap_tool {

namespace {

std::string FromEnvironment(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != 0 ? value : fallback;
}

ToolError Usage(const std::string& problem)
{
    return ToolError{kExitUsage, problem + "; see 'keymap --help'"};
}

}  // namespace

std::optional<ToolError> ParseOptions(const std::vector<std::string>& argv, Options& options)
{
    options.folder.base = FromEnvironment("KEYMAP_SETTINGS", "keymap-settings");
    options.folder.user = FromEnvironment("KEYMAP_USER", "user");
    for (std::size_t i = 0; i < argv.size(); ++i) {
        const std::string& word = argv[i];
        const bool takesValue = word == "--settings" || word == "--user" || word == "--owner";
        if (takesValue && i + 1 == argv.size()) {
            return Usage("the option " + word + " needs a value");
        }
        if (word == "--settings") {
            options.folder.base = argv[++i];
        } else if (word == "--user") {
            options.folder.user = argv[++i];
        } else if (word == "--owner") {
            options.owner = argv[++i];
        } else if (word == "--jog") {
            options.family = Family::Jog;
        } else if (word == "--json") {
            options.json = true;
        } else if (word == "--trace") {
            options.trace = true;
        } else if (word == "--help" || word == "-h") {
            options.help = true;
        } else if (word.size() > 2 && word.compare(0, 2, "--") == 0) {
            return Usage("unknown option " + word);
        } else if (options.command.empty()) {
            options.command = word;
        } else {
            options.arguments.push_back(word);
        }
    }
    const std::string& user = options.folder.user;
    if (user.empty() || user == "." || user == ".." || user.find_first_of("/\\:") != std::string::npos) {
        return Usage("the user name '" + options.folder.user + "' is not a plain folder name");
    }
    if (options.command.empty() && !options.help) {
        return Usage("no command given");
    }
    return std::nullopt;
}

const char* UsageText()
{
    return "usage: keymap [--settings DIR] [--user NAME] [--json] [--trace] COMMAND [--jog] ...\n"
           "commands:\n"
           "  init                          lay out DIR from the sample factory settings\n"
           "  list                          every key map with its assignment counts\n"
           "  show MODULE                   every assignment, marked factory or user\n"
           "  set MODULE KEY COMMAND [--owner MODULE]\n"
           "  unset MODULE KEY\n"
           "  reset [MODULE]                restore the factory assignments\n"
           "  press [MODULE] KEY            what the key fires\n"
           "  conflicts                     keys the top layer takes first, keys listed twice\n"
           "  demo                          a scripted session on a fresh temporary folder\n"
           "  check                         report damaged lists, counts, entries and names\n"
           "--json prints the result of list, show, press and check for scripts;\n"
           "--trace shows the key mapper's trace lines on standard error\n"
           "keys: Ctrl+Shift+F5, Alt+Left, Shift+/, 0x41; with --jog: Shift+Jog 0x01\n";
}

}  // namespace keymap_tool

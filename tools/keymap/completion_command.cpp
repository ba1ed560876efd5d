// The bash completion script, written from the command table: the commands,
// and for each the options it takes, so that a command added to the table
// completes without an edit here.
#include <string>

#include "tools/keymap/commands.h"

namespace keymap_tool {

namespace {

constexpr const char* kGlobalOptions = "--settings --user --trace --version --help";

std::string OptionsOf(const Command& command)
{
    std::string words = "--help";
    for (const CommandOptionName& option : kCommandOptionNames) {
        if ((command.options & option.bit) != 0) {
            words += std::string(" ") + option.name;
        }
    }
    return words;
}

// The options that take a value of that kind, as a case pattern
// ("--settings|--output"), the global ones first.
std::string TakingValue(OptionValue value, const char* global)
{
    std::string pattern = global;
    for (const CommandOptionName& option : kCommandOptionNames) {
        if (option.value == value) {
            pattern += std::string("|") + option.name;
        }
    }
    return pattern;
}

std::string BashScript()
{
    const std::string files = TakingValue(OptionValue::File, "--settings");
    const std::string texts = TakingValue(OptionValue::Text, "--user");
    std::string commands;
    std::string cases;
    for (const Command& command : CommandTable()) {
        commands += (commands.empty() ? "" : " ") + std::string(command.name);
        cases += std::string("    ") + command.name + ") words=\"" + OptionsOf(command) + " " + kGlobalOptions +
                 "\" ;;\n";
    }
    // The first word that is neither an option nor an option's value names
    // the command; before it, the commands and the global options complete.
    return "# bash completion for keymap, written by 'keymap completion bash'\n"
           "_keymap()\n"
           "{\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} command= words i\n"
           "    case $prev in\n"
           "    " + files + ") COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n"
           "    " + texts + ") COMPREPLY=(); return ;;\n"
           "    esac\n"
           "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
           "        case ${COMP_WORDS[i]} in\n"
           "        " + files + "|" + texts + ") ((i++)) ;;\n"
           "        -*) ;;\n"
           "        *) command=${COMP_WORDS[i]}; break ;;\n"
           "        esac\n"
           "    done\n"
           "    case $command in\n"
           "    '') words=\"" +
           commands + " " + kGlobalOptions +
           "\" ;;\n" + cases +
           "    *) words= ;;\n"
           "    esac\n"
           "    COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
           "}\n"
           "complete -o default -F _keymap keymap\n";
}

}  // namespace

Outcome CompletionCommand(const Options& options)
{
    if (options.arguments[0] != "bash") {
        return ToolError{kExitUsage, "unknown-shell",
                         "no completion for the shell '" + options.arguments[0] + "'; keymap writes one for bash"};
    }
    PrintOut("%s", BashScript().c_str());
    return std::nullopt;
}

}  // namespace keymap_tool

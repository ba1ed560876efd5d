#!/usr/bin/env bash
# keymap's bash completion, sourced as bash loads it: the first word completes
# to every command that the help lists, a command's options to its own, and
# the man page written from the same help names every command.
# Usage: keymap_completion_test.sh KEYMAP COMPLETION_SCRIPT MAN_PAGE
set -euo pipefail
keymap=$1 script=$2 manpage=$3
failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }

# shellcheck source=/dev/null
source "$script"
complete_words() {  # the words of the command line, the last one being completed
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _keymap
    printf '%s\n' "${COMPREPLY[@]}" | sort
}

# The commands as the help lists them, below "Subcommands:".
commands=$("$keymap" --help | sed -n '/^Subcommands:/,$p' | sed -n 's/^  \([a-z][a-z-]*\) .*/\1/p' | sort)
[ -n "$commands" ] || fail "the help lists no commands"
first=$(complete_words keymap '')
for command in $commands; do
    grep -qx -- "$command" <<<"$first" || fail "the first word does not complete to '$command'"
    sed 's/\\-/-/g' "$manpage" | grep -qx -- "$command" || fail "the man page does not name '$command'"
done
grep -qx -- "--settings" <<<"$first" || fail "the first word does not complete to --settings"

# A command's options, after global options with their values.
while IFS='|' read -r line expected; do
    read -ra words <<<"$line"
    got=$(complete_words "${words[@]}" '' | tr '\n' ' ')
    for word in ${expected//,/ }; do
        grep -qw -- "$word" <<<"$got" || fail "'$line' does not complete to $word (got: $got)"
    done
done <<'CASES'
keymap show|--jog,--json,--removed
keymap --settings dir --user u set|--owner,--force,--jog
keymap reset --jog|--follow-factory
keymap import|--dry-run
CASES
[ "$(complete_words keymap show --j)" = "$(printf -- '--jog\n--json')" ] || fail "'show --j' completes to more than --jog and --json"
[ -z "$(complete_words keymap init --j)" ] || fail "'init --j' completes although init takes no --jog or --json"
# An option's value is the user's to type: no option names are offered for it,
# and the command's options follow it.
[ -z "$(complete_words keymap render Timeline --modifiers '')" ] || fail "'render --modifiers' offers words for its value"
complete_words keymap render Timeline --modifiers Ctrl '' | grep -qx -- "--output" ||
    fail "'render --modifiers Ctrl' does not go on to complete render's options"

exit $failed

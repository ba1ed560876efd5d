// The results of the reading commands as rows, and each report's two forms:
// text for people and, with --json, one JSON document for scripts.
// Everything a command prints for standard output goes through PrintOut, so
// that the demonstration can see what each of its steps printed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32.h"
#include "tools/keymap/key_names.h"
#include "tools/keymap/key_origins.h"
#include "tools/keymap/mapper_host.h"

namespace keymap_tool {

struct ListedKeyMap {
    std::string name;
    std::string title;
    DWORD flags;
    UINT id;
    std::vector<std::pair<std::string, int>> counts;  // per modifier combination that has assignments
};

// Where a shown assignment comes from: the factory's list, the user's own,
// a factory key that the user removed (a removal entry: it fires nothing),
// or a factory key that the user's own list lacks because the list was
// copied before the factory had the key ("new in the factory, not in your
// copy"; it fires nothing either).
enum class Origin { Factory, User, Removed, NewInFactory };

// What a key fires, or for Removed and NewInFactory the factory's command
// that it does not fire.
struct ShownAssignment {
    std::string key;
    UINT cmd;
    Origin origin;
    std::optional<std::string> owner;  // a layer's owner module
};

// What 'keymap find' found: every key map that assigns the key, in the order
// a key is offered to them, and for each module the assignment that wins.
struct FoundKey {
    std::string key;
    std::vector<KeyAssignment> assigned;
    std::vector<Difference> firingNothing = {};  // factory assignments of the key that the user's key maps lack
    std::vector<std::pair<std::string, std::optional<KeyAssignment>>> winners;  // per module
};

// One key that 'keymap which' found firing the command, and the key map
// that assigns it; a module's own key that the top layer takes first names
// that layer's assignment.
struct CommandKey {
    std::string key;
    std::string keyMap;
    std::optional<KeyAssignment> takenBy;
    std::optional<Change> firesNothing = std::nullopt;  // a factory key of the command that the user's key map lacks
};

struct CommandKeys {
    std::string module;
    UINT cmd;
    std::vector<CommandKey> keys;
};

struct PressReport {
    std::string key;
    std::string via;  // where the key was offered
    std::vector<FiredCommand> fired;
};

struct Conflict {
    std::string family;
    std::string module;
    std::string key;
    std::string problem;
};

struct Finding {
    std::string file;     // "factory" or "user"
    std::string section;  // empty before the first section
    int line;
    const char* code;     // for scripts: "count-mismatch", "damaged-list", ...
    std::string problem;
};

// One problem of a file that a command reads whole before it acts: where in
// the file (a JSON pointer), a code for scripts, and the sentence.
struct FileProblem {
    std::string where;
    const char* code;
    std::string message;
};

// What export, import or restore-backup did, with each key map's number of
// assignments.
enum class Exchange { Exported, WouldImport, Imported, Restored, Unchanged };

struct ExchangeReport {
    Exchange action;
    std::string family;                     // "keyboard" or "jog"; empty for restored settings
    std::optional<std::string> file;        // the file exported to or imported from
    std::optional<std::string> backup;      // kept before an import, or put back
    std::vector<std::pair<std::string, std::size_t>> keyMaps;
    std::vector<std::string> notes = {};     // what an import left out, and why
};

// One of the backups that imports keep: its number (1 the newest), the
// file, when it was written (UTC) and its size in bytes.
struct ListedBackup {
    int number;
    std::string file;
    std::string date;
    std::uintmax_t size;
};

// Prints the report as text, or as JSON.
void PrintReport(const std::vector<ListedKeyMap>& keyMaps, bool json);
void PrintReport(const std::vector<ShownAssignment>& assignments, bool json);
void PrintReport(const PressReport& press, bool json);
void PrintReport(const std::vector<Conflict>& conflicts, bool json);
void PrintReport(const FoundKey& found, bool json);
void PrintReport(const std::vector<AcceptedKeyName>& keys, bool json);
void PrintReport(const CommandKeys& found, bool json);
void PrintReport(const std::vector<Difference>& differences, bool json);
void PrintReport(const std::vector<Finding>& findings, bool json);
void PrintReport(const ExchangeReport& report, bool json);
void PrintReport(const std::vector<ListedBackup>& backups, bool json);

// Writes the formatted text to standard output, and to the copy that an
// OutputCopy keeps while it lives.
[[gnu::format(printf, 1, 2)]] void PrintOut(const char* format, ...);

// What PrintOut writes while it lives; one at a time.
class OutputCopy {
public:
    OutputCopy();
    ~OutputCopy();
    OutputCopy(const OutputCopy&) = delete;
    OutputCopy& operator=(const OutputCopy&) = delete;

    const std::string& Text() const { return m_text; }

private:
    friend void PrintOut(const char* format, ...);
    std::string m_text;
};

}  // namespace keymap_tool

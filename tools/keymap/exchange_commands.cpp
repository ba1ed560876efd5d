// export, import and restore-backup: a user's key maps as a portable JSON file
// (docs/keymap-json-format.md), read back whole before anything is written,
// and the user's settings file as it was before the last import kept beside
// it, so that the import can be undone.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "tools/common/utf8_text.h"
#include "tools/keymap/assignment_probe.h"
#include "tools/keymap/commands.h"
#include "tools/keymap/stored_lists.h"

namespace keymap_tool {

namespace {

using nlohmann::json;

// Export writes this text as "format" and import refuses a file with a different one, so changing
// it shuts out files exported before.
constexpr const char* kFormat = "keymap/1";

// The suffix goes after the whole file name, so a.b gives a.b.backup in the same folder. There is
// one such file for a user's settings file, and each import that gets as far as KeepBackup
// overwrites it.
std::filesystem::path BackupFile(const SettingsFolder& folder)
{
    std::filesystem::path file = folder.UserFile();
    file += ".backup";
    return file;
}

// The modifiers of a key's name without the key: "Ctrl+Shift" of "Ctrl+Shift+F5".
std::string ModifiersOf(const std::string& full, const std::string& bare)
{
    // The extra 1 drops the plus sign before the key: 13 characters of Ctrl+Shift+F5, less 2 for
    // F5, less 1, leave the 10 of Ctrl+Shift. Equal lengths mean no modifiers, and the test also
    // keeps the unsigned subtraction from wrapping around.
    return full.size() > bare.size() ? full.substr(0, full.size() - bare.size() - 1) : std::string();
}

// Takes the assignments from the key mapper and not from the user's stored lists, so a combination
// that follows the factory's list is written out too.
json ExportedKeyMap(MapperHost& host, Family family, const std::string& keyMap)
{
    const bool layer = IsLayer(keyMap);
    json assignments = json::array();
    for (const Assignment& a : ProbeAssignments(host, family, keyMap)) {
        const std::string bare = KeyName(family, 0, a.key);
        json entry = {{"modifiers", ModifiersOf(KeyName(family, a.modifier, a.key), bare)},
                      {"key", bare},
                      {"code", a.key},
                      {"command", a.cmd}};
        // ReadEntry refuses an owner outside a layer and demands one inside, so the owner is
        // written for layers alone.
        if (layer) {
            entry["owner"] = a.owner;
        }
        assignments.push_back(std::move(entry));
    }
    // PlanReader does not read "layer" back; it tells a layer by the key map's name.
    return {{"name", keyMap}, {"layer", layer}, {"assignments", std::move(assignments)}};
}

// One key map of the file as it is to be written.
struct ImportedEntry {
    KeyChord chord;
    UINT cmd;
    // Filled only for a layer's entry and empty for a module's, whose entries fire its own
    // commands.
    std::string owner;
};

struct ImportedKeyMap {
    std::string name;
    // ReadKeyMap adds an entry only if it read without a problem and its key is new, so Apply sets
    // each combination of modifiers and key at most once.
    std::vector<ImportedEntry> entries;
};

// Fit to apply only if the reader recorded no problem; ImportCommand returns an error otherwise,
// so a partial plan goes no further.
struct ImportPlan {
    // Keeps this default when the file's family is bad; the key maps are then checked as keyboard
    // ones, just to list further problems.
    Family family = Family::Keyboard;
    std::vector<ImportedKeyMap> keyMaps;
};

// Reads the whole file into a plan, adding every problem to the list with
// where in the file it is (a JSON pointer).
class PlanReader {
public:
    // Both arguments are held by reference and must outlive the reader. The problem list is the
    // caller's, and looking into it is how the caller learns whether the plan can be used.
    PlanReader(MapperHost& host, std::vector<FileProblem>& problems) : m_host(host), m_problems(problems) {}

    // Goes on after a bad format, family or key map, so that one run lists many problems at once.
    // It stops early only where nothing is left to walk: no object at the top, or no list of key
    // maps.
    ImportPlan Read(const json& document)
    {
        ImportPlan plan;
        if (!document.is_object()) {
            Problem("", "not-an-object", "the file holds no JSON object");
            return plan;
        }
        const auto format = document.find("format");
        if (format == document.end() || !format->is_string()) {
            Problem("/format", "no-format",
                    "no \"format\"; a key map file starts with \"format\": \"" + std::string(kFormat) + "\"");
        } else if (*format != kFormat) {
            Problem("/format", "unknown-format", "the format " + format->dump() + " is not " + kFormat +
                                   ", the one this keymap reads; export the file again with this release");
        }
        // Settled before the key maps are read, because both the known names and the parsing of
        // keys depend on the family.
        const auto family = document.find("family");
        if (family == document.end() || !family->is_string() || (*family != "keyboard" && *family != "jog")) {
            Problem("/family", "bad-family", "\"family\" must be \"keyboard\" or \"jog\"");
        } else {
            plan.family = *family == "jog" ? Family::Jog : Family::Keyboard;
        }
        const auto keyMaps = document.find("keyMaps");
        if (keyMaps == document.end() || !keyMaps->is_array()) {
            Problem("/keyMaps", "bad-keymaps", "\"keyMaps\" must be a list of key maps");
            return plan;
        }
        std::vector<std::string> known;
        for (const KeyMapRecord& record : EnumerateKeyMaps(m_host, plan.family)) {
            known.push_back(record.name);
        }
        std::set<std::string> seen;
        for (std::size_t index = 0; index < keyMaps->size(); ++index) {
            const std::string where = "/keyMaps/" + std::to_string(index);
            std::optional<ImportedKeyMap> keyMap = ReadKeyMap((*keyMaps)[index], where, plan.family, known);
            // A repeated name is refused because Apply replaces a key map as a whole, so the
            // second would wipe out the first.
            if (keyMap && !seen.insert(keyMap->name).second) {
                Problem(where + "/name", "duplicate-keymap", "the key map " + keyMap->name + " comes twice");
            } else if (keyMap) {
                plan.keyMaps.push_back(std::move(*keyMap));
            }
        }
        return plan;
    }

private:
    void Problem(const std::string& where, const char* code, const std::string& text)
    {
        m_problems.push_back({where.empty() ? std::string("/") : where, code, text});
    }

    // Gives nothing if the name or the list itself cannot be used. A bad entry is recorded and
    // left out while the key map still comes back; the recorded problem is what stops the import.
    std::optional<ImportedKeyMap> ReadKeyMap(const json& value, const std::string& where, Family family,
                                             const std::vector<std::string>& known)
    {
        const auto name = value.is_object() ? value.find("name") : value.end();
        if (!value.is_object() || name == value.end() || !name->is_string()) {
            Problem(where, "no-name", "a key map needs a \"name\"");
            return std::nullopt;
        }
        ImportedKeyMap keyMap{name->get<std::string>(), {}};
        if (std::find(known.begin(), known.end(), keyMap.name) == known.end()) {
            Problem(where + "/name", "unknown-keymap", "no key map '" + keyMap.name + "' in the " + FamilyName(family) +
                                         " settings; known: " + NameList(known) +
                                         DidYouMean(ClosestNames(keyMap.name, known)));
            return std::nullopt;
        }
        const auto assignments = value.find("assignments");
        if (assignments == value.end() || !assignments->is_array()) {
            Problem(where + "/assignments", "bad-assignments", "\"assignments\" must be a list");
            return std::nullopt;
        }
        std::set<std::pair<UINT, UINT>> keys;
        for (std::size_t index = 0; index < assignments->size(); ++index) {
            const std::string at = where + "/assignments/" + std::to_string(index);
            if (std::optional<ImportedEntry> entry = ReadEntry((*assignments)[index], at, family, keyMap.name)) {
                // The pair is modifier index and key, so F5 and Ctrl+F5 may both appear, while two
                // entries for Ctrl+F5 are refused even if their commands agree.
                if (!keys.insert({ModifierIndex(entry->chord), entry->chord.key}).second) {
                    Problem(at, "duplicate-key", KeyName(family, entry->chord) + " comes twice in " + keyMap.name);
                } else {
                    keyMap.entries.push_back(std::move(*entry));
                }
            }
        }
        // Comes after the loop because it needs every combination that the file fills.
        ExpectFactoryCombinations(keyMap, where, family);
        return keyMap;
    }

    // A combination whose own list is empty takes the factory's list, so a
    // key map cannot be left without keys under modifiers that the factory's
    // list fills.
    void ExpectFactoryCombinations(const ImportedKeyMap& keyMap, const std::string& where, Family family)
    {
        std::set<UINT> filled;
        for (const ImportedEntry& entry : keyMap.entries) {
            filled.insert(ModifierIndex(entry.chord));
        }
        std::set<UINT> reported;
        for (const StoredEntry& entry : FactoryEntries(m_host.Stored(), family, StoredSpelling(keyMap.name))) {
            // One report for a combination is enough: with three factory keys under Ctrl and no
            // Ctrl key in the file, the first key is reported and the second set holds back the
            // other two.
            if (filled.count(entry.modifier) == 0 && reported.insert(entry.modifier).second) {
                const std::string modifiers =
                    ModifiersOf(KeyName(family, entry.modifier, entry.key), KeyName(family, 0, entry.key));
                Problem(where + "/assignments", "empty-combination", keyMap.name + " has no key under the modifiers '" +
                                                    (modifiers.empty() ? "none" : modifiers) +
                                                    "', whose factory list would then come back; keep one of them");
            }
        }
    }

    // Checks the fields one after another and clears the flag on a problem instead of returning,
    // so a bad key and a bad command of one entry are listed together. The place names the field,
    // as in /keyMaps/0/assignments/2/key for the third entry of the first key map.
    std::optional<ImportedEntry> ReadEntry(const json& value, const std::string& at, Family family,
                                           const std::string& keyMap)
    {
        if (!value.is_object()) {
            Problem(at, "bad-assignment", "an assignment must be an object");
            return std::nullopt;
        }
        ImportedEntry entry{};
        bool sound = true;
        const auto key = value.find("key");
        const auto modifiers = value.find("modifiers");
        // Missing "modifiers" count as none, but if they are there they must be text.
        if (key == value.end() || !key->is_string() || (modifiers != value.end() && !modifiers->is_string())) {
            Problem(at + "/key", "no-key", "an assignment needs a \"key\" name and \"modifiers\" as text");
            sound = false;
        } else {
            const std::string held = modifiers == value.end() ? std::string() : modifiers->get<std::string>();
            // Joins the two texts into the form that ParseKey takes: Ctrl+Shift and F5 become
            // Ctrl+Shift+F5.
            const std::string name = held.empty() ? key->get<std::string>() : held + "+" + key->get<std::string>();
            // The code is looked at only once the name has parsed, since it is compared with the
            // parsed key. It may be left out; if given, it must be an unsigned number equal to
            // that key, so a file whose name and code disagree is refused.
            if (Outcome error = ParseKey(family, name, entry.chord)) {
                Problem(at + "/key", error->code, error->message);
                sound = false;
            } else if (const auto code = value.find("code");
                       code != value.end() && (!code->is_number_unsigned() || *code != entry.chord.key)) {
                Problem(at + "/code", "code-mismatch", "the code " + code->dump() + " is not the key " + key->get<std::string>() + " (" +
                                          std::to_string(entry.chord.key) + ")");
                sound = false;
            }
        }
        const auto command = value.find("command");
        // The tests run from left to right, so the comparisons see only unsigned numbers: -1 and
        // 1.5 fail the type test, 0 and whatever lies above kLastCommand fail the range. Only a
        // number that passed is converted to UINT below.
        if (command == value.end() || !command->is_number_unsigned() || *command == 0 || *command > kLastCommand) {
            Problem(at + "/command", "bad-command", "\"command\" must be a number from 1 to 65535");
            sound = false;
        } else {
            entry.cmd = command->get<UINT>();
        }
        const auto owner = value.find("owner");
        // The key map's name decides: a module's entry must have no owner, a layer's must have one
        // that is not empty and that the settings files can store.
        if (!IsLayer(keyMap)) {
            if (owner != value.end()) {
                Problem(at + "/owner", "owner-not-allowed", keyMap + "'s own entries fire its own commands; an owner belongs to a layer's");
                sound = false;
            }
        } else if (owner == value.end() || !owner->is_string() || owner->get<std::string>().empty()) {
            Problem(at + "/owner", "no-owner", "a layer's entry needs the \"owner\" module whose command it fires");
            sound = false;
        } else if (!StorableName(owner->get<std::string>())) {
            Problem(at + "/owner", "unstorable-owner", "the settings files cannot hold the owner '" + owner->get<std::string>() +
                                       "': they hold names in code page 1252 (Western European)");
            sound = false;
        } else {
            entry.owner = owner->get<std::string>();
        }
        // After a problem the entry may be half filled, so it is withheld.
        return sound ? std::optional<ImportedEntry>(std::move(entry)) : std::nullopt;
    }

    MapperHost& m_host;
    std::vector<FileProblem>& m_problems;
};

// Keeps the user's settings file as it is beside it; a user without one yet
// gets an empty backup, which puts back the factory's assignments alike.
Outcome KeepBackup(const SettingsFolder& folder)
{
    std::error_code failure;
    const std::filesystem::path backup = BackupFile(folder);
    const bool present = std::filesystem::exists(folder.UserFile(), failure);
    // A file that is found but cannot be read gives no value, which stops the import; only a user
    // without a file gets the empty text.
    const std::optional<std::string> bytes = present ? ReadFileBytes(folder.UserFile()) : std::string();
    // A new user may have no settings folder yet; a folder that already exists is no error here.
    std::filesystem::create_directories(backup.parent_path(), failure);
    // A failed read or write is turned into an error code as well, so the one test below covers
    // both of them and the folder.
    if (!bytes || !WriteFileBytes(backup, *bytes)) {
        failure = std::make_error_code(std::errc::io_error);
    }
    if (failure) {
        return ToolError{kExitFailed, "cannot-write",
                         "cannot keep the backup " + kmtools::Utf8Path(backup) +
                             "; nothing was imported; make sure the user's settings folder can be written"};
    }
    return std::nullopt;
}

// Replaces the key map's assignments by the file's, saves and loads it again:
// only what loads back counts as imported.
Outcome Apply(MapperHost& host, Family family, const ImportedKeyMap& keyMap)
{
    CBaseKeyMapManager& manager = host.Manager(family);
    const kmtools::WideString name = WideName(keyMap.name);
    const bool layer = IsLayer(keyMap.name);
    // Taken before the removals, both to drive them and to check at the end that the old keys are
    // gone.
    const std::vector<Assignment> before = ProbeAssignments(host, family, keyMap.name);
    for (const Assignment& a : before) {
        manager.RemoveCmdAtVKey(name.c_str(), a.modifier, a.key);
    }
    for (const ImportedEntry& entry : keyMap.entries) {
        const kmtools::WideString owner = WideName(entry.owner);
        // A module's entry passes a null owner, a layer's the one that ReadEntry demanded. A
        // refusal returns before SaveKeyMaps is called for this key map, though key maps applied
        // before it are already saved.
        if (manager.SetKeyCode(name.c_str(), ModifierIndex(entry.chord), layer ? owner.c_str() : nullptr,
                               entry.chord.key, entry.cmd) != 1) {
            return ToolError{kExitFailed, "refused", "the key mapper refused " + KeyName(family, entry.chord) + " in " +
                                              keyMap.name + "; 'keymap restore-backup' puts back the settings as " +
                                              "they were"};
        }
    }
    // The save must come before the reload. Without the reload the checks below would only read
    // back the tables just set and could not tell whether the settings kept them.
    manager.SaveKeyMaps(name.c_str());
    manager.ReloadKeyMaps(name.c_str());
    // The lists loaded at the start do not name the file's new keys, so each
    // key is asked for: every one of the file's, and every one that was there.
    bool kept = true;
    std::set<std::pair<UINT, UINT>> imported;
    for (const ImportedEntry& entry : keyMap.entries) {
        imported.emplace(ModifierIndex(entry.chord), entry.chord.key);
        const std::optional<KeyAssignment> now = AssignmentOf(host, family, keyMap.name, entry.chord);
        // Once false, the flag stays false. The assignment is tested for being there before it is
        // read, and its owner counts only for a layer.
        kept = kept && now && now->cmd == entry.cmd && (!layer || now->owner == entry.owner);
    }
    // An old key that the file does not name must have no assignment now. If Space and F5 were
    // there and the file names only F5, finding Space again shows that the key map does not match
    // the file.
    for (const Assignment& a : before) {
        if (imported.count({a.modifier, a.key}) == 0) {
            kept = kept && !AssignmentOf(host, family, keyMap.name, ChordOfIndex(a.modifier, a.key));
        }
    }
    if (!kept) {
        return ToolError{kExitFailed, "not-kept", keyMap.name + " does not load back as the file has it: a combination whose " +
                                          "own list is empty takes the factory's list, or the settings file cannot " +
                                          "be written; 'keymap restore-backup' puts back the settings as they were"};
    }
    return std::nullopt;
}

}  // namespace

// Checks every name given before it collects anything; without names it takes all key maps of the
// family.
Outcome ExportCommand(const Options& options, MapperHost& host)
{
    std::vector<std::string> keyMaps = options.arguments;
    for (const std::string& keyMap : keyMaps) {
        if (auto error = ExpectModule(host, options.family, keyMap)) {
            return error;
        }
    }
    if (keyMaps.empty()) {
        for (const KeyMapRecord& record : EnumerateKeyMaps(host, options.family)) {
            keyMaps.push_back(record.name);
        }
    }
    // Without --output the document itself is printed, and a JSON report would run into it.
    if (options.json && !options.output) {
        return ToolError{kExitUsage, "usage",
                         "export writes JSON itself; with --json it reports on the file that --output names"};
    }
    ExchangeReport report{Exchange::Exported, FamilyWord(options.family), options.output, std::nullopt, {}};
    json exported = json::array();
    for (const std::string& keyMap : keyMaps) {
        // With the changes option a key map equal to the factory's is left out, even one asked for
        // by name. One that differs is exported whole and not as its differences, which suits an
        // import that replaces whole key maps.
        if (!options.changes || !Differences(host, options.family, keyMap).empty()) {
            exported.push_back(ExportedKeyMap(host, options.family, keyMap));
            report.keyMaps.emplace_back(keyMap, exported.back()["assignments"].size());
        }
    }
    const json document = {{"format", kFormat}, {"family", FamilyWord(options.family)}, {"keyMaps", exported}};
    const std::string text = document.dump(2) + "\n";
    if (!options.output) {
        PrintOut("%s", text.c_str());
        return std::nullopt;
    }
    if (!WriteFileBytes(kmtools::PathFromUtf8(*options.output), text)) {
        return ToolError{kExitFailed, "cannot-write",
                         "cannot write " + *options.output + "; make sure its folder can be written"};
    }
    PrintReport(report, options.json);
    return std::nullopt;
}

// Reads and checks the whole file, keeps the backup, then applies the key maps one by one. Nothing
// is written before the backup, so an error up to that point leaves the user's settings as they
// were.
Outcome ImportCommand(const Options& options, MapperHost& host)
{
    const std::string& file = options.arguments[0];
    const std::optional<std::string> text = ReadFileBytes(kmtools::PathFromUtf8(file));
    if (!text) {
        return ToolError{kExitFailed, "cannot-read", "cannot read " + file};
    }
    std::vector<FileProblem> problems;
    ImportPlan plan;
    // The parser throws on malformed text before the reader starts. That becomes an entry of the
    // same problem list, with a byte position where the others have a JSON pointer.
    try {
        plan = PlanReader(host, problems).Read(json::parse(*text));
    } catch (const json::parse_error& failure) {
        problems.push_back({"byte " + std::to_string(failure.byte), "malformed-json", "malformed JSON"});
    }
    if (!problems.empty()) {
        std::string listed;
        for (const FileProblem& problem : problems) {
            listed += "\n  " + file + " " + problem.where + ": " + problem.message;
        }
        // Initializers in braces are evaluated from left to right, so the count is taken before
        // the list is moved into the error.
        return ToolError{kExitFailed, "invalid-file",
                         "nothing imported; " + std::to_string(problems.size()) + " problem(s) in the file:" + listed,
                         std::move(problems)};
    }
    ExchangeReport report{options.dryRun ? Exchange::WouldImport : Exchange::Imported, FamilyWord(plan.family),
                          file, std::nullopt, {}};
    // A dry run ends before KeepBackup, so it leaves the backup of an earlier import in place too.
    if (options.dryRun) {
        for (const ImportedKeyMap& keyMap : plan.keyMaps) {
            report.keyMaps.emplace_back(keyMap.name, keyMap.entries.size());
        }
        PrintReport(report, options.json);
        return std::nullopt;
    }
    // Must come before the first Apply, or the backup would already hold imported key maps.
    if (auto error = KeepBackup(options.folder)) {
        return error;
    }
    report.backup = kmtools::Utf8Path(BackupFile(options.folder));
    for (const ImportedKeyMap& keyMap : plan.keyMaps) {
        if (auto error = Apply(host, plan.family, keyMap)) {
            // What was imported before stays, and the backup puts it back.
            PrintReport(report, options.json);
            return error;
        }
        // Added only after Apply succeeded, so the report printed on a failure names just the key
        // maps that loaded back as the file has them.
        report.keyMaps.emplace_back(keyMap.name, keyMap.entries.size());
    }
    PrintReport(report, options.json);
    return std::nullopt;
}

// Runs inside the settings hold, so that no locked write comes between; the
// backup is used up, so that a second run cannot undo a later import.
Outcome RestoreBackupCommand(const Options& options, MapperHost&)
{
    const std::filesystem::path backup = BackupFile(options.folder);
    std::error_code failure;
    if (!std::filesystem::is_regular_file(backup, failure)) {
        return ToolError{kExitFailed, "no-backup", "no backup " + kmtools::Utf8Path(backup) + "; 'keymap import' keeps one"};
    }
    const std::optional<std::string> bytes = ReadFileBytes(backup);
    // The bytes go back as they are, without being parsed. The empty backup of a user who had no
    // settings file therefore leaves an empty file.
    if (!bytes || !WriteFileBytes(options.folder.UserFile(), *bytes)) {
        failure = std::make_error_code(std::errc::io_error);
    }
    if (failure) {
        return ToolError{kExitFailed, "cannot-write", "cannot put " + kmtools::Utf8Path(backup) + " back as " +
                                          kmtools::Utf8Path(options.folder.UserFile()) +
                                          "; make sure the user's settings file can be written"};
    }
    // Removed only once the settings are written, so a failed restore keeps the backup for another
    // try.
    std::filesystem::remove(backup, failure);
    PrintReport(ExchangeReport{Exchange::Restored, "", kmtools::Utf8Path(options.folder.UserFile()),
                               kmtools::Utf8Path(backup), {}},
                options.json);
    return std::nullopt;
}

}  // namespace keymap_tool

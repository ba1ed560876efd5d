// export, import and restore-backup: a user's key maps as a portable JSON file
// (docs/keymap-json-format.md), read back whole and checked before anything is
// written, and the user's settings file as it was before each of the last few
// imports kept beside it, so that an import can be undone.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include <nlohmann/json.hpp>

#include "stored_format/entry_syntax.h"
#include "stored_format/stored_text.h"
#include "tools/common/utf8_text.h"
#include "tools/keymap/assignment_probe.h"
#include "tools/keymap/bounded_json.h"
#include "tools/keymap/commands.h"
#include "tools/keymap/settings_backups.h"
#include "tools/keymap/stored_lists.h"

namespace keymap_tool {

namespace {

using nlohmann::json;

// Export writes this text as "format" and import refuses a file with a different one, so changing
// it shuts out files exported before.
constexpr const char* kFormat = "keymap/1";

using KeySlot = std::pair<UINT, UINT>;  // modifier index, key

// The modifiers of a key's name without the key: "Ctrl+Shift" of "Ctrl+Shift+F5".
std::string ModifiersOf(const std::string& full, const std::string& bare)
{
    // The extra 1 drops the plus sign before the key: 13 characters of Ctrl+Shift+F5, less 2 for
    // F5, less 1, leave the 10 of Ctrl+Shift. Equal lengths mean no modifiers, and the test also
    // keeps the unsigned subtraction from wrapping around.
    return full.size() > bare.size() ? full.substr(0, full.size() - bare.size() - 1) : std::string();
}

// What one key of a key map does: a command (with a layer's owner), or a
// removal entry (command 0), which takes a factory key away.
struct KeyState {
    UINT cmd;
    std::string owner;  // a layer's removal is stored with the factory's owner, which means nothing then
    bool operator==(const KeyState& other) const
    {
        return cmd == other.cmd && (cmd == 0 || owner == other.owner);
    }
};
using KeyMapState = std::map<KeySlot, KeyState>;

// The factory's keys of a key map, with their owners in UTF-8.
KeyMapState FactoryState(const MapperHost& host, Family family, const std::string& keyMap)
{
    KeyMapState factory;
    for (const StoredEntry& entry : FactoryEntries(host.Stored(), family, StoredSpelling(keyMap))) {
        if (entry.cmd != 0) {
            factory.emplace(KeySlot{entry.modifier, entry.key}, KeyState{entry.cmd, Utf8FromStored(entry.owner)});
        }
    }
    return factory;
}

// The key map as it is now: every key that fires a command, and the removal
// entries of factory keys that the loaded lists hold.
KeyMapState CurrentState(MapperHost& host, Family family, const std::string& keyMap)
{
    KeyMapState now;
    for (const Assignment& a : ProbeAssignments(host, family, keyMap)) {
        now.emplace(KeySlot{a.modifier, a.key}, KeyState{a.cmd, a.owner});
    }
    for (const auto& [slot, state] : FactoryState(host, family, keyMap)) {
        if (now.count(slot) == 0 &&
            HasRemovalEntry(host.Stored(), family, StoredSpelling(keyMap), slot.first, slot.second)) {
            now.emplace(slot, KeyState{0, {}});
        }
    }
    return now;
}

json ExportedKeyMap(MapperHost& host, Family family, const std::string& keyMap)
{
    const bool layer = IsLayer(keyMap);
    json assignments = json::array();
    for (const auto& [slot, state] : CurrentState(host, family, keyMap)) {
        const std::string bare = KeyName(family, 0, slot.second);
        json entry = {{"modifiers", ModifiersOf(KeyName(family, slot.first, slot.second), bare)},
                      {"key", bare},
                      {"code", slot.second}};
        if (state.cmd == 0) {
            entry["removed"] = true;
        } else {
            entry["command"] = state.cmd;
            if (layer) {
                entry["owner"] = state.owner;
            }
        }
        assignments.push_back(std::move(entry));
    }
    return {{"name", keyMap}, {"layer", layer}, {"assignments", std::move(assignments)}};
}

// Whether the key mapper takes the text as a layer's owner: the stored
// format's rule, applied to the whole text, since a NUL inside it would hand
// the key mapper a shorter name than the file's.
bool OwnerTheKeyMapperTakes(const std::string& owner)
{
    const kmtools::WideString wide = WideName(owner);
    return stored_format::HoldsOnlyStorableTextChars(wide) && stored_format::IsStorableOwnerName(wide.c_str());
}

// A text with its control characters spelled out, for a message.
std::string Shown(const std::string& text)
{
    std::string shown;
    for (const char ch : text) {
        shown += ch == '\0' ? std::string("\\0") : ch == '\t' ? std::string("\\t") : ch == '\r' ? std::string("\\r")
                 : ch == '\n' ? std::string("\\n") : std::string(1, ch);
    }
    return shown;
}

// One key map of the file as it is to be written: the key map then holds
// exactly these keys.
struct ImportedKeyMap {
    std::string name;
    KeyMapState keys;
    std::size_t assignments = 0;  // the keys that fire a command
};

struct ImportPlan {
    Family family = Family::Keyboard;
    std::vector<ImportedKeyMap> keyMaps;
    std::vector<std::string> notes;  // what the import leaves out, and why
};

// Reads the whole file into a plan against the settings that the host
// loaded, adding every problem to the list with where in the file it is (a
// JSON pointer). The dry run and the import read through this one reader.
class PlanReader {
public:
    // Both arguments are held by reference and must outlive the reader. The problem list is the
    // caller's, and looking into it is how the caller learns whether the plan can be used.
    PlanReader(MapperHost& host, std::vector<FileProblem>& problems) : m_host(host), m_problems(problems) {}

    ImportPlan Read(const json& document)
    {
        ImportPlan plan = ReadDocument(document);
        if (m_more > 0) {
            m_problems.push_back({"/", "more-problems", "and " + std::to_string(m_more) + " more problem(s), not listed"});
        }
        return plan;
    }

private:
    static constexpr std::size_t kMostProblems = 100;

    ImportPlan ReadDocument(const json& document)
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
            std::optional<ImportedKeyMap> keyMap = ReadKeyMap((*keyMaps)[index], where, plan, known);
            if (keyMap && !seen.insert(keyMap->name).second) {
                Problem(where + "/name", "duplicate-keymap", "the key map " + keyMap->name + " comes twice");
            } else if (keyMap) {
                plan.keyMaps.push_back(std::move(*keyMap));
            }
        }
        return plan;
    }

    // One entry of the file: its key, and its command or removal.
    struct Entry {
        KeyChord chord;
        KeyState state;
    };

    // Problems past the first kMostProblems are counted, not kept: a file of
    // millions of faulty entries must not take memory for each.
    void Problem(const std::string& where, const char* code, const std::string& text)
    {
        if (m_problems.size() < kMostProblems) {
            m_problems.push_back({where.empty() ? std::string("/") : where, code, text});
        } else {
            ++m_more;
        }
    }


    std::optional<ImportedKeyMap> ReadKeyMap(const json& value, const std::string& where, ImportPlan& plan,
                                             const std::vector<std::string>& known)
    {
        const Family family = plan.family;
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
        const KeyMapState factory = FactoryState(m_host, family, keyMap.name);
        std::set<KeySlot> keys;
        // The combinations that the file's entries name, also those refused
        // for another fault, which is reported instead.
        std::set<UINT> named;
        for (std::size_t index = 0; index < assignments->size(); ++index) {
            const std::string at = where + "/assignments/" + std::to_string(index);
            std::optional<Entry> entry = ReadEntry((*assignments)[index], at, family, keyMap.name, named);
            if (!entry) {
                continue;
            }
            const KeySlot slot{ModifierIndex(entry->chord), entry->chord.key};
            if (!keys.insert(slot).second) {
                Problem(at, "duplicate-key", KeyName(family, entry->chord) + " comes twice in " + keyMap.name);
                continue;
            }
            if (entry->state.cmd == 0) {
                // A removal stands for the factory's key it takes away, and
                // a layer's entry is stored with that key's owner.
                const auto assigned = factory.find(slot);
                if (assigned == factory.end()) {
                    plan.notes.push_back(keyMap.name + " " + KeyName(family, entry->chord) + " (" + at +
                                         "): the factory assigns no such key here, so there is nothing to remove; left out");
                    continue;
                }
                entry->state.owner = IsLayer(keyMap.name) ? assigned->second.owner : std::string();
            } else {
                ++keyMap.assignments;
            }
            keyMap.keys.emplace(slot, std::move(entry->state));
        }
        ExpectFactoryCombinations(keyMap.name, named, factory, where, family);
        return keyMap;
    }

    // A combination whose own list is empty takes the factory's list, so a
    // key map cannot be left without any entry under modifiers that the
    // factory's list fills; a removal entry keeps such a combination empty.
    void ExpectFactoryCombinations(const std::string& keyMap, const std::set<UINT>& named, const KeyMapState& factory,
                                   const std::string& where, Family family)
    {
        std::set<UINT> reported;
        for (const auto& [slot, state] : factory) {
            if (named.count(slot.first) == 0 && reported.insert(slot.first).second) {
                const std::string modifiers =
                    ModifiersOf(KeyName(family, slot.first, slot.second), KeyName(family, 0, slot.second));
                Problem(where + "/assignments", "empty-combination",
                        keyMap + " has no key under the modifiers '" + (modifiers.empty() ? "none" : modifiers) +
                            "', whose factory list would then come back; keep one of them, or list the factory's " +
                            "keys there with \"removed\": true");
            }
        }
    }

    std::optional<Entry> ReadEntry(const json& value, const std::string& at, Family family, const std::string& keyMap,
                                   std::set<UINT>& named)
    {
        if (!value.is_object()) {
            Problem(at, "bad-assignment", "an assignment must be an object");
            return std::nullopt;
        }
        Entry entry{};
        bool sound = ReadKey(value, at, family, entry.chord);
        if (sound) {
            named.insert(ModifierIndex(entry.chord));
        }
        const auto removed = value.find("removed");
        const auto command = value.find("command");
        const auto owner = value.find("owner");
        if (removed != value.end() && !removed->is_boolean()) {
            Problem(at + "/removed", "bad-removed", "\"removed\" must be true or false");
            return std::nullopt;
        }
        if (removed != value.end() && *removed == true) {
            if (command != value.end() || owner != value.end()) {
                Problem(at, "removal-with-command", "a removal (\"removed\": true) takes the factory's key away; "
                                                    "it has no \"command\" or \"owner\"");
                return std::nullopt;
            }
            return sound ? std::optional<Entry>(std::move(entry)) : std::nullopt;
        }
        if (command == value.end() || !command->is_number_unsigned() || *command == 0 || *command > kLastCommand) {
            Problem(at + "/command", "bad-command",
                    "\"command\" must be a number from 1 to 65535; \"removed\": true takes a factory key away");
            sound = false;
        } else {
            entry.state.cmd = command->get<UINT>();
        }
        if (!IsLayer(keyMap)) {
            if (owner != value.end()) {
                Problem(at + "/owner", "owner-not-allowed", keyMap + "'s own entries fire its own commands; an owner belongs to a layer's");
                sound = false;
            }
        } else if (owner == value.end() || !owner->is_string() || owner->get<std::string>().empty()) {
            Problem(at + "/owner", "no-owner", "a layer's entry needs the \"owner\" module whose command it fires");
            sound = false;
        } else if (!OwnerTheKeyMapperTakes(owner->get<std::string>())) {
            Problem(at + "/owner", "unstorable-owner",
                    "the settings files cannot hold the owner '" + Shown(owner->get<std::string>()) +
                        "': an owner is 1 to 99 characters of code page 1252 (Western European), without blank, "
                        "tab, CR, LF or NUL");
            sound = false;
        } else {
            entry.state.owner = owner->get<std::string>();
        }
        return sound ? std::optional<Entry>(std::move(entry)) : std::nullopt;
    }

    bool ReadKey(const json& value, const std::string& at, Family family, KeyChord& chord)
    {
        const auto key = value.find("key");
        const auto modifiers = value.find("modifiers");
        if (key == value.end() || !key->is_string() || (modifiers != value.end() && !modifiers->is_string())) {
            Problem(at + "/key", "no-key", "an assignment needs a \"key\" name and \"modifiers\" as text");
            return false;
        }
        const std::string held = modifiers == value.end() ? std::string() : modifiers->get<std::string>();
        const std::string name = held.empty() ? key->get<std::string>() : held + "+" + key->get<std::string>();
        if (Outcome error = ParseKey(family, name, chord)) {
            Problem(at + "/key", error->code, error->message);
            return false;
        }
        if (const auto code = value.find("code");
            code != value.end() && (!code->is_number_unsigned() || *code != chord.key)) {
            Problem(at + "/code", "code-mismatch", "the code " + code->dump() + " is not the key " +
                                      key->get<std::string>() + " (" + std::to_string(chord.key) + ")");
            return false;
        }
        return true;
    }

    MapperHost& m_host;
    std::vector<FileProblem>& m_problems;
    std::size_t m_more = 0;
};

ToolError Refused(const std::string& file, std::vector<FileProblem> problems)
{
    std::string listed;
    for (const FileProblem& problem : problems) {
        listed += "\n  " + file + " " + problem.where + ": " + problem.message;
    }
    return ToolError{kExitFailed, "invalid-file", "nothing imported; the file has these problems:" + listed,
                     std::move(problems)};
}

// Starts the key mapper on the folder and reads the document into a plan
// against the settings it loaded.
Outcome Plan(const Options& options, MapperHost& host, Access access, const std::string& file, const json& document,
             ImportPlan& plan)
{
    std::string problem;
    if (!host.Start(options.trace, access, problem)) {
        return ToolError{kExitFailed, "mapper-not-started", problem};
    }
    // The host refuses an edit's load whose reads failed; the dry run judges
    // what would change against the same key maps, so it refuses alike.
    if (host.LoadMissedReads()) {
        return ToolError{kExitFailed, "cannot-read", "cannot read the user's settings file " +
                                                         kmtools::Utf8Path(options.folder.UserFile()) +
                                                         " (a read failed while the key maps loaded); try again"};
    }
    std::vector<FileProblem> problems;
    plan = PlanReader(host, problems).Read(document);
    if (!problems.empty()) {
        return Refused(file, std::move(problems));
    }
    return std::nullopt;
}

// The key maps of the plan that would change.
std::vector<const ImportedKeyMap*> Changes(MapperHost& host, const ImportPlan& plan)
{
    std::vector<const ImportedKeyMap*> changed;
    for (const ImportedKeyMap& keyMap : plan.keyMaps) {
        if (CurrentState(host, plan.family, keyMap.name) != keyMap.keys) {
            changed.push_back(&keyMap);
        }
    }
    return changed;
}

// Makes the key map hold exactly the plan's keys, in memory.
bool Replace(MapperHost& host, Family family, const ImportedKeyMap& keyMap)
{
    CBaseKeyMapManager& manager = host.Manager(family);
    const kmtools::WideString name = WideName(keyMap.name);
    const bool layer = IsLayer(keyMap.name);
    for (const auto& [slot, state] : CurrentState(host, family, keyMap.name)) {
        manager.RemoveCmdAtVKey(name.c_str(), slot.first, slot.second);
    }
    // Removal entries of keys that the factory does not assign go as well.
    for (const StoredEntry& entry : LoadedEntries(host.Stored(), family, StoredSpelling(keyMap.name))) {
        if (entry.cmd == 0) {
            manager.RemoveCmdAtVKey(name.c_str(), entry.modifier, entry.key);
        }
    }
    for (const auto& [slot, state] : keyMap.keys) {
        const kmtools::WideString owner = WideName(state.owner);
        const WCHAR* entryOwner = layer ? owner.c_str() : nullptr;
        if (manager.SetKeyCode(name.c_str(), slot.first, entryOwner, slot.second, state.cmd) != 1) {
            return false;
        }
    }
    return true;
}

// Whether the key map, loaded again from the file, holds what the plan says:
// only what loads back counts as imported.
bool LoadsBack(MapperHost& host, Family family, const ImportedKeyMap& keyMap, const KeyMapState& before)
{
    host.Manager(family).ReloadKeyMaps(WideName(keyMap.name).c_str());
    const auto now = [&](const KeySlot& slot) {
        return AssignmentOf(host, family, keyMap.name, ChordOfIndex(slot.first, slot.second));
    };
    for (const auto& [slot, state] : keyMap.keys) {
        const std::optional<KeyAssignment> loaded = now(slot);
        const bool kept = state.cmd == 0 ? !loaded
                                         : loaded && loaded->cmd == state.cmd &&
                                               (!IsLayer(keyMap.name) || loaded->owner == state.owner);
        if (!kept) {
            return false;
        }
    }
    for (const auto& [slot, state] : before) {
        if (keyMap.keys.count(slot) == 0 && now(slot)) {
            return false;
        }
    }
    return true;
}

// Writes the changed key maps under the hold that the host took, after the
// backup; when one is not kept, the file goes back to its previous bytes.
Outcome Write(const Options& options, MapperHost& host, const ImportPlan& plan,
              const std::vector<const ImportedKeyMap*>& changed, bool& backupKept)
{
    const std::filesystem::path userFile = options.folder.UserFile();
    std::error_code failure;
    const bool present = std::filesystem::exists(userFile, failure);
    const std::optional<std::string> before = present ? ReadFileBytes(userFile) : std::nullopt;
    if ((present && !before) || failure || !KeepBackup(options.folder, before.value_or(std::string()))) {
        return ToolError{kExitFailed, "cannot-write",
                         "cannot keep the backup " + kmtools::Utf8Path(BackupFile(options.folder, 1)) +
                             "; nothing was imported; make sure the user's settings folder can be written"};
    }
    backupKept = true;
    std::vector<KeyMapState> states;
    for (const ImportedKeyMap* keyMap : changed) {
        states.push_back(CurrentState(host, plan.family, keyMap->name));
        if (!Replace(host, plan.family, *keyMap)) {
            return ToolError{kExitFailed, "refused", "the key mapper refused an entry of " + keyMap->name +
                                                         "; nothing was imported"};
        }
    }
    std::vector<std::string> names;
    for (const ImportedKeyMap* keyMap : changed) {
        names.push_back(keyMap->name);
    }
    if (auto error = SaveEdit(host, plan.family, names)) {
        return error;
    }
    // Confirmed once every key map is saved, from one read of the file as
    // saved: through the store, each of a key map's values would be a look
    // at a file that changed within its two seconds, a whole-file compare.
    // A read of the copy that fails passes the reads to the store; files
    // that the cache reads otherwise are read through the store.
    host.Api().MapperCacheUserProfile(host.ReadAlikeByTheCache() ? 1 : 0);
    Outcome outcome;
    for (std::size_t index = 0; index < changed.size() && !outcome; ++index) {
        const ImportedKeyMap& keyMap = *changed[index];
        if (!LoadsBack(host, plan.family, keyMap, states[index])) {
            outcome = ToolError{kExitFailed, "not-kept", "the settings did not keep " + keyMap.name +
                                                             " as the file has it (the settings file could not be " +
                                                             "written); nothing imported"};
        }
    }
    host.Api().MapperCacheUserProfile(0);  // whatever comes next reads the disk
    return outcome;
}

// An import that fails under the hold leaves the settings as the hold found
// them: the user's file put back, and the backup it kept for the import gone.
Outcome PutBackAfterFailure(const Options& options, MapperHost& host, Outcome outcome, bool backupKept)
{
    std::string problem;
    if (outcome && !host.PutBackUserFile(problem)) {
        outcome->message += "; and " + problem + ": 'keymap restore-backup' puts back the settings as they were";
    } else if (outcome && backupKept) {
        DropBackup(options.folder, 1);
    }
    return outcome;
}

Outcome ReadDocument(const std::string& file, json& document)
{
    const BoundedRead read = ReadBoundedFile(kmtools::PathFromUtf8(file), kMaxImportFileBytes);
    if (!read.bytes) {
        if (std::string(read.code) == "cannot-read") {
            return ToolError{kExitFailed, "cannot-read", "cannot read " + file + "; make sure it exists and can be read"};
        }
        return Refused(file, {FileProblem{"/", read.code, read.message}});
    }
    StrictJson parsed = ParseStrictJson(*read.bytes);
    if (parsed.problem) {
        return Refused(file, {std::move(*parsed.problem)});
    }
    document = std::move(parsed.document);
    return std::nullopt;
}

ExchangeReport Report(Exchange action, const ImportPlan& plan, const std::string& file)
{
    ExchangeReport report{action, FamilyWord(plan.family), file, std::nullopt, {}};
    for (const ImportedKeyMap& keyMap : plan.keyMaps) {
        report.keyMaps.emplace_back(keyMap.name, keyMap.assignments);
    }
    report.notes = plan.notes;
    return report;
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

// The file is read and checked whole before the settings lock is taken, so
// that another edit waits only for the writing; under the lock the key maps
// load again and the file is checked again against them, as they are then.
Outcome ImportCommand(const Options& options)
{
    const std::string& file = options.arguments[0];
    json document;
    if (auto error = ReadDocument(file, document)) {
        return error;
    }
    ImportPlan plan;
    {
        MapperHost checking(options.folder);
        if (auto error = Plan(options, checking, Access::Read, file, document, plan)) {
            return error;
        }
        if (options.dryRun) {
            const bool unchanged = Changes(checking, plan).empty();
            PrintReport(Report(unchanged ? Exchange::Unchanged : Exchange::WouldImport, plan, file), options.json);
            return std::nullopt;
        }
    }
    MapperHost host(options.folder);
    bool backupKept = false;
    if (auto error = Plan(options, host, Access::Edit, file, document, plan)) {
        return PutBackAfterFailure(options, host, std::move(error), backupKept);
    }
    const std::vector<const ImportedKeyMap*> changed = Changes(host, plan);
    ExchangeReport report = Report(changed.empty() ? Exchange::Unchanged : Exchange::Imported, plan, file);
    if (!changed.empty()) {
        if (auto error = Write(options, host, plan, changed, backupKept)) {
            return PutBackAfterFailure(options, host, std::move(error), backupKept);
        }
        ForgetOldestBackup(options.folder);
        report.backup = kmtools::Utf8Path(BackupFile(options.folder, 1));
    } else {
        // Nothing written: a user who had no settings keeps none, nor the
        // lock file and folders that the hold made.
        std::string ignored;
        host.PutBackUserFile(ignored);
    }
    PrintReport(report, options.json);
    return std::nullopt;
}

// Runs inside the settings hold, so that no locked write comes between; the
// backup put back leaves the list, so that a second run goes one import
// further back instead of undoing a later import.
Outcome RestoreBackupCommand(const Options& options, MapperHost&)
{
    const std::vector<SettingsBackup> backups = ListBackups(options.folder);
    if (options.list) {
        std::vector<ListedBackup> listed;
        for (const SettingsBackup& b : backups) {
            listed.push_back(ListedBackup{b.number, kmtools::Utf8Path(b.file), b.date, b.size});
        }
        PrintReport(listed, options.json);
        return std::nullopt;
    }
    int number = 1;
    if (!options.arguments.empty()) {
        const std::optional<UINT> read = ReadCommandNumber(options.arguments[0]);
        if (!read || *read == 0 || *read > static_cast<UINT>(kKeptBackups)) {
            return ToolError{kExitUsage, "usage", "the backup number '" + options.arguments[0] + "' is not 1 to " +
                                                      std::to_string(kKeptBackups) + "; 'keymap restore-backup --list' lists them"};
        }
        number = static_cast<int>(*read);
    }
    const auto backup = std::find_if(backups.begin(), backups.end(),
                                     [number](const SettingsBackup& kept) { return kept.number == number; });
    if (backup == backups.end()) {
        return ToolError{kExitFailed, "no-backup", "no backup " + kmtools::Utf8Path(BackupFile(options.folder, number)) +
                                                       "; 'keymap import' keeps one, 'keymap restore-backup --list' lists them"};
    }
    const std::optional<std::string> bytes = ReadFileBytes(backup->file);
    if (!bytes || !WriteFileBytes(options.folder.UserFile(), *bytes)) {
        return ToolError{kExitFailed, "cannot-write", "cannot put " + kmtools::Utf8Path(backup->file) + " back as " +
                                          kmtools::Utf8Path(options.folder.UserFile()) +
                                          "; make sure the user's settings file can be written"};
    }
    DropBackup(options.folder, number);
    PrintReport(ExchangeReport{Exchange::Restored, "", kmtools::Utf8Path(options.folder.UserFile()),
                               kmtools::Utf8Path(backup->file), {}},
                options.json);
    return std::nullopt;
}

}  // namespace keymap_tool

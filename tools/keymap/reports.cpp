// The one source that speaks JSON: Debian's JSON library is large to compile.
#include "tools/keymap/reports.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <optional>

#include <nlohmann/json.hpp>

#include "tools/keymap/commands.h"

namespace keymap_tool {

namespace {

// The OutputCopy that is alive, or null; not owned. Its constructor and destructor set and clear
// it, which supports one copy at a time.
OutputCopy* g_outputCopy = nullptr;

}  // namespace

// The report of a --json run, kept until the run ends.
struct JsonRunState {
    std::string command;
    // Stays without a value when no report was given; an empty list is a value and is still
    // written.
    std::optional<nlohmann::json> result;
};

namespace {

// Not owned: it points to the state of the JsonRun under way, and null makes PrintJson print at
// once.
JsonRunState* g_jsonRun = nullptr;

constexpr const char* kResultFormat = "keymap-result/1";

void PrintJson(const nlohmann::json& document)
{
    // During a run the document is only kept, and a second one replaces the first; JsonRun::Finish
    // prints it inside its envelope.
    if (g_jsonRun != nullptr) {
        g_jsonRun->result = document;
        return;
    }
    PrintOut("%s\n", document.dump(2).c_str());
}

// Quoted lines keep their bytes in the findings; a NUL or a lone CR among
// them would cut or overwrite the printed line.
std::string Printable(const std::string& text)
{
    // For text lines only: the results are passed on through c_str() and %s, where a NUL ends the
    // text. JSON reports take the original text, as the library escapes control characters itself.
    std::string shown;
    for (const char ch : text) {
        shown += ch == '\0' ? std::string("\\0") : ch == '\r' ? std::string("\\r") : std::string(1, ch);
    }
    return shown;
}

std::string CountsText(const std::vector<std::pair<std::string, int>>& counts)
{
    std::string text;
    for (const auto& [combination, count] : counts) {
        text += (text.empty() ? "" : ", ") + combination + " " + std::to_string(count);
    }
    return text.empty() ? "no assignments" : text;
}

const char* OriginName(Origin origin)
{
    switch (origin) {
    case Origin::Factory:
        return "factory";
    case Origin::User:
        return "user";
    case Origin::Removed:
        return "removed";
    default:
        return "new-in-factory";
    }
}

// How the reports word a factory key that fires nothing.
const char* NothingText(Change change)
{
    return change == Change::Removed ? "removed" : "new in the factory, not in your copy";
}

const char* OriginText(Origin origin) { return NothingText(origin == Origin::Removed ? Change::Removed : Change::NewInFactory); }

const char* ChangeName(Change change)
{
    switch (change) {
    case Change::Added:
        return "added";
    case Change::Changed:
        return "changed";
    case Change::Removed:
        return "removed";
    default:
        return "new-in-factory";
    }
}

// "Project 0x0801": the owner module and its command.
std::string FiresText(const KeyAssignment& a) { return a.owner + " " + Hex4(a.cmd); }

nlohmann::json ToJson(const KeyAssignment& a)
{
    // JSON has no hexadecimal numbers, so the command 0x0801 of a text report stands here as 2049.
    // In this library a list of pairs that each begin with a string becomes an object.
    return {{"keymap", a.keyMap}, {"command", a.cmd}, {"owner", a.owner}};
}

}  // namespace

// Formats like printf, but into a string first, so that stdout and the OutputCopy get the same
// text. The reports below all end up here, text and JSON alike.
void PrintOut(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    // The first vsnprintf uses up arguments, so the copy for the second pass must be made before
    // it.
    std::va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    // The first pass only measures, so there is no fixed limit on the length. A negative result, a
    // formatting error, leaves the text empty and nothing is printed.
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0u, '\0');
    if (length > 0) {
        // One more than size() because vsnprintf also writes a terminator, which lands on the
        // string's own; with size() alone the last character would be lost.
        std::vsnprintf(text.data(), text.size() + 1, format, again);
    }
    va_end(again);
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (g_outputCopy != nullptr) {
        g_outputCopy->m_text += text;
    }
}

// From here until the destructor runs, what PrintOut writes is also added to m_text; stdout still
// gets it.
OutputCopy::OutputCopy() { g_outputCopy = this; }

JsonRun::JsonRun(const std::string& command) : m_state(std::make_unique<JsonRunState>())
{
    m_state->command = command;
    g_jsonRun = m_state.get();
}

// Covers a run that ends without Finish: the global would otherwise point to freed state, and the
// next PrintJson would write there. Defined here, where JsonRunState is complete, as unique_ptr
// needs for deleting it.
JsonRun::~JsonRun() { g_jsonRun = nullptr; }

void JsonRun::Finish(const Outcome& outcome)
{
    // Must come before the PrintJson below, which would otherwise keep the finished document in
    // the run instead of printing it.
    g_jsonRun = nullptr;
    nlohmann::json document = {{"format", kResultFormat}, {"keymap", KM_VERSION}, {"command", m_state->command}};
    // Result and error are independent: a report kept before a failure is written beside the
    // error. Moving it out leaves the run spent, so Finish is for one call.
    if (m_state->result) {
        document["result"] = std::move(*m_state->result);
    }
    // An Outcome with a value means failure; without one the document has no "error" member, which
    // is how a reader tells success.
    if (outcome) {
        nlohmann::json error = {{"code", outcome->code}, {"status", outcome->status}, {"message", outcome->message}};
        if (!outcome->problems.empty()) {
            nlohmann::json problems = nlohmann::json::array();
            for (const FileProblem& problem : outcome->problems) {
                problems.push_back({{"where", problem.where}, {"code", problem.code}, {"message", problem.message}});
            }
            error["problems"] = std::move(problems);
        }
        document["error"] = std::move(error);
    }
    PrintJson(document);
}

OutputCopy::~OutputCopy() { g_outputCopy = nullptr; }

void PrintReport(const std::vector<ListedKeyMap>& keyMaps, bool json)
{
    if (!json) {
        for (const ListedKeyMap& keyMap : keyMaps) {
            PrintOut("%-12s title \"%s\", flags 0x%05X, id %u: %s\n", keyMap.name.c_str(), keyMap.title.c_str(),
                     static_cast<unsigned>(keyMap.flags), keyMap.id, CountsText(keyMap.counts).c_str());
        }
        return;
    }
    // Started as an array, not as a default json value, which is null: an empty list then prints
    // as [] rather than null. The other lists here do the same.
    nlohmann::json listed = nlohmann::json::array();
    for (const ListedKeyMap& keyMap : keyMaps) {
        // An object keeps its members sorted by name in this library, so the order of the
        // combinations survives only in the text report.
        nlohmann::json counts = nlohmann::json::object();
        for (const auto& [combination, count] : keyMap.counts) {
            counts[combination] = count;
        }
        listed.push_back({{"name", keyMap.name}, {"title", keyMap.title}, {"flags", keyMap.flags},
                          {"id", keyMap.id}, {"counts", counts}});
    }
    PrintJson(listed);
}

void PrintReport(const std::vector<ShownAssignment>& assignments, bool json)
{
    if (!json) {
        for (const ShownAssignment& a : assignments) {
            const std::string owner = a.owner ? "  owner " + *a.owner : "";
            if (a.origin == Origin::Removed || a.origin == Origin::NewInFactory) {
                // No command beside the key: it fires nothing.
                PrintOut("%-18s %s (the factory's %s%s)\n", a.key.c_str(), OriginText(a.origin), Hex4(a.cmd).c_str(),
                         owner.c_str());
            } else {
                PrintOut("%-18s %s%s  %s\n", a.key.c_str(), Hex4(a.cmd).c_str(), owner.c_str(), OriginName(a.origin));
            }
        }
        return;
    }
    nlohmann::json shown = nlohmann::json::array();
    for (const ShownAssignment& a : assignments) {
        const bool firesNothing = a.origin == Origin::Removed || a.origin == Origin::NewInFactory;
        nlohmann::json entry = {{"key", a.key}, {"command", firesNothing ? nlohmann::json() : nlohmann::json(a.cmd)}};
        if (firesNothing) {
            entry["factory_command"] = a.cmd;
        }
        entry["origin"] = OriginName(a.origin);
        if (a.owner) {
            entry[firesNothing ? "factory_owner" : "owner"] = *a.owner;
        }
        shown.push_back(entry);
    }
    PrintJson(shown);
}

void PrintReport(const PressReport& press, bool json)
{
    if (!json) {
        if (press.fired.empty()) {
            PrintOut("%s fired nothing\n", press.key.c_str());
        }
        for (const FiredCommand& command : press.fired) {
            PrintOut("%s fired %s command %s (via %s), toggle %d\n", press.key.c_str(), command.module.c_str(),
                     Hex4(command.cmd).c_str(), press.via.c_str(), static_cast<int>(command.toggle));
        }
        return;
    }
    nlohmann::json fired = nlohmann::json::array();
    for (const FiredCommand& command : press.fired) {
        fired.push_back({{"module", command.module}, {"command", command.cmd}, {"via", press.via},
                         {"toggle", command.toggle}});
    }
    PrintJson({{"key", press.key}, {"fired", fired}});
}

void PrintReport(const std::vector<Conflict>& conflicts, bool json)
{
    if (!json) {
        for (const Conflict& c : conflicts) {
            PrintOut("%s %s %s: %s\n", c.family.c_str(), c.module.c_str(), c.key.c_str(), c.problem.c_str());
        }
        if (conflicts.empty()) {
            PrintOut("no conflicts\n");
        }
        return;
    }
    nlohmann::json reported = nlohmann::json::array();
    for (const Conflict& c : conflicts) {
        reported.push_back({{"family", c.family}, {"module", c.module}, {"key", c.key}, {"problem", c.problem}});
    }
    PrintJson(reported);
}

void PrintReport(const FoundKey& found, bool json)
{
    if (!json) {
        PrintOut("%s is assigned in %s\n", found.key.c_str(), found.assigned.empty() ? "no key map" : "these key maps:");
        for (const KeyAssignment& a : found.assigned) {
            PrintOut("  %-12s fires %s\n", a.keyMap.c_str(), FiresText(a).c_str());
        }
        for (const Difference& d : found.firingNothing) {
            PrintOut("  %-12s %s (the factory's %s)\n", d.keyMap.c_str(), NothingText(d.change),
                     FiresText(*d.factory).c_str());
        }
        PrintOut("in each module:\n");
        for (const auto& [module, wins] : found.winners) {
            const std::string what = wins ? FiresText(*wins) + " from " + wins->keyMap : "nothing";
            PrintOut("  %-12s %s\n", module.c_str(), what.c_str());
        }
        return;
    }
    nlohmann::json assigned = nlohmann::json::array();
    for (const KeyAssignment& a : found.assigned) {
        assigned.push_back(ToJson(a));
    }
    nlohmann::json winners = nlohmann::json::array();
    for (const auto& [module, wins] : found.winners) {
        winners.push_back({{"module", module}, {"fires", wins ? ToJson(*wins) : nlohmann::json()}});
    }
    nlohmann::json firingNothing = nlohmann::json::array();
    for (const Difference& d : found.firingNothing) {
        firingNothing.push_back({{"keymap", d.keyMap}, {"origin", ChangeName(d.change)},
                                 {"factory_command", d.factory->cmd}, {"factory_owner", d.factory->owner}});
    }
    PrintJson({{"key", found.key}, {"assigned", assigned}, {"fires_nothing", firingNothing}, {"modules", winners}});
}

void PrintReport(const std::vector<AcceptedKeyName>& keys, bool json)
{
    if (!json) {
        PrintOut("Modifiers: Shift+, Ctrl+ (also Control+), Alt+, in any order; any key also as 0x01 to 0xFF.\n");
        for (const AcceptedKeyName& key : keys) {
            std::string aliases;
            for (const std::string& alias : key.aliases) {
                // The first alias brings the word and the others a comma: "  also A, B".
                aliases += (aliases.empty() ? "  also " : ", ") + alias;
            }
            PrintOut("%s%s\n", key.name.c_str(), aliases.c_str());
        }
        PrintOut("Jog keys (with --jog): Jog 0x01, Shift+Jog 0x01, Ctrl+Jog 0x01.\n");
        return;
    }
    nlohmann::json listed = nlohmann::json::array();
    for (const AcceptedKeyName& key : keys) {
        listed.push_back({{"name", key.name}, {"aliases", key.aliases}});
    }
    PrintJson(listed);
}

void PrintReport(const CommandKeys& found, bool json)
{
    if (!json) {
        if (std::all_of(found.keys.begin(), found.keys.end(), [](const CommandKey& k) { return k.firesNothing.has_value(); })) {
            PrintOut("no key fires %s %s\n", found.module.c_str(), Hex4(found.cmd).c_str());
        }
        for (const CommandKey& k : found.keys) {
            if (k.firesNothing) {
                PrintOut("%-18s fires nothing in %s: %s\n", k.key.c_str(), k.keyMap.c_str(), NothingText(*k.firesNothing));
                continue;
            }
            const std::string taken =
                k.takenBy ? ", but " + k.takenBy->keyMap + "'s " + FiresText(*k.takenBy) + " fires first" : "";
            PrintOut("%-18s from %s%s\n", k.key.c_str(), k.keyMap.c_str(), taken.c_str());
        }
        return;
    }
    nlohmann::json keys = nlohmann::json::array();
    for (const CommandKey& k : found.keys) {
        nlohmann::json key = {{"key", k.key}, {"keymap", k.keyMap}, {"taken_by", k.takenBy ? ToJson(*k.takenBy) : nlohmann::json()}};
        if (k.firesNothing) {
            key["origin"] = ChangeName(*k.firesNothing);
        }
        keys.push_back(key);
    }
    PrintJson({{"module", found.module}, {"command", found.cmd}, {"keys", keys}});
}

void PrintReport(const std::vector<Difference>& differences, bool json)
{
    if (!json) {
        for (const Difference& d : differences) {
            std::string what;
            if (d.change == Change::Changed) {
                what = FiresText(*d.factory) + " -> " + FiresText(*d.now);
            } else if (d.change == Change::NewInFactory) {
                what = FiresText(*d.factory) + ", " + NothingText(d.change);
            } else {
                what = FiresText(d.now ? *d.now : *d.factory);
            }
            // The column holds a short word; the sentence follows the command.
            const char* change = d.change == Change::NewInFactory ? "new" : ChangeName(d.change);
            PrintOut("%-12s %-8s %-18s %s\n", d.keyMap.c_str(), change, d.key.c_str(), what.c_str());
        }
        if (differences.empty()) {
            PrintOut("the user's assignments are the factory's\n");
        }
        return;
    }
    nlohmann::json reported = nlohmann::json::array();
    for (const Difference& d : differences) {
        nlohmann::json entry = {{"keymap", d.keyMap}, {"change", ChangeName(d.change)}, {"key", d.key}};
        if (d.now) {
            entry["command"] = d.now->cmd;
            entry["owner"] = d.now->owner;
        }
        if (d.factory) {
            entry["factory_command"] = d.factory->cmd;
            entry["factory_owner"] = d.factory->owner;
        }
        reported.push_back(entry);
    }
    PrintJson(reported);
}

void PrintReport(const ExchangeReport& report, bool json)
{
    if (!json) {
        switch (report.action) {
        case Exchange::Exported:
            PrintOut("exported %s %s key maps to %s\n", std::to_string(report.keyMaps.size()).c_str(),
                     report.family.c_str(), report.file->c_str());
            break;
        case Exchange::WouldImport:
        case Exchange::Imported:
            for (const auto& [name, count] : report.keyMaps) {
                PrintOut("%s %s: %s assignments\n", report.action == Exchange::Imported ? "imported" : "would import",
                         name.c_str(), std::to_string(count).c_str());
            }
            if (report.backup) {
                PrintOut("the settings as they were are kept in %s; 'keymap restore-backup' puts them back\n",
                         report.backup->c_str());
            }
            break;
        case Exchange::Restored:
            PrintOut("put back the settings of %s as they were before that import\n", report.backup->c_str());
            break;
        case Exchange::Unchanged:
            PrintOut("nothing to import: every key map of %s is as the user has it already; nothing written\n",
                     report.file->c_str());
            break;
        }
        for (const std::string& note : report.notes) {
            std::fprintf(stderr, "keymap: note: %s\n", note.c_str());
        }
        return;
    }
    constexpr const char* kActions[] = {"exported", "would import", "imported", "restored", "unchanged"};
    nlohmann::json keyMaps = nlohmann::json::array();
    for (const auto& [name, count] : report.keyMaps) {
        keyMaps.push_back({{"name", name}, {"assignments", count}});
    }
    nlohmann::json document = {{"action", kActions[static_cast<int>(report.action)]}, {"keymaps", keyMaps}};
    if (!report.family.empty()) {
        document["family"] = report.family;
    }
    document["file"] = report.file ? nlohmann::json(*report.file) : nlohmann::json();
    document["backup"] = report.backup ? nlohmann::json(*report.backup) : nlohmann::json();
    if (!report.notes.empty()) {
        document["notes"] = report.notes;
    }
    PrintJson(document);
}

void PrintReport(const std::vector<ListedBackup>& backups, bool json)
{
    if (!json) {
        for (const ListedBackup& b : backups) {
            PrintOut("%d  %s  %s bytes  %s\n", b.number, b.date.c_str(), std::to_string(b.size).c_str(),
                     b.file.c_str());
        }
        if (backups.empty()) {
            PrintOut("no backups; 'keymap import' keeps one before it changes anything\n");
        }
        return;
    }
    nlohmann::json listed = nlohmann::json::array();
    for (const ListedBackup& b : backups) {
        listed.push_back({{"number", b.number}, {"date", b.date}, {"size", b.size}, {"file", b.file}});
    }
    PrintJson(listed);
}

void PrintReport(const std::vector<Finding>& findings, bool json)
{
    if (!json) {
        for (const Finding& f : findings) {
            // Section and problem may quote the settings files, hence Printable; JSON below gives
            // them unchanged and adds the code.
            PrintOut("%s file, [%s] line %d: %s\n", f.file.c_str(), Printable(f.section).c_str(), f.line,
                     Printable(f.problem).c_str());
        }
        if (findings.empty()) {
            PrintOut("both settings files are sound\n");
        }
        return;
    }
    nlohmann::json reported = nlohmann::json::array();
    for (const Finding& f : findings) {
        reported.push_back(
            {{"file", f.file}, {"section", f.section}, {"line", f.line}, {"code", f.code}, {"problem", f.problem}});
    }
    PrintJson(reported);
}

}  // namespace keymap_tool

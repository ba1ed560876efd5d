// The one source that speaks JSON: Debian's JSON library is large to compile.
#include <nlohmann/json.hpp>

#include "tools/keymap/reports.h"

namespace keymap_tool {

namespace {

// Indents by two spaces and ends with a newline. nlohmann's dump throws when a string is not valid
// UTF-8, so text has to be converted before it gets into a report.
std::string Printed(const nlohmann::json& document) { return document.dump(2) + "\n"; }

}  // namespace

std::string ToJson(const std::vector<ListedKeyMap>& keyMaps)
{
    // Made an array from the start: a default json value is null, so without this an empty list
    // would print null instead of [].
    nlohmann::json listed = nlohmann::json::array();
    for (const ListedKeyMap& keyMap : keyMaps) {
        // An explicit object for the same reason, so that a key map without counts prints {} here.
        nlohmann::json counts = nlohmann::json::object();
        for (const auto& [combination, count] : keyMap.counts) {
            counts[combination] = count;
        }
        listed.push_back({{"name", keyMap.name}, {"title", keyMap.title}, {"flags", keyMap.flags},
                          {"id", keyMap.id}, {"counts", counts}});
    }
    return Printed(listed);
}

std::string ToJson(const std::vector<ShownAssignment>& assignments)
{
    nlohmann::json shown = nlohmann::json::array();
    for (const ShownAssignment& a : assignments) {
        nlohmann::json entry = {{"key", a.key}, {"command", a.cmd}, {"origin", a.factory ? "factory" : "user"}};
        // The owner member is left out, not written as null, when the assignment has none; scripts
        // must test whether it is present.
        if (a.owner) {
            entry["owner"] = *a.owner;
        }
        shown.push_back(entry);
    }
    return Printed(shown);
}

std::string ToJson(const PressReport& press)
{
    nlohmann::json fired = nlohmann::json::array();
    for (const FiredCommand& command : press.fired) {
        // Each entry repeats press.via, which belongs to the whole press and not to a single
        // command.
        fired.push_back({{"module", command.module}, {"command", command.cmd}, {"via", press.via},
                         {"toggle", command.toggle}});
    }
    return Printed({{"key", press.key}, {"fired", fired}});
}

std::string ToJson(const std::vector<Conflict>& conflicts)
{
    nlohmann::json reported = nlohmann::json::array();
    for (const Conflict& c : conflicts) {
        reported.push_back({{"family", c.family}, {"module", c.module}, {"key", c.key}, {"problem", c.problem}});
    }
    return Printed(reported);
}

std::string ToJson(const std::vector<Finding>& findings)
{
    nlohmann::json reported = nlohmann::json::array();
    for (const Finding& f : findings) {
        reported.push_back({{"file", f.file}, {"section", f.section}, {"line", f.line}, {"problem", f.problem}});
    }
    return Printed(reported);
}

}  // namespace keymap_tool

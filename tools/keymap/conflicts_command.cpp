/*
 * Looks for two kinds of clash in the keyboard and the jog key maps and prints them as lines or as
 * JSON. Shadowed keys come from the assignments in force, by looking up each module's keys among
 * the top layer's; repeated keys come from the entries of the stored lists. Both searches append
 * to one list, which is printed once at the end.
 */
#include "tools/keymap/conflicts_command.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <utility>

#include "tools/keymap/assignment_probe.h"
#include "tools/keymap/command_arguments.h"
#include "tools/keymap/reports.h"
#include "tools/keymap/stored_lists.h"

namespace keymap_tool {

namespace {

void FindShadowed(MapperHost& host, Family family, std::vector<Conflict>& found)
{
    std::map<std::pair<UINT, UINT>, Assignment> layer;
    for (const Assignment& a : ProbeAssignments(host, family, "TopLayer")) {
        layer.emplace(std::pair{a.modifier, a.key}, a);
    }
    for (const std::string& module : host.Modules(family)) {
        for (const Assignment& a : ProbeAssignments(host, family, module)) {
            // Modifier and key must both match: the top layer's Ctrl+S clashes with a module's
            // Ctrl+S, not with its plain S.
            const auto taken = layer.find({a.modifier, a.key});
            if (taken != layer.end()) {
                found.push_back({FamilyName(family), module, KeyName(family, a.modifier, a.key),
                                 "the top layer's " + taken->second.owner + " " + Hex4(taken->second.cmd) +
                                     " fires before " + module + "'s own " + Hex4(a.cmd)});
            }
        }
    }
}

// Whether any two entries name the same key under the same combination.
bool AnyRepeated(const std::vector<StoredEntry>& entries)
{
    std::vector<std::pair<UINT, UINT>> keys;
    keys.reserve(entries.size());
    for (const StoredEntry& entry : entries) {
        keys.emplace_back(entry.modifier, entry.key);
    }
    // Sorting the copied pairs puts equal ones side by side, so one pass over neighbours finds
    // them.
    std::sort(keys.begin(), keys.end());
    return std::adjacent_find(keys.begin(), keys.end()) != keys.end();
}

void FindRepeated(const StoredFiles& files, Family family, const std::string& module,
                  std::vector<Conflict>& found)
{
    const std::vector<StoredEntry> entries = LoadedEntries(files, family, module);
    if (!AnyRepeated(entries)) {
        return;  // the common case, told without a set per module
    }
    std::set<std::pair<UINT, UINT>> seen;
    for (const StoredEntry& entry : entries) {
        // The insertion fails from the second naming on, so a key named three times is reported
        // twice.
        if (!seen.emplace(entry.modifier, entry.key).second) {
            found.push_back({FamilyName(family), module, KeyName(family, entry.modifier, entry.key),
                             "named twice in the list " + std::string(StoredModifierName(entry.modifier)) + "_SZ"});
        }
    }
}

}  // namespace

std::optional<ToolError> ConflictsCommand(const Options& options, MapperHost& host)
{
    std::vector<Conflict> found;
    for (const Family family : {Family::Keyboard, Family::Jog}) {
        FindShadowed(host, family, found);
        std::vector<std::string> modules = host.Modules(family);
        // The top layer's own lists can repeat a key too, so it joins the modules for this search.
        modules.push_back("TopLayer");
        for (const std::string& module : modules) {
            FindRepeated(host.Stored(), family, module, found);
        }
    }
    if (options.json) {
        std::printf("%s", ToJson(found).c_str());
        return std::nullopt;
    }
    for (const Conflict& c : found) {
        std::printf("%s %s %s: %s\n", c.family.c_str(), c.module.c_str(), c.key.c_str(), c.problem.c_str());
    }
    if (found.empty()) {
        std::printf("no conflicts\n");
    }
    // Conflicts are findings, not a failure: the command returns no error even when it lists some.
    return std::nullopt;
}

}  // namespace keymap_tool

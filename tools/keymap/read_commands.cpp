#include "tools/keymap/read_commands.h"

#include <cstdio>
#include <map>
#include <set>
#include <tuple>

#include "keyboard/key_map_info.h"
#include "tools/keymap/assignment_probe.h"
#include "tools/keymap/command_arguments.h"
#include "tools/keymap/reports.h"
#include "tools/keymap/stored_lists.h"
#include "tools/common/wide_text.h"

namespace keymap_tool {

namespace {

struct KeyMapRecord {
    std::string name;
    std::string title;
    DWORD flags;
    UINT id;
};

// The enumeration's callback has no context but the user value; the tool
// enumerates from one thread, one list at a time.
std::vector<KeyMapRecord>* g_collected = nullptr;

int CollectKeyMap(tagKBMapInfo* info, DWORD)
{
    g_collected->push_back(KeyMapRecord{kmtools::ToUtf8(info->szName), kmtools::ToUtf8(info->szTitle), info->dwFlags,
                                        info->nID});
    return 0;
}

std::vector<KeyMapRecord> EnumerateKeyMaps(const MapperHost& host, Family family)
{
    std::vector<KeyMapRecord> records;
    g_collected = &records;
    (family == Family::Jog ? host.Api().EnumJogMaps : host.Api().EnumKeyboardMaps)(&CollectKeyMap, 0);
    g_collected = nullptr;
    return records;
}

const char* const kCombinationNames[] = {"none",       "Shift",     "Ctrl",     "Alt",
                                         "Ctrl+Shift", "Shift+Alt", "Ctrl+Alt", "Ctrl+Shift+Alt"};

// Assignments per modifier combination that has any, in index order.
std::vector<std::pair<std::string, int>> Counts(const std::vector<Assignment>& assignments)
{
    std::map<UINT, int> byModifier;
    for (const Assignment& assignment : assignments) {
        ++byModifier[assignment.modifier];
    }
    std::vector<std::pair<std::string, int>> counts;
    for (const auto& [modifier, count] : byModifier) {
        counts.emplace_back(kCombinationNames[modifier], count);
    }
    return counts;
}

std::string CountsText(const std::vector<std::pair<std::string, int>>& counts)
{
    std::string text;
    for (const auto& [combination, count] : counts) {
        text += (text.empty() ? "" : ", ") + combination + " " + std::to_string(count);
    }
    return text.empty() ? "no assignments" : text;
}

}  // namespace

std::optional<ToolError> ListCommand(const Options& options, MapperHost& host)
{
    std::vector<ListedKeyMap> listed;
    for (const KeyMapRecord& record : EnumerateKeyMaps(host, options.family)) {
        const std::vector<Assignment> assignments =
            ProbeAssignments(host, options.family, record.name);
        listed.push_back({record.name, record.title, record.flags, record.id, Counts(assignments)});
    }
    if (options.json) {
        std::printf("%s", ToJson(listed).c_str());
        return std::nullopt;
    }
    for (const ListedKeyMap& keyMap : listed) {
        std::printf("%-12s title \"%s\", flags 0x%05X, id %u: %s\n", keyMap.name.c_str(), keyMap.title.c_str(),
                    static_cast<unsigned>(keyMap.flags), keyMap.id, CountsText(keyMap.counts).c_str());
    }
    return std::nullopt;
}

std::optional<ToolError> ShowCommand(const Options& options, MapperHost& host)
{
    const std::string& module = options.arguments[0];
    if (auto error = ExpectModule(host, options.family, module)) {
        return error;
    }
    std::set<std::tuple<UINT, UINT, UINT>> factory;
    for (const StoredEntry& entry : FactoryEntries(host.Stored(), options.family, module)) {
        factory.emplace(entry.modifier, entry.key, entry.cmd);
    }
    const bool layer = module == "TopLayer";
    std::vector<ShownAssignment> shown;
    for (const Assignment& a : ProbeAssignments(host, options.family, module)) {
        shown.push_back({KeyName(options.family, a.modifier, a.key), a.cmd,
                         factory.count({a.modifier, a.key, a.cmd}) != 0,
                         layer ? std::optional<std::string>(a.owner) : std::nullopt});
    }
    if (options.json) {
        std::printf("%s", ToJson(shown).c_str());
        return std::nullopt;
    }
    for (const ShownAssignment& a : shown) {
        const std::string owner = a.owner ? "  owner " + *a.owner : "";
        std::printf("%-18s %s%s  %s\n", a.key.c_str(), Hex4(a.cmd).c_str(), owner.c_str(),
                    a.factory ? "factory" : "user");
    }
    return std::nullopt;
}

}  // namespace keymap_tool

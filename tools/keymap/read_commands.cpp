#include "tools/keymap/read_commands.h"

#include <cstdio>
#include <map>
#include <set>
#include <tuple>

#include <nlohmann/json.hpp>

#include "keyboard/key_map_info.h"
#include "tools/keymap/assignment_probe.h"
#include "tools/keymap/command_arguments.h"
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

std::string CountsText(const std::vector<Assignment>& assignments)
{
    std::map<UINT, int> counts;
    for (const Assignment& assignment : assignments) {
        ++counts[assignment.modifier];
    }
    std::string text;
    for (const auto& [modifier, count] : counts) {
        text += (text.empty() ? "" : ", ") + std::string(kCombinationNames[modifier]) + " " + std::to_string(count);
    }
    return text.empty() ? "no assignments" : text;
}

nlohmann::json CountsJson(const std::vector<Assignment>& assignments)
{
    nlohmann::json counts = nlohmann::json::object();
    for (const Assignment& assignment : assignments) {
        const std::string name = kCombinationNames[assignment.modifier];
        counts[name] = counts.value(name, 0) + 1;
    }
    return counts;
}

void PrintJson(const nlohmann::json& value) { std::printf("%s\n", value.dump(2).c_str()); }

}  // namespace

std::optional<ToolError> ListCommand(const Options& options, MapperHost& host)
{
    nlohmann::json listed = nlohmann::json::array();
    for (const KeyMapRecord& record : EnumerateKeyMaps(host, options.family)) {
        const std::vector<Assignment> assignments =
            ProbeAssignments(host.Manager(options.family), options.folder, options.family, record.name);
        if (options.json) {
            listed.push_back({{"name", record.name}, {"title", record.title}, {"flags", record.flags},
                              {"id", record.id}, {"counts", CountsJson(assignments)}});
            continue;
        }
        std::printf("%-12s title \"%s\", flags 0x%05X, id %u: %s\n", record.name.c_str(), record.title.c_str(),
                    static_cast<unsigned>(record.flags), record.id, CountsText(assignments).c_str());
    }
    if (options.json) {
        PrintJson(listed);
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
    for (const StoredEntry& entry : FactoryEntries(options.folder, options.family, module)) {
        factory.emplace(entry.modifier, entry.key, entry.cmd);
    }
    const bool layer = module == "TopLayer";
    nlohmann::json shown = nlohmann::json::array();
    for (const Assignment& a : ProbeAssignments(host.Manager(options.family), options.folder, options.family, module)) {
        const bool isFactory = factory.count({a.modifier, a.key, a.cmd}) != 0;
        if (options.json) {
            nlohmann::json entry = {{"key", KeyName(options.family, a.modifier, a.key)}, {"command", a.cmd},
                                    {"origin", isFactory ? "factory" : "user"}};
            if (layer) {
                entry["owner"] = a.owner;
            }
            shown.push_back(entry);
            continue;
        }
        const std::string owner = layer ? "  owner " + a.owner : "";
        std::printf("%-18s %s%s  %s\n", KeyName(options.family, a.modifier, a.key).c_str(), Hex4(a.cmd).c_str(),
                    owner.c_str(), isFactory ? "factory" : "user");
    }
    if (options.json) {
        PrintJson(shown);
    }
    return std::nullopt;
}

}  // namespace keymap_tool

#include "tools/keymap/conflicts_command.h"

#include <cstdio>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tools/keymap/assignment_probe.h"
#include "tools/keymap/command_arguments.h"

namespace keymap_tool {

namespace {

const char* const kModifierNames[] = {"NONE",      "SHIFT",    "CTRL",    "ALT",
                                      "SHIFTCTRL", "SHIFTALT", "CTRLALT", "SHIFTCTRLALT"};

struct Conflict {
    std::string family;
    std::string module;
    std::string key;
    std::string problem;
};

void FindShadowed(MapperHost& host, Family family, std::vector<Conflict>& found)
{
    std::map<std::pair<UINT, UINT>, Assignment> layer;
    for (const Assignment& a : ProbeAssignments(host.Manager(family), family, "TopLayer")) {
        layer.emplace(std::pair{a.modifier, a.key}, a);
    }
    for (const std::string& module : host.Modules(family)) {
        for (const Assignment& a : ProbeAssignments(host.Manager(family), family, module)) {
            const auto taken = layer.find({a.modifier, a.key});
            if (taken != layer.end()) {
                found.push_back({FamilyName(family), module, KeyName(family, a.modifier, a.key),
                                 "the top layer's " + taken->second.owner + " " + Hex4(taken->second.cmd) +
                                     " fires before " + module + "'s own " + Hex4(a.cmd)});
            }
        }
    }
}

// The stored list that the key mapper loads for a module: the user's own
// section when there is one, else the factory's.
const std::map<std::string, std::string>* StoredSection(const IniSections& user, const IniSections& factory,
                                                        const std::string& family, const std::string& module)
{
    const auto own = user.find(family + "_" + module);
    if (own != user.end()) {
        return &own->second;
    }
    const auto shipped = factory.find(family + "_FACTORY_" + module);
    return shipped != factory.end() ? &shipped->second : nullptr;
}

void FindRepeated(const SettingsFolder& folder, Family family, const std::string& module,
                  std::vector<Conflict>& found)
{
    const IniSections user = ReadIni(folder.UserFile());
    const IniSections factory = ReadIni(folder.FactoryFile());
    const auto* section = StoredSection(user, factory, FamilyName(family), module);
    if (section == nullptr) {
        return;
    }
    for (const UINT modifier : ModifierIndices(family)) {
        const auto list = section->find(std::string(kModifierNames[modifier]) + "_SZ");
        if (list == section->end()) {
            continue;
        }
        std::set<UINT> seen;
        std::istringstream entries(list->second);
        for (std::string entry; std::getline(entries, entry, ';');) {
            const std::string codes = entry.substr(entry.rfind(' ') == std::string::npos ? 0 : entry.rfind(' ') + 1);
            const std::size_t colon = codes.find(':');
            if (colon == std::string::npos || colon == 0 ||
                codes.substr(0, colon).find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) {
                continue;  // 'keymap check' reports entries off the syntax
            }
            const auto key = static_cast<UINT>(std::stoul(codes.substr(0, colon), nullptr, 16));
            if (!seen.insert(key).second) {
                found.push_back({FamilyName(family), module, KeyName(family, modifier, key),
                                 "named twice in the list " + std::string(kModifierNames[modifier]) + "_SZ"});
            }
        }
    }
}

}  // namespace

std::optional<ToolError> ConflictsCommand(const Options& options, MapperHost& host)
{
    if (auto error = ExpectArguments(options, 0, 0)) {
        return error;
    }
    std::vector<Conflict> found;
    for (const Family family : {Family::Keyboard, Family::Jog}) {
        FindShadowed(host, family, found);
        std::vector<std::string> modules = host.Modules(family);
        modules.push_back("TopLayer");
        for (const std::string& module : modules) {
            FindRepeated(options.folder, family, module, found);
        }
    }
    nlohmann::json reported = nlohmann::json::array();
    for (const Conflict& c : found) {
        reported.push_back({{"family", c.family}, {"module", c.module}, {"key", c.key}, {"problem", c.problem}});
        if (!options.json) {
            std::printf("%s %s %s: %s\n", c.family.c_str(), c.module.c_str(), c.key.c_str(), c.problem.c_str());
        }
    }
    if (options.json) {
        std::printf("%s\n", reported.dump(2).c_str());
    } else if (found.empty()) {
        std::printf("no conflicts\n");
    }
    return std::nullopt;
}

}  // namespace keymap_tool

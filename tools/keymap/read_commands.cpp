// The reading commands: list, show, press and conflicts. They start the key
// mapper without the settings hold and save nothing.
#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "keymap/input_families.h"
#include "manager/base_key_map_manager.h"
#include "tools/common/held_keys.h"
#include "tools/common/utf8_text.h"
#include "tools/keymap/assignment_probe.h"
#include "tools/keymap/commands.h"
#include "tools/keymap/stored_lists.h"

namespace keymap_tool {

namespace {


// Assignments per modifier combination that has any, in index order.
std::vector<std::pair<std::string, int>> Counts(const std::vector<Assignment>& assignments)
{
    std::map<UINT, int> byModifier;
    for (const Assignment& assignment : assignments) {
        ++byModifier[assignment.modifier];
    }
    std::vector<std::pair<std::string, int>> counts;
    for (const auto& [modifier, count] : byModifier) {
        counts.emplace_back(CombinationName(modifier), count);
    }
    return counts;
}

constexpr LONG kKeyData = 1;       // one press, no repeat

std::vector<WORD> HeldModifiers(Family family, const KeyChord& chord)
{
    std::vector<WORD> held;
    if (family == Family::Jog) {
        return held;  // the jog code carries its own modifiers
    }
    if (chord.shift) {
        held.push_back(VK_LSHIFT);
    }
    if (chord.ctrl) {
        held.push_back(VK_LCONTROL);
    }
    if (chord.alt) {
        held.push_back(VK_LMENU);
    }
    return held;
}

// Offers a pressed key as a host does and reports what the command service
// saw fire: a keyboard key goes to the top layer and, when that fires
// nothing, to the module; a jog key goes to DispatchVKey alone, which
// consults the jog top layer itself (and does not count what that fires).
PressReport OfferKey(MapperHost& host, Family family, const std::string& module, const KeyChord& chord)
{
    CBaseKeyMapManager& manager = host.Manager(family);
    const kmtools::WideString wideModule = WideName(module);
    const WCHAR* name = module.empty() ? nullptr : wideModule.c_str();
    PressReport press{KeyName(family, chord), "top layer", {}};
    if (family == Family::Jog) {
        manager.DispatchVKey(name, WM_JOGKEY, JogCode(chord), 0);
        press.fired = host.TakeFired();
        press.via = module.empty() ? "top layer" : module + " or the top layer";
        return press;
    }
    manager.DispatchTopLayerVKey(WM_KEYDOWN, chord.key, kKeyData);
    press.fired = host.TakeFired();
    if (press.fired.empty() && !module.empty()) {
        manager.DispatchVKey(name, WM_KEYDOWN, chord.key, kKeyData);
        press.fired = host.TakeFired();
        press.via = module;
    }
    return press;
}

void FindShadowed(MapperHost& host, Family family, std::vector<Conflict>& found)
{
    std::map<std::pair<UINT, UINT>, Assignment> layer;
    for (const Assignment& a : ProbeAssignments(host, family, "TopLayer")) {
        layer.emplace(std::pair{a.modifier, a.key}, a);
    }
    for (const std::string& module : host.Modules(family)) {
        for (const Assignment& a : ProbeAssignments(host, family, module)) {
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
    std::sort(keys.begin(), keys.end());
    return std::adjacent_find(keys.begin(), keys.end()) != keys.end();
}

void FindRepeated(const StoredFiles& files, Family family, const std::string& module,
                  std::vector<Conflict>& found)
{
    const std::vector<StoredEntry> entries = LoadedEntries(files, family, StoredSpelling(module));
    if (!AnyRepeated(entries)) {
        return;  // the common case, told without a set per module
    }
    std::set<std::pair<UINT, UINT>> seen;
    for (const StoredEntry& entry : entries) {
        if (!seen.emplace(entry.modifier, entry.key).second) {
            found.push_back({FamilyName(family), module, KeyName(family, entry.modifier, entry.key),
                             "named twice in the list " + std::string(StoredModifierName(entry.modifier)) + "_SZ"});
        }
    }
}

}  // namespace

Outcome ListCommand(const Options& options, MapperHost& host)
{
    std::vector<ListedKeyMap> listed;
    for (const KeyMapRecord& record : EnumerateKeyMaps(host, options.family)) {
        listed.push_back({record.name, record.title, record.flags, record.id,
                          Counts(ProbeAssignments(host, options.family, record.name))});
    }
    PrintReport(listed, options.json);
    return std::nullopt;
}

Outcome ShowCommand(const Options& options, MapperHost& host)
{
    const std::string& module = options.arguments[0];
    if (auto error = ExpectModule(host, options.family, module)) {
        return error;
    }
    std::set<std::tuple<UINT, UINT, UINT>> factory;
    for (const StoredEntry& entry : FactoryEntries(host.Stored(), options.family, StoredSpelling(module))) {
        factory.emplace(entry.modifier, entry.key, entry.cmd);
    }
    const bool layer = module == "TopLayer";
    std::vector<ShownAssignment> shown;
    for (const Assignment& a : ProbeAssignments(host, options.family, module)) {
        shown.push_back({KeyName(options.family, a.modifier, a.key), a.cmd,
                         factory.count({a.modifier, a.key, a.cmd}) != 0 ? Origin::Factory : Origin::User,
                         layer ? std::optional<std::string>(a.owner) : std::nullopt});
    }
    // The factory's keys that fire nothing, after the rest: a user who took a
    // key away sees it here, not only in 'diff', and so does a user whose own
    // list was copied before the factory had the key.
    for (const Difference& d : FactoryKeysFiringNothing(host, options.family, module)) {
        shown.push_back({d.key, d.factory->cmd, d.change == Change::Removed ? Origin::Removed : Origin::NewInFactory,
                         layer ? std::optional<std::string>(d.factory->owner) : std::nullopt});
    }
    PrintReport(shown, options.json);
    return std::nullopt;
}

Outcome PressCommand(const Options& options, MapperHost& host)
{
    KeyChord chord;
    const bool hasModule = options.arguments.size() == 2;
    const std::string module = hasModule ? options.arguments[0] : "";
    if (auto error = ParseKey(options.family, options.arguments.back(), chord)) {
        return error;
    }
    if (hasModule) {
        if (auto error = ExpectModule(host, options.family, module)) {
            return error;
        }
    }
    const kmtools::HeldKeys held(HeldModifiers(options.family, chord));
    if (!held.Pressed()) {
        return ToolError{kExitFailed, "no-desktop", "the system refused to hold the modifier keys; run the tool on a desktop"};
    }
    PrintReport(OfferKey(host, options.family, module, chord), options.json);
    return std::nullopt;
}

Outcome ConflictsCommand(const Options& options, MapperHost& host)
{
    std::vector<Conflict> found;
    for (const Family family : {Family::Keyboard, Family::Jog}) {
        FindShadowed(host, family, found);
        std::vector<std::string> modules = host.Modules(family);
        modules.push_back("TopLayer");
        for (const std::string& module : modules) {
            FindRepeated(host.Stored(), family, module, found);
        }
    }
    PrintReport(found, options.json);
    return std::nullopt;
}

}  // namespace keymap_tool

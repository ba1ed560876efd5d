// The lookups across key maps: find (where a key is assigned, and what it
// fires in each module) and which (the keys that fire a module's command).
#include <utility>

#include "tools/keymap/assignment_probe.h"
#include "tools/keymap/commands.h"

namespace keymap_tool {

namespace {

// The family's key maps in the order a key is offered to them: the top layer
// before every module, the modules, the bottom layer after them.
struct DispatchOrder {
    std::vector<std::string> top;
    std::vector<std::string> modules;
    std::vector<std::string> bottom;
};

DispatchOrder OrderOfDispatch(const MapperHost& host, Family family)
{
    DispatchOrder order;
    for (const KeyMapRecord& record : EnumerateKeyMaps(host, family)) {
        std::vector<std::string>& into = (record.flags & KMF_TOPLAYER) != 0      ? order.top
                                         : (record.flags & KMF_BOTTOMLAYER) != 0 ? order.bottom
                                                                                 : order.modules;
        into.push_back(record.name);
    }
    return order;
}

// The first of the layers that assigns the key.
std::optional<KeyAssignment> FirstOf(MapperHost& host, Family family, const std::vector<std::string>& layers,
                                     const KeyChord& chord)
{
    for (const std::string& layer : layers) {
        if (auto found = AssignmentOf(host, family, layer, chord)) {
            return found;
        }
    }
    return std::nullopt;
}

}  // namespace

Outcome FindCommand(const Options& options, MapperHost& host)
{
    KeyChord chord;
    if (auto error = ParseKey(options.family, options.arguments[0], chord)) {
        return error;
    }
    const DispatchOrder order = OrderOfDispatch(host, options.family);
    FoundKey found{KeyName(options.family, chord), {}, {}, {}};
    for (const std::vector<std::string>* group : {&order.top, &order.modules, &order.bottom}) {
        for (const std::string& keyMap : *group) {
            if (auto assigned = AssignmentOf(host, options.family, keyMap, chord)) {
                found.assigned.push_back(*assigned);
            }
            for (Difference& d : FactoryKeysFiringNothing(host, options.family, keyMap)) {
                if (d.key == found.key) {
                    found.firingNothing.push_back(std::move(d));
                }
            }
        }
    }
    const std::optional<KeyAssignment> top = FirstOf(host, options.family, order.top, chord);
    const std::optional<KeyAssignment> bottom = FirstOf(host, options.family, order.bottom, chord);
    for (const std::string& module : order.modules) {
        std::optional<KeyAssignment> wins = top;
        if (!wins) {
            wins = AssignmentOf(host, options.family, module, chord);
        }
        found.winners.emplace_back(module, wins ? wins : bottom);
    }
    PrintReport(found, options.json);
    return std::nullopt;
}

Outcome WhichCommand(const Options& options, MapperHost& host)
{
    const std::string& module = options.arguments[0];
    UINT cmd = 0;
    if (auto error = ExpectModule(host, options.family, module)) {
        return error;
    }
    if (auto error = ParseCommandNumber(options.arguments[1], cmd)) {
        return error;
    }
    const DispatchOrder order = OrderOfDispatch(host, options.family);
    CommandKeys found{module, cmd, {}};
    // A layer's entry fires its owner's command; a module's own entry its own.
    auto fires = [&](const Assignment& a, const std::string& keyMap) {
        return a.cmd == cmd && (keyMap == module || (IsLayer(keyMap) && a.owner == module));
    };
    for (const std::string& layer : order.top) {
        for (const Assignment& a : ProbeAssignments(host, options.family, layer)) {
            if (fires(a, layer)) {
                found.keys.push_back({KeyName(options.family, a.modifier, a.key), layer, std::nullopt});
            }
        }
    }
    if (!IsLayer(module)) {
        for (const Assignment& a : ProbeAssignments(host, options.family, module)) {
            if (fires(a, module)) {
                const KeyChord chord = ChordOfIndex(a.modifier, a.key);
                found.keys.push_back({KeyName(options.family, chord), module,
                                      FirstOf(host, options.family, order.top, chord)});
            }
        }
    }
    // The factory's keys of the command that the user's key maps lack fire
    // nothing; they are told, marked, after the keys that do fire it.
    std::vector<CommandKey> firingNothing;
    for (const std::vector<std::string>* group : {&order.top, &order.modules, &order.bottom}) {
        for (const std::string& keyMap : *group) {
            if (keyMap != module && !IsLayer(keyMap)) {
                continue;
            }
            for (const Difference& d : FactoryKeysFiringNothing(host, options.family, keyMap)) {
                if (d.factory->cmd == cmd && d.factory->owner == module) {
                    firingNothing.push_back({d.key, keyMap, std::nullopt, d.change});
                }
            }
        }
    }
    for (const std::string& layer : order.bottom) {
        for (const Assignment& a : ProbeAssignments(host, options.family, layer)) {
            if (fires(a, layer)) {
                // The module's own assignment of the key, or the top layer's, comes first.
                const KeyChord chord = ChordOfIndex(a.modifier, a.key);
                std::optional<KeyAssignment> before = FirstOf(host, options.family, order.top, chord);
                if (!before && !IsLayer(module)) {
                    before = AssignmentOf(host, options.family, module, chord);
                }
                found.keys.push_back({KeyName(options.family, chord), layer, before});
            }
        }
    }
    found.keys.insert(found.keys.end(), firingNothing.begin(), firingNothing.end());
    PrintReport(found, options.json);
    return std::nullopt;
}

}  // namespace keymap_tool

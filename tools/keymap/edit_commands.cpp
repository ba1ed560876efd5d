// The editing commands: set, unset and reset. Each runs inside the settings
// hold and saves its change to the user's settings through the managers;
// reset --follow-factory instead removes the user's lists through the store.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "host/settings_store.h"
#include "refhost/reference_host.h"
#include "stored_format/stored_names.h"
#include "tools/common/utf8_text.h"
#include "tools/keymap/assignment_probe.h"
#include "tools/keymap/commands.h"
#include "tools/keymap/stored_lists.h"

namespace keymap_tool {

namespace {

// The settings hold keeps out every program that takes the lock; an editor or
// a program that does not may still have written the file since the key maps
// loaded. The save goes ahead from the tables loaded here, so its key maps
// lose what that program wrote into them, and the user is told, once per
// edit: after the edit's first save the file holds this run's own writes.
void WarnOfChangeSinceLoad(const MapperHost& host, const std::string& keyMaps)
{
    if (host.LoadedUserFile().Changed()) {
        std::fprintf(stderr,
                     "keymap: warning: %s changed after this run loaded it (a program that does not take the "
                     "settings lock wrote it meanwhile); the tables loaded here win for %s, which is saved now\n",
                     kmtools::Utf8Path(host.LoadedUserFile().File()).c_str(), keyMaps.c_str());
    }
}

// A save that fails is refused whole: the dispatcher puts the file back as it was.
Outcome SaveOnly(MapperHost& host, Family family, const WCHAR* module, const std::string& keyMaps)
{
    const std::string file = kmtools::Utf8Path(host.LoadedUserFile().File());
    SetLastError(ERROR_SUCCESS);
    host.Manager(family).SaveKeyMaps(module);
    const DWORD failure = GetLastError();
    if (failure == ERROR_SUCCESS) {
        return std::nullopt;
    }
    if (failure == ERROR_TIMEOUT) {
        return ToolError{kExitFailed, "locked", "cannot save " + keyMaps + ": the settings are locked by another " +
                                     "program, which holds " + file + ".lock; nothing is changed; try again once it " +
                                     "has saved, or close it"};
    }
    return ToolError{kExitFailed, "cannot-save", "cannot save " + keyMaps + " to " + file + " (system error " +
                                     std::to_string(failure) + "); nothing is changed; make sure the user's " +
                                     "settings file can be written"};
}

Outcome Save(MapperHost& host, Family family, const WCHAR* module, const std::string& keyMaps)
{
    WarnOfChangeSinceLoad(host, keyMaps);
    return SaveOnly(host, family, module, keyMaps);
}

// Saves the module's key map and loads it again, as the next start of a host
// would: only the reloaded key map tells whether the change was kept. Once
// the save has written every table, the change is on disk: a reload that
// cannot read the file only costs the confirmation, with a warning.
Outcome SaveAndConfirm(MapperHost& host, Family family, const std::string& module, const KeyChord& chord,
                       UINT expected)
{
    CBaseKeyMapManager& manager = host.Manager(family);
    const kmtools::WideString name = WideName(module);
    if (auto error = Save(host, family, name.c_str(), FamilyName(family) + " " + module)) {
        return error;
    }
    const std::string key = KeyName(family, chord) + " in " + module;
    const DWORD readFailures = RefHost_SettingsReadFailures();
    manager.ReloadKeyMaps(name.c_str());
    if (RefHost_SettingsReadFailures() != readFailures) {
        std::fprintf(stderr, "keymap: warning: %s is saved, but the settings file could not be read back to confirm "
                             "it; 'keymap show %s' tells once it can\n", key.c_str(), module.c_str());
        return std::nullopt;
    }
    const UINT now = manager.GetCmdFromVKeyCode(name.c_str(), ModifierIndex(chord), chord.key, nullptr, 0);
    if (now == expected) {
        return std::nullopt;
    }
    if (expected == 0) {
        return ToolError{kExitFailed, "not-kept", key + " fires " + Hex4(now) + " again once saved and loaded; " +
                                          "make sure the user's settings file can be written"};
    }
    return ToolError{kExitFailed, "not-kept", "the settings did not keep " + key + "; make sure the user's settings file " +
                                      "can be written"};
}

// What the key map assigns to the key now: "0x0201", for a layer "Help
// 0x0901", "removed" for a removal entry, or "nothing".
std::string AssignedText(MapperHost& host, Family family, const std::string& keyMap, const KeyChord& chord)
{
    const std::optional<KeyAssignment> assigned = AssignmentOf(host, family, keyMap, chord);
    if (!assigned) {
        return HasRemovalEntry(host.Stored(), family, StoredSpelling(keyMap), ModifierIndex(chord), chord.key)
                   ? "removed"
                   : "nothing";
    }
    return IsLayer(keyMap) ? assigned->owner + " " + Hex4(assigned->cmd) : Hex4(assigned->cmd);
}

// A layer's owner should name a module whose commands a host fires: one of
// the settings' modules, or an owner that the factory's layers name already.
Outcome ExpectKnownOwner(MapperHost& host, Family family, const std::string& owner, bool force)
{
    std::vector<std::string> known = host.Modules(family);
    std::vector<std::string> named;
    for (const char* layer : {"TopLayer", "BottomLayer"}) {
        for (const StoredEntry& entry : FactoryEntries(host.Stored(), family, layer)) {
            const std::string name = Utf8FromStored(entry.owner);
            if (std::find(named.begin(), named.end(), name) == named.end()) {
                named.push_back(name);
            }
        }
    }
    known.insert(known.end(), named.begin(), named.end());
    if (std::find(known.begin(), known.end(), owner) != known.end()) {
        return std::nullopt;
    }
    const std::string problem = "the owner '" + owner + "' names no module of the " + FamilyName(family) +
                                " settings and no owner of the factory's layers (" + NameList(known) + ")";
    if (force) {
        std::fprintf(stderr, "keymap: warning: %s; kept, as --force asks\n", problem.c_str());
        return std::nullopt;
    }
    return ToolError{kExitFailed, "unknown-owner", problem + "; add --force to keep it" + DidYouMean(ClosestNames(owner, known))};
}

// Removes the user's lists of the key map from the user's settings file, so
// that the key mapper loads the factory's for every combination. The store
// writes inside the edit's settings hold.
Outcome RemoveUserLists(const SettingsFolder& folder, Family family, const std::string& keyMap)
{
    const stored_format::StoredName& prefix =
        family == Family::Jog ? stored_format::kJogSectionPrefix : stored_format::kKeyboardSectionPrefix;
    const kmtools::WideString section = kmtools::WideString(prefix.Wide()) + WideName(keyMap);
    for (const UINT modifier : ModifierIndices(family)) {
        const kmtools::WideString name(stored_format::ModifierName(modifier));
        for (const DWORD kind : {SETTINGS_KIND_NUMBER, SETTINGS_KIND_TEXT}) {
            if (CSiteManager::DeleteSetting(SETTINGS_SCOPE_CURRENT_USER, nullptr, section.c_str(), name.c_str(),
                                            kind) == 0) {
                return ToolError{kExitFailed, "cannot-write", "cannot remove the user's lists of " + keyMap + " from " +
                                                  kmtools::Utf8Path(folder.UserFile()) +
                                                  "; make sure the user's settings file can be written"};
            }
        }
    }
    return std::nullopt;
}

// Whether taking the key away needs a removal entry to stay taken: a key
// that the factory assigns under the combination comes back otherwise, and
// so do the factory's keys of a combination whose own list would be empty.
bool NeedsRemovalEntry(MapperHost& host, Family family, const std::string& module, const KeyChord& chord)
{
    const UINT modifier = ModifierIndex(chord);
    const std::string stored = StoredSpelling(module);
    bool factoryHasCombination = false;
    for (const StoredEntry& entry : FactoryEntries(host.Stored(), family, stored)) {
        if (entry.modifier == modifier && entry.key == chord.key) {
            return true;
        }
        factoryHasCombination = factoryHasCombination || entry.modifier == modifier;
    }
    if (!factoryHasCombination) {
        return false;
    }
    // Removal entries count: a list that holds one stays the user's own.
    std::size_t others = 0;
    for (const StoredEntry& entry : LoadedEntries(host.Stored(), family, stored)) {
        others += entry.modifier == modifier && entry.key != chord.key ? 1 : 0;
    }
    return others == 0;
}

Outcome FollowFactory(const Options& options, MapperHost& host)
{
    std::vector<std::string> keyMaps;
    if (!options.arguments.empty()) {
        keyMaps.push_back(options.arguments[0]);
    } else {
        for (const KeyMapRecord& record : EnumerateKeyMaps(host, options.family)) {
            keyMaps.push_back(record.name);
        }
    }
    for (const std::string& keyMap : keyMaps) {
        if (auto error = RemoveUserLists(options.folder, options.family, keyMap)) {
            return error;
        }
    }
    PrintOut("%s now follows the factory's assignments: the user's lists are removed\n",
             options.arguments.empty() ? "every key map" : options.arguments[0].c_str());
    return std::nullopt;
}

}  // namespace

Outcome SaveEdit(MapperHost& host, Family family, const std::vector<std::string>& modules)
{
    std::vector<std::string> keyMaps;
    for (const std::string& module : modules) {
        keyMaps.push_back(FamilyName(family) + " " + module);
    }
    WarnOfChangeSinceLoad(host, keyMaps.size() == 1 ? keyMaps.front()
                                                    : "the " + std::to_string(keyMaps.size()) + " " +
                                                          FamilyName(family) + " key maps of the edit");
    for (std::size_t index = 0; index < modules.size(); ++index) {
        if (auto error = SaveOnly(host, family, WideName(modules[index]).c_str(), keyMaps[index])) {
            return error;
        }
    }
    return std::nullopt;
}

Outcome SetCommand(const Options& options, MapperHost& host)
{
    KeyChord chord;
    UINT cmd = 0;
    const std::string& module = options.arguments[0];
    if (auto error = ParseKey(options.family, options.arguments[1], chord)) {
        return error;
    }
    if (auto error = ParseCommandNumber(options.arguments[2], cmd)) {
        return error;
    }
    if (auto error = ExpectModule(host, options.family, module)) {
        return error;
    }
    const bool layer = IsLayer(module);
    if (options.owner && !layer) {
        return ToolError{kExitUsage, "owner-not-allowed", "--owner belongs to a layer's entry; " + module +
                                         "'s own entries fire its own commands, so leave --owner out"};
    }
    if (options.owner) {
        if (auto error = ExpectStorableName(*options.owner)) {
            return error;
        }
        if (auto error = ExpectKnownOwner(host, options.family, *options.owner, options.force)) {
            return error;
        }
    }
    const std::string before = AssignedText(host, options.family, module, chord);
    const kmtools::WideString owner = WideName(options.owner.value_or(""));
    CBaseKeyMapManager& manager = host.Manager(options.family);
    if (manager.SetKeyCode(WideName(module).c_str(), ModifierIndex(chord), options.owner ? owner.c_str() : nullptr,
                           chord.key, cmd) != 1) {
        return ToolError{kExitFailed, "refused", "the key mapper refused " + KeyName(options.family, chord) + " in " + module +
                                          "; a layer's entry needs --owner MODULE"};
    }
    if (auto error = SaveAndConfirm(host, options.family, module, chord, cmd)) {
        return error;
    }
    const std::string key = KeyName(options.family, chord);
    PrintOut("%s in %s now fires %s (before: %s)\n", key.c_str(), module.c_str(), Hex4(cmd).c_str(), before.c_str());
    // Told with the result: the top layer takes the key first while it is switched on.
    if (!layer) {
        const std::string top = AssignedText(host, options.family, "TopLayer", chord);
        if (top != "nothing") {
            PrintOut("warning: the top layer's %s takes %s first, so %s fires only while the top layer is off\n",
                     top.c_str(), key.c_str(), Hex4(cmd).c_str());
        }
    }
    return std::nullopt;
}

Outcome UnsetCommand(const Options& options, MapperHost& host)
{
    KeyChord chord;
    const std::string& module = options.arguments[0];
    if (auto error = ParseKey(options.family, options.arguments[1], chord)) {
        return error;
    }
    if (auto error = ExpectModule(host, options.family, module)) {
        return error;
    }
    const UINT modifier = ModifierIndex(chord);
    const std::string key = KeyName(options.family, chord);
    const std::optional<KeyAssignment> assigned = AssignmentOf(host, options.family, module, chord);
    if (!assigned) {
        if (HasRemovalEntry(host.Stored(), options.family, StoredSpelling(module), modifier, chord.key)) {
            return ToolError{kExitFailed, "removed-already", key + " in " + module + " is removed already; 'keymap set " +
                                              module + " " + key + " COMMAND' assigns it again"};
        }
        return ToolError{kExitFailed, "not-assigned", module + " has no assignment of " + key + "; see 'keymap show " +
                                          module + "'"};
    }
    CBaseKeyMapManager& manager = host.Manager(options.family);
    const kmtools::WideString name = WideName(module);
    if (NeedsRemovalEntry(host, options.family, module, chord)) {
        // Command 0 is stored and loaded like any other and fires nothing.
        const kmtools::WideString owner = WideName(assigned->owner);
        if (manager.SetKeyCode(name.c_str(), modifier, IsLayer(module) ? owner.c_str() : nullptr, chord.key, 0) != 1) {
            return ToolError{kExitFailed, "refused", "the key mapper refused to remove " + key + " in " + module};
        }
    } else if (manager.RemoveCmdAtVKey(name.c_str(), modifier, chord.key) != 1) {
        return ToolError{kExitFailed, "not-assigned", module + " has no assignment of " + key + "; see 'keymap show " +
                                          module + "'"};
    }
    if (auto error = SaveAndConfirm(host, options.family, module, chord, 0)) {
        return error;
    }
    PrintOut("%s in %s is no longer assigned\n", key.c_str(), module.c_str());
    return std::nullopt;
}

Outcome ResetCommand(const Options& options, MapperHost& host)
{
    if (!options.arguments.empty()) {
        if (auto error = ExpectModule(host, options.family, options.arguments[0])) {
            return error;
        }
    }
    if (options.followFactory) {
        return FollowFactory(options, host);
    }
    const kmtools::WideString module = WideName(options.arguments.empty() ? "" : options.arguments[0]);
    const WCHAR* name = options.arguments.empty() ? nullptr : module.c_str();
    host.Manager(options.family).RestoreFactorySettings(name);
    // A save of every key map gives up at the first lock timeout, so the
    // edit waits once, not once per key map.
    if (auto error = Save(host, options.family, name,
                          options.arguments.empty() ? "every " + FamilyName(options.family) + " key map"
                                                    : FamilyName(options.family) + " " + options.arguments[0])) {
        return error;
    }
    PrintOut("%s restored to the factory assignments\n",
             options.arguments.empty() ? "every key map" : options.arguments[0].c_str());
    return std::nullopt;
}

}  // namespace keymap_tool

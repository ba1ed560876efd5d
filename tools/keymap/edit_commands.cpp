// The editing commands: set, unset and reset. Each runs inside the settings
// hold and saves its change to the user's settings through the managers.
#include <cstdio>

#include "tools/common/utf8_text.h"
#include "tools/keymap/assignment_probe.h"
#include "tools/keymap/commands.h"

namespace keymap_tool {

namespace {

// The settings hold keeps out every program that takes the lock; an editor or
// a program that does not may still have written the file since the key maps
// loaded. The save goes ahead from the tables loaded here, so its key maps
// lose what that program wrote into them, and the user is told.
void Save(MapperHost& host, Family family, const WCHAR* module, const std::string& keyMaps)
{
    if (host.LoadedUserFile().Changed()) {
        std::fprintf(stderr,
                     "keymap: warning: %s changed after this run loaded it (a program that does not take the "
                     "settings lock wrote it meanwhile); the tables loaded here win for %s, which is saved now\n",
                     kmtools::Utf8Path(host.LoadedUserFile().File()).c_str(), keyMaps.c_str());
    }
    host.Manager(family).SaveKeyMaps(module);
}

// Saves the module's key map and loads it again, as the next start of a host
// would: the settings store's results do not reach the host, so only the
// reloaded key map tells whether the change was kept.
Outcome SaveAndConfirm(MapperHost& host, Family family, const std::string& module, const KeyChord& chord,
                       UINT expected)
{
    CBaseKeyMapManager& manager = host.Manager(family);
    const kmtools::WideString name = WideName(module);
    Save(host, family, name.c_str(), FamilyName(family) + " " + module);
    manager.ReloadKeyMaps(name.c_str());
    const UINT now = manager.GetCmdFromVKeyCode(name.c_str(), ModifierIndex(chord), chord.key, nullptr, 0);
    if (now == expected) {
        return std::nullopt;
    }
    const std::string key = KeyName(family, chord) + " in " + module;
    if (expected == 0) {
        return ToolError{kExitFailed, key + " fires " + Hex4(now) + " again once saved and loaded: a combination " +
                                          "whose own list is empty takes the factory's list, or the settings file " +
                                          "cannot be written"};
    }
    return ToolError{kExitFailed, "the settings did not keep " + key + "; make sure the user's settings file " +
                                      "can be written"};
}

}  // namespace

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
    if (options.owner) {
        if (auto error = ExpectStorableName(*options.owner)) {
            return error;
        }
    }
    const kmtools::WideString owner = WideName(options.owner.value_or(""));
    CBaseKeyMapManager& manager = host.Manager(options.family);
    if (manager.SetKeyCode(WideName(module).c_str(), ModifierIndex(chord), options.owner ? owner.c_str() : nullptr,
                           chord.key, cmd) != 1) {
        return ToolError{kExitFailed, "the key mapper refused " + KeyName(options.family, chord) + " in " + module +
                                          "; a layer's entry needs --owner MODULE"};
    }
    if (auto error = SaveAndConfirm(host, options.family, module, chord, cmd)) {
        return error;
    }
    PrintOut("%s in %s now fires %s\n", KeyName(options.family, chord).c_str(), module.c_str(), Hex4(cmd).c_str());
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
    CBaseKeyMapManager& manager = host.Manager(options.family);
    if (manager.RemoveCmdAtVKey(WideName(module).c_str(), ModifierIndex(chord), chord.key) != 1) {
        return ToolError{kExitFailed, module + " has no assignment of " + KeyName(options.family, chord) +
                                          "; see 'keymap show " + module + "'"};
    }
    if (auto error = SaveAndConfirm(host, options.family, module, chord, 0)) {
        return error;
    }
    PrintOut("%s in %s is no longer assigned\n", KeyName(options.family, chord).c_str(), module.c_str());
    return std::nullopt;
}

Outcome ResetCommand(const Options& options, MapperHost& host)
{
    if (!options.arguments.empty()) {
        if (auto error = ExpectModule(host, options.family, options.arguments[0])) {
            return error;
        }
    }
    const kmtools::WideString module = WideName(options.arguments.empty() ? "" : options.arguments[0]);
    const WCHAR* name = options.arguments.empty() ? nullptr : module.c_str();
    host.Manager(options.family).RestoreFactorySettings(name);
    Save(host, options.family, name,
         options.arguments.empty() ? "every " + FamilyName(options.family) + " key map"
                                   : FamilyName(options.family) + " " + options.arguments[0]);
    PrintOut("%s restored to the factory assignments\n",
             options.arguments.empty() ? "every key map" : options.arguments[0].c_str());
    return std::nullopt;
}

}  // namespace keymap_tool

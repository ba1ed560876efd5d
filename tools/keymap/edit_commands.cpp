#include "tools/keymap/edit_commands.h"

#include <cstdio>

#include "jog/jog_key_message.h"
#include "tools/keymap/command_arguments.h"
#include "tools/keymap/reports.h"
#include "tools/common/held_keys.h"
#include "tools/common/wide_text.h"

namespace keymap_tool {

namespace {

constexpr UINT kKeyDown = 0x0100;  // WM_KEYDOWN
constexpr LONG kKeyData = 1;       // one press, no repeat

kmtools::WideString Wide(const std::string& text) { return kmtools::WideString(text.begin(), text.end()); }

std::string KeyText(Family family, const KeyChord& chord)
{
    return family == Family::Jog ? JogKeyName(chord) : KeyboardKeyName(chord);
}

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
    const kmtools::WideString wideModule = Wide(module);
    const WCHAR* name = module.empty() ? nullptr : wideModule.c_str();
    PressReport press{KeyText(family, chord), "top layer", {}};
    if (family == Family::Jog) {
        manager.DispatchVKey(name, WM_JOGKEY, JogCode(chord), 0);
        press.fired = host.TakeFired();
        press.via = module.empty() ? "top layer" : module + " or the top layer";
        return press;
    }
    manager.DispatchTopLayerVKey(kKeyDown, chord.key, kKeyData);
    press.fired = host.TakeFired();
    if (press.fired.empty() && !module.empty()) {
        manager.DispatchVKey(name, kKeyDown, chord.key, kKeyData);
        press.fired = host.TakeFired();
        press.via = module;
    }
    return press;
}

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
std::optional<ToolError> SaveAndConfirm(MapperHost& host, Family family, const std::string& module,
                                        const KeyChord& chord, UINT expected)
{
    CBaseKeyMapManager& manager = host.Manager(family);
    const kmtools::WideString name = Wide(module);
    Save(host, family, name.c_str(), FamilyName(family) + " " + module);
    manager.ReloadKeyMaps(name.c_str());
    const UINT now = manager.GetCmdFromVKeyCode(name.c_str(), ModifierIndex(chord), chord.key, nullptr, 0);
    if (now == expected) {
        return std::nullopt;
    }
    const std::string key = KeyText(family, chord) + " in " + module;
    if (expected == 0) {
        return ToolError{kExitFailed, key + " fires " + Hex4(now) + " again once saved and loaded: a combination " +
                                          "whose own list is empty takes the factory's list, or the settings file " +
                                          "cannot be written"};
    }
    return ToolError{kExitFailed, "the settings did not keep " + key + "; make sure the user's settings file " +
                                      "can be written"};
}

}  // namespace

std::optional<ToolError> SetCommand(const Options& options, MapperHost& host)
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
    const kmtools::WideString owner = Wide(options.owner.value_or(""));
    CBaseKeyMapManager& manager = host.Manager(options.family);
    if (manager.SetKeyCode(Wide(module).c_str(), ModifierIndex(chord), options.owner ? owner.c_str() : nullptr,
                           chord.key, cmd) != 1) {
        return ToolError{kExitFailed, "the key mapper refused " + KeyText(options.family, chord) + " in " + module +
                                          "; a layer's entry needs --owner MODULE"};
    }
    if (auto error = SaveAndConfirm(host, options.family, module, chord, cmd)) {
        return error;
    }
    std::printf("%s in %s now fires %s\n", KeyText(options.family, chord).c_str(), module.c_str(), Hex4(cmd).c_str());
    return std::nullopt;
}

std::optional<ToolError> UnsetCommand(const Options& options, MapperHost& host)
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
    if (manager.RemoveCmdAtVKey(Wide(module).c_str(), ModifierIndex(chord), chord.key) != 1) {
        return ToolError{kExitFailed, module + " has no assignment of " + KeyText(options.family, chord) +
                                          "; see 'keymap show " + module + "'"};
    }
    if (auto error = SaveAndConfirm(host, options.family, module, chord, 0)) {
        return error;
    }
    std::printf("%s in %s is no longer assigned\n", KeyText(options.family, chord).c_str(), module.c_str());
    return std::nullopt;
}

std::optional<ToolError> ResetCommand(const Options& options, MapperHost& host)
{
    if (!options.arguments.empty()) {
        if (auto error = ExpectModule(host, options.family, options.arguments[0])) {
            return error;
        }
    }
    const kmtools::WideString module = Wide(options.arguments.empty() ? "" : options.arguments[0]);
    const WCHAR* name = options.arguments.empty() ? nullptr : module.c_str();
    host.Manager(options.family).RestoreFactorySettings(name);
    Save(host, options.family, name,
         options.arguments.empty() ? "every " + FamilyName(options.family) + " key map"
                                   : FamilyName(options.family) + " " + options.arguments[0]);
    std::printf("%s restored to the factory assignments\n",
                options.arguments.empty() ? "every key map" : options.arguments[0].c_str());
    return std::nullopt;
}

std::optional<ToolError> PressCommand(const Options& options, MapperHost& host)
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
        return ToolError{kExitFailed, "the system refused to hold the modifier keys; run the tool on a desktop"};
    }
    const PressReport press = OfferKey(host, options.family, module, chord);
    if (options.json) {
        std::printf("%s", ToJson(press).c_str());
        return std::nullopt;
    }
    if (press.fired.empty()) {
        std::printf("%s fired nothing\n", press.key.c_str());
    }
    for (const FiredCommand& command : press.fired) {
        std::printf("%s fired %s command %s (via %s), toggle %d\n", press.key.c_str(), command.module.c_str(),
                    Hex4(command.cmd).c_str(), press.via.c_str(), static_cast<int>(command.toggle));
    }
    return std::nullopt;
}

}  // namespace keymap_tool

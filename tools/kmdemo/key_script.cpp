/*
 * Holds the demonstration's scripted key presses and plays them one at a time against the keyboard
 * and jog managers. RunStep sets the command's checked state, holds the modifier keys, dispatches
 * the key and compares what the host's command service recorded with what the step expects. The
 * order matters: state and held keys must be in place before the dispatch, and the fired commands
 * are collected after it.
 */
#include "tools/kmdemo/key_script.h"

#include <cstdio>
#include <string>

#include "jog/jog_key_code.h"
#include "jog/jog_key_message.h"
#include "refhost/reference_host.h"
#include "tools/common/held_keys.h"
#include "tools/common/wide_text.h"

namespace kmdemo {

namespace {

constexpr UINT kKeyDown = 0x0100;  // WM_KEYDOWN
constexpr LONG kKeyData = 1;       // one press, no repeat

// Jog key codes of the sample settings.
constexpr UINT kWheelRight = 0x01;
constexpr UINT kWheelLeft = 0x02;
constexpr UINT kButton3 = 0x03;
constexpr UINT kShuttleCentre = 0x10;

// A host asks the keyboard's top layer first and the module after it; the
// jog manager asks its top layer itself.
UINT Dispatch(const ScriptStep& step, CBaseKeyMapManager& keyboard, CBaseKeyMapManager& jog)
{
    if (step.device == Device::Jog) {
        // A jog step carries its modifiers inside the key code: Shift is bit 28, so Shift with
        // wheel right (0x01) is sent as 0x10000001, and Ctrl with button 3 as 0x20000003.
        return jog.DispatchVKey(step.module, WM_JOGKEY, step.key, 0);
    }
    const UINT cmd = keyboard.DispatchTopLayerVKey(kKeyDown, step.key, kKeyData);
    // The module is asked only when the top layer gave 0. Ctrl+S in Mixer is expected to end at
    // the top layer with Project's 0x801, so Mixer would not see the key.
    return cmd != 0 ? cmd : keyboard.DispatchVKey(step.module, kKeyDown, step.key, kKeyData);
}

bool FiredAsExpected(const ScriptStep& step, const std::vector<FiredCommand>& fired)
{
    // A null module marks a step where nothing may fire, such as Shift+Space in Timeline.
    if (step.firedModule == nullptr) {
        return fired.empty();
    }
    // A command that is on is expected to be switched off: M in Mixer with mute on must fire with
    // toggle 0, while unchecked commands fire with 1.
    const LONG toggle = step.checked ? 0 : 1;
    // Exactly one command must have fired, so a key that both the top layer and the module acted
    // on fails the step.
    return fired.size() == 1 && fired[0].module == step.firedModule && fired[0].cmd == step.firedCmd &&
           fired[0].toggle == toggle;
}

void PrintExpectation(const ScriptStep& step, bool asExpected)
{
    if (asExpected) {
        std::printf("   as expected\n");
    } else if (step.firedModule == nullptr) {
        std::printf("   UNEXPECTED: nothing should have fired\n");
    } else {
        std::printf("   UNEXPECTED: expected %s command 0x%04X\n", step.firedModule, step.firedCmd);
    }
}

}  // namespace

// The list is built on the first call and shared by later ones, so the returned reference stays
// valid. The fired module of a step can differ from the module the key is sent to, as it does
// where a top layer takes the key.
const std::vector<ScriptStep>& DemoScript()
{
    static const std::vector<ScriptStep> script = {
        {"Keyboard: Space in Timeline", Device::Keyboard, TEXT("Timeline"), VK_SPACE, {}, false, "Timeline", 0x101},
        {"Keyboard: Shift+Ctrl+Z in Timeline", Device::Keyboard, TEXT("Timeline"), 'Z', {VK_LSHIFT, VK_LCONTROL},
         false, "Timeline", 0x112},
        {"Keyboard: Shift+Space in Timeline (not assigned)", Device::Keyboard, TEXT("Timeline"), VK_SPACE,
         {VK_LSHIFT}, false, nullptr, 0},
        {"Keyboard: M in Mixer while mute is on", Device::Keyboard, TEXT("Mixer"), 'M', {}, true, "Mixer", 0x201},
        {"Keyboard: Ctrl+S in Mixer (top layer)", Device::Keyboard, TEXT("Mixer"), 'S', {VK_LCONTROL}, false,
         "Project", 0x801},
        {"Keyboard: Alt+Enter in Browser", Device::Keyboard, TEXT("Browser"), VK_RETURN, {VK_LMENU}, false, "Browser",
         0x302},
        {"Keyboard: F1 in Browser (top layer)", Device::Keyboard, TEXT("Browser"), VK_F1, {}, false, "Help", 0x901},
        {"Jog: wheel right in Timeline", Device::Jog, TEXT("Timeline"), kWheelRight, {}, false, "Timeline", 0x121},
        {"Jog: Shift+wheel right in Timeline (bit 28)", Device::Jog, TEXT("Timeline"), JOGKEY_SHIFT | kWheelRight, {},
         false, "Timeline", 0x124},
        {"Jog: Ctrl+button 3 in Timeline (bit 29)", Device::Jog, TEXT("Timeline"), JOGKEY_CTRL | kButton3, {}, false,
         "Timeline", 0x126},
        {"Jog: wheel left in Mixer, the keyboard's Ctrl held (plays no part)", Device::Jog, TEXT("Mixer"), kWheelLeft,
         {VK_LCONTROL}, false, "Mixer", 0x212},
        {"Jog: shuttle centre in Mixer (top layer first)", Device::Jog, TEXT("Mixer"), kShuttleCentre, {}, false,
         "Timeline", 0x105},
    };
    return script;
}

bool RunStep(const ScriptStep& step, DemoHost& host, CBaseKeyMapManager& keyboard, CBaseKeyMapManager& jog)
{
    if (step.firedModule != nullptr) {
        const std::string module = step.firedModule;
        // Widens character by character, which is right only for ASCII names like those in the
        // script.
        const kmtools::WideString wide(module.begin(), module.end());
        RefHost_SetCommandChecked(wide.c_str(), step.firedCmd, step.checked ? TRUE : FALSE);
    }
    // The object stays alive to the end of the function, so the keys are held during the dispatch
    // below. It is built for jog steps too, which lets one of them show that a held keyboard Ctrl
    // changes nothing.
    const kmtools::HeldKeys keys(step.held);
    if (!keys.Pressed()) {
        std::printf("   UNEXPECTED: the system refused to hold the keys\n");
        return false;
    }
    const UINT result = Dispatch(step, keyboard, jog);
    std::printf("   %s gave 0x%04X\n", step.device == Device::Jog ? "DispatchVKey" : "the key mapper", result);
    // The verdict rests on what fired; the dispatch result is only printed. Taking the commands
    // also empties the host's queue, so the next step is not judged by this one's.
    const bool asExpected = FiredAsExpected(step, host.TakeFired());
    PrintExpectation(step, asExpected);
    return asExpected;
}

}  // namespace kmdemo

// The scripted key presses of the demonstration: keyboard keys with
// modifiers held through SendInput, and jog keys with Shift and Ctrl carried
// in bits 28 and 29 of their codes, each with the command it should fire.
#pragma once

#include <vector>

#include "keyboard/base_key_map_manager.h"
#include "platform/win32.h"
#include "tools/kmdemo/demo_host.h"

namespace kmdemo {

enum class Device { Keyboard, Jog };

struct ScriptStep {
    const char* title;
    Device device;
    const WCHAR* module;     // the module that the key belongs to
    UINT key;                // virtual key, or jog key code with its flag bits
    std::vector<WORD> held;  // keyboard keys held during the press
    bool checked;            // the expected command is in its checked state
    const char* firedModule; // the expected command's module; null: nothing fires
    UINT firedCmd;
};

const std::vector<ScriptStep>& DemoScript();

// Passes the key to the key mapper as a host's message handling does and
// prints what happened. True when the expected command fired, and only it.
bool RunStep(const ScriptStep& step, DemoHost& host, CBaseKeyMapManager& keyboard, CBaseKeyMapManager& jog);

}  // namespace kmdemo

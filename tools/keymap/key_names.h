// Human names of keys, both ways: "Ctrl+Shift+F5", "Alt+Left", "Shift+/"
// (US labels of the punctuation keys), "0x41" for any virtual key, and
// "Shift+Jog 0x01" for jog keys, whose Shift and Ctrl ride in the code's bits.
// Input is case-insensitive; output is one canonical spelling.
#pragma once

#include <optional>
#include <string>

#include "platform/win32.h"

namespace keymap_tool {

struct KeyChord {
    UINT key = 0;        // virtual key, or the plain jog key code
    bool shift = false;
    bool ctrl = false;
    bool alt = false;    // keyboard only
};

// The chord that a name spells, or nothing when it spells none.
std::optional<KeyChord> ParseKeyboardKey(const std::string& name);
std::optional<KeyChord> ParseJogKey(const std::string& name);

std::string KeyboardKeyName(const KeyChord& chord);
std::string JogKeyName(const KeyChord& chord);

// The key mapper's modifier index of a chord (0 to 7), and back.
UINT ModifierIndex(const KeyChord& chord);
KeyChord ChordOfIndex(UINT index, UINT key);

// The jog key code with the chord's modifier bits.
UINT JogCode(const KeyChord& chord);

}  // namespace keymap_tool

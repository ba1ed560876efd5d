// What 'keymap render' draws on: the full-size US keyboard (function row,
// main block, navigation block, numeric keypad), one entry per physical key
// with the virtual key that Windows reports for it, and the grid of the jog
// controller's key codes.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace keymap_tool {

// Positions and sizes are in quarters of a key's width: a letter key is 4 by
// 4, the space bar 25 wide, the keypad's + and Enter 8 tall.
struct PhysicalKey {
    const char* id;     // data-key for the keys whose code another key shares, else null: the tool's key name
    const char* label;  // as printed on the key cap
    UINT code;          // the virtual key; both Shift keys report VK_SHIFT, both Enter keys VK_RETURN
    int x;
    int y;
    int width;
    int height;
};

// The 104 keys, row by row, left to right.
std::span<const PhysicalKey> FullSizeKeyboard();

// The keyboard's extent in quarters.
constexpr int kKeyboardWidth = 90;
constexpr int kKeyboardHeight = 26;

// The key's stable name in the page: the tool's name of its code ("F5",
// "Space", ";"), or for a key whose code another key shares its own name
// ("LeftShift", "NumEnter").
std::string PhysicalKeyId(const PhysicalKey& key);

// The jog codes that a grid shows: 0x01 to 0x20, which the controller's
// wheel, buttons and shuttle ring send, and every code beyond them that is
// assigned, ascending.
std::vector<UINT> JogGridCodes(const std::vector<UINT>& assigned);

// Jog codes per grid row.
constexpr int kJogGridColumns = 8;

}  // namespace keymap_tool

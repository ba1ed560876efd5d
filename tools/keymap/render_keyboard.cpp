/*
 * Describes the two surfaces a key map can be drawn on: a fixed table of the 104 physical keys,
 * and a list of jog codes worked out for each call. The keyboard side is constant data, handed out
 * as a view together with a way to give each key a distinct id. The jog side starts from a fixed
 * range of codes and widens it with those the caller found assigned, so no assigned code is
 * missing from the grid. Nothing here keeps state between calls, so the functions may be called in
 * any order.
 */
#include "tools/keymap/render_keyboard.h"

#include <algorithm>
#include <array>

#include "keymap/input_families.h"
#include "tools/keymap/key_names.h"

namespace keymap_tool {

namespace {

// Rows start at these heights; the function row stands half a key above the rest.
constexpr int kFunctionRow = 0;
// Positions and sizes count in quarter keys, so an ordinary key is 4 by 4. The function row ends
// at 0 + 4, and starting here at 6 leaves the half-key gap of 2; each later row follows 4 below
// the one before, without a gap.
constexpr int kRow1 = 6;
constexpr int kRow2 = 10;
constexpr int kRow3 = 14;
// The keypad's + starts at kRow2 and is 8 tall, so it ends at 10 + 8 = 18, exactly here, where the
// keypad's Enter begins. Moving one row alone would make the tall keys overlap or leave a hole.
constexpr int kRow4 = 18;
constexpr int kRow5 = 22;
// The navigation block and the keypad stand a quarter and half a key apart.
constexpr int kNav = 61;
// The navigation block is three keys wide and ends at 61 + 12 = 73, so a smaller value would run
// the keypad into it. The keypad's last column ends at 74 + 12 + 4 = 90, the full width of the
// drawing.
constexpr int kPad = 74;

// clang-format off
constexpr std::array<PhysicalKey, 104> kKeys{{
    // Function row
    {nullptr, "Esc", 0x1B, 0, kFunctionRow, 4, 4},
    {nullptr, "F1", 0x70, 8, kFunctionRow, 4, 4},   {nullptr, "F2", 0x71, 12, kFunctionRow, 4, 4},
    {nullptr, "F3", 0x72, 16, kFunctionRow, 4, 4},  {nullptr, "F4", 0x73, 20, kFunctionRow, 4, 4},
    {nullptr, "F5", 0x74, 26, kFunctionRow, 4, 4},  {nullptr, "F6", 0x75, 30, kFunctionRow, 4, 4},
    {nullptr, "F7", 0x76, 34, kFunctionRow, 4, 4},  {nullptr, "F8", 0x77, 38, kFunctionRow, 4, 4},
    {nullptr, "F9", 0x78, 44, kFunctionRow, 4, 4},  {nullptr, "F10", 0x79, 48, kFunctionRow, 4, 4},
    {nullptr, "F11", 0x7A, 52, kFunctionRow, 4, 4}, {nullptr, "F12", 0x7B, 56, kFunctionRow, 4, 4},
    {nullptr, "PrtSc", 0x2C, kNav, kFunctionRow, 4, 4}, {nullptr, "ScrLk", 0x91, kNav + 4, kFunctionRow, 4, 4},
    {nullptr, "Pause", 0x13, kNav + 8, kFunctionRow, 4, 4},
    // Digits row
    {nullptr, "`", 0xC0, 0, kRow1, 4, 4},  {nullptr, "1", 0x31, 4, kRow1, 4, 4},   {nullptr, "2", 0x32, 8, kRow1, 4, 4},
    {nullptr, "3", 0x33, 12, kRow1, 4, 4}, {nullptr, "4", 0x34, 16, kRow1, 4, 4},  {nullptr, "5", 0x35, 20, kRow1, 4, 4},
    {nullptr, "6", 0x36, 24, kRow1, 4, 4}, {nullptr, "7", 0x37, 28, kRow1, 4, 4},  {nullptr, "8", 0x38, 32, kRow1, 4, 4},
    {nullptr, "9", 0x39, 36, kRow1, 4, 4}, {nullptr, "0", 0x30, 40, kRow1, 4, 4},  {nullptr, "-", 0xBD, 44, kRow1, 4, 4},
    {nullptr, "=", 0xBB, 48, kRow1, 4, 4}, {nullptr, "Backspace", 0x08, 52, kRow1, 8, 4},
    {nullptr, "Insert", 0x2D, kNav, kRow1, 4, 4}, {nullptr, "Home", 0x24, kNav + 4, kRow1, 4, 4},
    {nullptr, "PgUp", 0x21, kNav + 8, kRow1, 4, 4},
    {nullptr, "Num Lock", 0x90, kPad, kRow1, 4, 4}, {nullptr, "/", 0x6F, kPad + 4, kRow1, 4, 4},
    {nullptr, "*", 0x6A, kPad + 8, kRow1, 4, 4},    {nullptr, "-", 0x6D, kPad + 12, kRow1, 4, 4},
    // Top letter row
    {nullptr, "Tab", 0x09, 0, kRow2, 6, 4},
    {nullptr, "Q", 0x51, 6, kRow2, 4, 4},  {nullptr, "W", 0x57, 10, kRow2, 4, 4}, {nullptr, "E", 0x45, 14, kRow2, 4, 4},
    {nullptr, "R", 0x52, 18, kRow2, 4, 4}, {nullptr, "T", 0x54, 22, kRow2, 4, 4}, {nullptr, "Y", 0x59, 26, kRow2, 4, 4},
    {nullptr, "U", 0x55, 30, kRow2, 4, 4}, {nullptr, "I", 0x49, 34, kRow2, 4, 4}, {nullptr, "O", 0x4F, 38, kRow2, 4, 4},
    {nullptr, "P", 0x50, 42, kRow2, 4, 4}, {nullptr, "[", 0xDB, 46, kRow2, 4, 4}, {nullptr, "]", 0xDD, 50, kRow2, 4, 4},
    {nullptr, "\\", 0xDC, 54, kRow2, 6, 4},
    {nullptr, "Delete", 0x2E, kNav, kRow2, 4, 4}, {nullptr, "End", 0x23, kNav + 4, kRow2, 4, 4},
    {nullptr, "PgDn", 0x22, kNav + 8, kRow2, 4, 4},
    {nullptr, "7", 0x67, kPad, kRow2, 4, 4}, {nullptr, "8", 0x68, kPad + 4, kRow2, 4, 4},
    {nullptr, "9", 0x69, kPad + 8, kRow2, 4, 4}, {nullptr, "+", 0x6B, kPad + 12, kRow2, 4, 8},
    // Home row
    {nullptr, "Caps Lock", 0x14, 0, kRow3, 7, 4},
    {nullptr, "A", 0x41, 7, kRow3, 4, 4},  {nullptr, "S", 0x53, 11, kRow3, 4, 4}, {nullptr, "D", 0x44, 15, kRow3, 4, 4},
    {nullptr, "F", 0x46, 19, kRow3, 4, 4}, {nullptr, "G", 0x47, 23, kRow3, 4, 4}, {nullptr, "H", 0x48, 27, kRow3, 4, 4},
    {nullptr, "J", 0x4A, 31, kRow3, 4, 4}, {nullptr, "K", 0x4B, 35, kRow3, 4, 4}, {nullptr, "L", 0x4C, 39, kRow3, 4, 4},
    {nullptr, ";", 0xBA, 43, kRow3, 4, 4}, {nullptr, "'", 0xDE, 47, kRow3, 4, 4},
    {"Enter", "Enter", 0x0D, 51, kRow3, 9, 4},
    {nullptr, "4", 0x64, kPad, kRow3, 4, 4}, {nullptr, "5", 0x65, kPad + 4, kRow3, 4, 4},
    {nullptr, "6", 0x66, kPad + 8, kRow3, 4, 4},
    // Bottom letter row
    {"LeftShift", "Shift", 0x10, 0, kRow4, 9, 4},
    {nullptr, "Z", 0x5A, 9, kRow4, 4, 4},  {nullptr, "X", 0x58, 13, kRow4, 4, 4}, {nullptr, "C", 0x43, 17, kRow4, 4, 4},
    {nullptr, "V", 0x56, 21, kRow4, 4, 4}, {nullptr, "B", 0x42, 25, kRow4, 4, 4}, {nullptr, "N", 0x4E, 29, kRow4, 4, 4},
    {nullptr, "M", 0x4D, 33, kRow4, 4, 4}, {nullptr, ",", 0xBC, 37, kRow4, 4, 4}, {nullptr, ".", 0xBE, 41, kRow4, 4, 4},
    {nullptr, "/", 0xBF, 45, kRow4, 4, 4},
    {"RightShift", "Shift", 0x10, 49, kRow4, 11, 4},
    {nullptr, "\xE2\x86\x91", 0x26, kNav + 4, kRow4, 4, 4},
    {nullptr, "1", 0x61, kPad, kRow4, 4, 4}, {nullptr, "2", 0x62, kPad + 4, kRow4, 4, 4},
    {nullptr, "3", 0x63, kPad + 8, kRow4, 4, 4}, {"NumEnter", "Enter", 0x0D, kPad + 12, kRow4, 4, 8},
    // Space bar row
    {"LeftCtrl", "Ctrl", 0x11, 0, kRow5, 5, 4},   {"LeftWin", "Win", 0x5B, 5, kRow5, 5, 4},
    {"LeftAlt", "Alt", 0x12, 10, kRow5, 5, 4},    {nullptr, "Space", 0x20, 15, kRow5, 25, 4},
    {"RightAlt", "Alt", 0x12, 40, kRow5, 5, 4},   {"RightWin", "Win", 0x5C, 45, kRow5, 5, 4},
    {nullptr, "Menu", 0x5D, 50, kRow5, 5, 4},     {"RightCtrl", "Ctrl", 0x11, 55, kRow5, 5, 4},
    {nullptr, "\xE2\x86\x90", 0x25, kNav, kRow5, 4, 4}, {nullptr, "\xE2\x86\x93", 0x28, kNav + 4, kRow5, 4, 4},
    {nullptr, "\xE2\x86\x92", 0x27, kNav + 8, kRow5, 4, 4},
    {nullptr, "0", 0x60, kPad, kRow5, 8, 4}, {nullptr, ".", 0x6E, kPad + 8, kRow5, 4, 4},
}};
// clang-format on
static_assert(std::all_of(kKeys.begin(), kKeys.end(), [](const PhysicalKey& key) { return key.label != nullptr; }),
              "every one of the 104 keys is listed");

// Both bounds are inclusive: 0x01 to 0x20 makes 32 codes that are in the grid even when nothing is
// assigned.
constexpr UINT kJogGridFirst = 0x01;
constexpr UINT kJogGridLast = 0x20;

}  // namespace

// The span refers to the constant table, which lives as long as the program, so callers may keep
// it and need not copy the keys.
std::span<const PhysicalKey> FullSizeKeyboard() { return kKeys; }

// Neither code nor label alone tells the keys apart: both Shift keys have code 0x10, and "1"
// labels both 0x31 and the keypad's 0x61.
std::string PhysicalKeyId(const PhysicalKey& key)
{
    // A key that shares its code with another needs an explicit id in the table, or both would get
    // the same name here. The others are named from a chord that holds the code alone, without
    // modifiers.
    return key.id != nullptr ? std::string(key.id) : KeyboardKeyName(KeyChord{key.code});
}

// Returns ascending codes without repeats; the input may be unsorted, hold duplicates and carry
// modifier bits. Codes that mask to 0x25, 0x05 and 0x25 again give 33 entries: the fixed 32, then
// 0x25 once.
std::vector<UINT> JogGridCodes(const std::vector<UINT>& assigned)
{
    std::vector<UINT> codes;
    for (UINT code = kJogGridFirst; code <= kJogGridLast; ++code) {
        codes.push_back(code);
    }
    for (const UINT code : assigned) {
        // Without the mask, one code assigned under two modifier combinations would take two
        // places in the grid. Masking a code that is already bare changes nothing.
        codes.push_back(code & JOGKEY_CODEMASK);
    }
    std::sort(codes.begin(), codes.end());
    // std::unique drops only neighbouring equals, so it relies on the sort above; erase then cuts
    // off the leftover tail.
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}

}  // namespace keymap_tool

// Human key names read and printed back: every spelling a user may type
// comes out in the one canonical form.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tools/keymap/key_names.h"

namespace {

using keymap_tool::KeyChord;

// A row drives the test both ways: the typed text is read into a chord, and the chord is printed
// back to text. Where canonical is null only the refusal is checked, so key and modifier stay 0
// there.
struct NameCase {
    const char* typed;
    bool jog;
    UINT key;
    UINT modifier;          // the key mapper's modifier index
    const char* canonical;  // null: the name must be refused
};

TEST(KeyNames, ReadAndPrintedCanonically)
{
    // The modifier index is a position in a list and not a set of bits: Shift is 1, Ctrl 2, Alt 3,
    // and Ctrl+Shift is 4. A jog code can carry its modifiers in its high digit, so 0x30000001
    // reads as key 0x01 under index 4 and prints as Ctrl+Shift+Jog 0x01.
    const NameCase cases[] = {
        {"Ctrl+Shift+F5", false, 0x74, 4, "Ctrl+Shift+F5"},
        {"shift+CTRL+f5", false, 0x74, 4, "Ctrl+Shift+F5"},
        {"Alt+Left", false, 0x25, 3, "Alt+Left"},
        {"Shift+/", false, 0xBF, 1, "Shift+/"},
        {"Ctrl+Alt+Shift+\\", false, 0xDC, 7, "Ctrl+Shift+Alt+\\"},
        {"ctrl+alt+delete", false, 0x2E, 6, "Ctrl+Alt+Delete"},
        {"a", false, 'A', 0, "A"},
        {"7", false, '7', 0, "7"},
        {"0x41", false, 'A', 0, "A"},
        {"Shift+0xE2", false, 0xE2, 1, "Shift+0xE2"},
        {"F24", false, 0x87, 0, "F24"},
        {"Jog 0x12", true, 0x12, 0, "Jog 0x12"},
        {"Jog 0x30000001", true, 0x01, 4, "Ctrl+Shift+Jog 0x01"},
        {"shift+jog 0x3", true, 0x03, 1, "Shift+Jog 0x03"},
        {"Escape", false, 0x1B, 0, "Esc"},
        {"ctrl+del", false, 0x2E, 2, "Ctrl+Delete"},
        {"PgUp", false, 0x21, 0, "PageUp"},
        {"Shift+PgDn", false, 0x22, 1, "Shift+PageDown"},
        {"INS", false, 0x2D, 0, "Insert"},
        {"Alt+Return", false, 0x0D, 3, "Alt+Enter"},
        {"F25", false, 0, 0, nullptr},
        {"0x100", false, 0, 0, nullptr},
        {"0x00", false, 0, 0, nullptr},
        {"Shift+Shift+A", false, 0, 0, nullptr},
        {"Hyper+A", false, 0, 0, nullptr},
        {"", false, 0, 0, nullptr},
        {"Alt+Jog 0x01", true, 0, 0, nullptr},
        {"Jog 0x40000000", true, 0, 0, nullptr},
        {"Jog 12", true, 0, 0, nullptr},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::optional<KeyChord> chord =
            c.jog ? keymap_tool::ParseJogKey(c.typed) : keymap_tool::ParseKeyboardKey(c.typed);
        if (c.canonical == nullptr) {
            EXPECT_FALSE(chord.has_value());
            continue;
        }
        // The lines below dereference chord, so an unread name must end the test here; the rows
        // after it then do not run.
        ASSERT_TRUE(chord.has_value());
        EXPECT_EQ(chord->key, c.key);
        EXPECT_EQ(keymap_tool::ModifierIndex(*chord), c.modifier);
        EXPECT_EQ(c.jog ? keymap_tool::JogKeyName(*chord) : keymap_tool::KeyboardKeyName(*chord), c.canonical);
    }
}

// A slip of a letter or two, or two letters swapped, finds the names meant;
// a word near to nothing finds none.
TEST(KeyNames, ClosestNamesAreTheSlipsOfTyping)
{
    struct Case {
        const char* typed;
        std::vector<std::string> closest;
    };
    // Suggestions keep the modifiers and the spelling nearest to what was typed: Escpae gives
    // Escape, though the canonical name is Esc.
    const Case cases[] = {
        {"Ctrl+Ecs", {"Ctrl+Esc"}},
        {"Shift+Escpae", {"Shift+Escape"}},
        {"PageDwn", {"PageDown"}},
        {"Backspcae", {"Backspace"}},
        {"Xylophone", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(keymap_tool::ClosestKeyboardKeys(c.typed), c.closest);
    }
    // The match works over a list that the caller gives: mixr lacks an e and has a small m, and
    // still finds Mixer.
    EXPECT_EQ(keymap_tool::ClosestNames("mixr", {"Browser", "Mixer", "Timeline"}), std::vector<std::string>{"Mixer"});
    EXPECT_EQ(keymap_tool::ClosestNames("Edtor", {"Browser", "Mixer", "Timeline"}), std::vector<std::string>{});
}

// The index that check keeps for many names finds what a pass over every
// name finds, in the list's order: slips by a letter inserted, dropped,
// changed or two swapped, in any case, ties, and names too long to index.
TEST(KeyNames, NearNamesFindWhatClosestNamesFind)
{
    const std::string longName = std::string(60, 'a') + "Mixer";
    const std::vector<std::string> names = {"Browser", "Mixer", "Mixes", "MIXERS", "Timeline", "Ab", "X",
                                            longName, "Module00049", "Module00048", "Module00149"};
    const keymap_tool::NearNames indexed(names);
    const struct {
        std::string typed;
        std::vector<std::string> closest;
    } cases[] = {
        {"mixr", {"Mixer"}},
        {"Mixre", {"Mixer"}},
        {"MIXER", {"Mixer"}},
        {"Mixe", {"Mixer", "Mixes"}},
        {"Tmieline", {"Timeline"}},
        {"Tmielien", {"Timeline"}},
        {"Browsrr", {"Browser"}},
        {"Edtor", {}},
        {"b", {"Ab", "X"}},
        {"", {"X"}},
        {std::string(60, 'a') + "Mxer", {longName}},
        {std::string(59, 'a') + "Mixer", {longName}},
        {"module0049", {"Module00049", "Module00149"}},
        {"Module00049x", {"Module00049"}},
        {"Module00050", {"Module00049", "Module00048"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(keymap_tool::ClosestNames(c.typed, names), c.closest);
        EXPECT_EQ(indexed.Closest(c.typed), c.closest);
    }
    EXPECT_EQ(indexed.Names(), names);
}

TEST(KeyNames, EveryModifierIndexComesBackFromItsChord)
{
    // Three modifiers make 2 x 2 x 2 = 8 combinations, so indexes 0 to 7 are the whole range. The
    // key A is only a carrier.
    for (UINT index = 0; index < 8; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(keymap_tool::ModifierIndex(keymap_tool::ChordOfIndex(index, 'A')), index);
    }
}

}  // namespace

// The jog manager's two modifier functions: the combination that a jog key
// code carries in bits 28 and 29, and the keyboard's live combination.
#include <gtest/gtest.h>

#include <vector>

#include "jog/jog_key_map_manager.h"
#include "keyboard/key_map_manager.h"
#include "tests/keymap/key_presses.h"

namespace {

// Runs two static functions over tables of cases, one taking the combination from a key code and
// the other from keys that the test really holds down. Both return an index and write three
// optional flags. The flags start at -1, which neither 0 nor 1 matches, so a flag that a function
// forgets to write fails the comparison.
struct Flags {
    int shift = -1;
    int ctrl = -1;
    int alt = -1;
};

TEST(JogModifier, BitsTwentyEightAndTwentyNineSelectTheCombinationAndNothingElseDoes)
{
    struct Case {
        UINT code;
        UINT index;
        int shift;
        int ctrl;
    };
    // 0x30000041 has bits 28 and 29 set, which gives Shift with Ctrl and index 4, not 3.
    // 0x50000000 has bits 30 and 28, and bit 30 is ignored, so it gives index 1.
    const Case cases[] = {
        {0x00000041, 0, 0, 0}, {0x10000041, 1, 1, 0}, {0x20000041, 2, 0, 1}, {0x30000041, 4, 1, 1},
        {0xC0000041, 0, 0, 0}, {0xF0000000, 4, 1, 1}, {0x0FFFFFFF, 0, 0, 0}, {0x50000000, 1, 1, 0},
    };
    // The keyboard's modifiers take no part, Alt included.
    kmtest::KeyPresses keys;
    // With all three modifiers held, a function that looked at the keyboard would give 7 for every
    // code.
    ASSERT_TRUE(keys.Press({VK_LSHIFT, VK_LCONTROL, VK_LMENU}));
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code 0x" << std::hex << c.code);
        EXPECT_EQ(c.index, CJogKeyMapManager::GetAktModifier(c.code, nullptr, nullptr, nullptr));
        Flags flags;
        EXPECT_EQ(c.index, CJogKeyMapManager::GetAktModifier(c.code, &flags.shift, &flags.ctrl, &flags.alt));
        EXPECT_EQ(c.shift, flags.shift);
        EXPECT_EQ(c.ctrl, flags.ctrl);
        EXPECT_EQ(0, flags.alt);
        // Each flag is written on its own, the others left null.
        Flags onlyShift;
        Flags onlyCtrl;
        Flags onlyAlt;
        CJogKeyMapManager::GetAktModifier(c.code, &onlyShift.shift, nullptr, nullptr);
        CJogKeyMapManager::GetAktModifier(c.code, nullptr, &onlyCtrl.ctrl, nullptr);
        CJogKeyMapManager::GetAktModifier(c.code, nullptr, nullptr, &onlyAlt.alt);
        EXPECT_EQ(c.shift, onlyShift.shift);
        EXPECT_EQ(c.ctrl, onlyCtrl.ctrl);
        EXPECT_EQ(0, onlyAlt.alt);
    }
}

TEST(JogModifier, TheKeyboardFunctionReadsTheHeldKeysAsTheKeyboardManagerDoes)
{
    struct Case {
        std::vector<WORD> held;
        UINT index;
    };
    // Index 3 is Alt alone and 4 is Shift with Ctrl, so the index is not a sum of bits. Left and
    // right keys count alike.
    const Case cases[] = {
        {{}, 0},
        {{VK_RSHIFT}, 1},
        {{VK_LCONTROL}, 2},
        {{VK_RMENU}, 3},
        {{VK_LSHIFT, VK_RCONTROL}, 4},
        {{VK_LSHIFT, VK_LMENU, VK_LCONTROL}, 7},
    };
    // The first case holds nothing and expects 0, so a modifier still down from earlier would fail
    // it.
    kmtest::KeyPresses::ReleaseModifierKeys();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "expected index " << c.index);
        kmtest::KeyPresses keys;
        ASSERT_TRUE(keys.Press(c.held));
        Flags jog;
        Flags keyboard;
        EXPECT_EQ(c.index, CJogKeyMapManager::GetAktKBModifier(&jog.shift, &jog.ctrl, &jog.alt));
        EXPECT_EQ(c.index, CKeyMapManager::GetAktModifier(&keyboard.shift, &keyboard.ctrl, &keyboard.alt));
        EXPECT_EQ(keyboard.shift, jog.shift);
        EXPECT_EQ(keyboard.ctrl, jog.ctrl);
        EXPECT_EQ(keyboard.alt, jog.alt);
        EXPECT_EQ(c.index, CJogKeyMapManager::GetAktKBModifier(nullptr, nullptr, nullptr));
    }
}

}  // namespace

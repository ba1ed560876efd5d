// The live modifier combination, read from the system's key state after real
// key presses: every combination, with the left keys and with the right keys,
// as handed out and as a record dispatched at once is looked up under.
#include <gtest/gtest.h>

#include <vector>

#include "keyboard/key_map_manager.h"
#include "keyboard/keyboard_key_maps.h"
#include "keymap/base_key_map.h"
#include "keymap/modifier_combination.h"
#include "tests/keymap/key_presses.h"

namespace {

// The tests press real keys through m_keys and then ask GetAktModifier. The key state belongs to
// the system and not to the test, so it is cleared on both sides of each test.
class ModifierKeysTest : public ::testing::Test {
protected:
    void SetUp() override { kmtest::KeyPresses::ReleaseModifierKeys(); }
    void TearDown() override
    {
        // An ASSERT that fails leaves the test with keys still down, so they are released here.
        // The second call also covers modifier keys that m_keys does not know of.
        m_keys.ReleaseAll();
        kmtest::KeyPresses::ReleaseModifierKeys();
    }

    kmtest::KeyPresses m_keys;
};

// The index is a position in the list of combinations, not a bit mask: Alt alone is 3 and
// Shift+Ctrl is 4. The three flags are 1 or 0 for each key.
struct CombinationCase {
    const char* what;
    std::vector<WORD> leftKeys;
    std::vector<WORD> rightKeys;
    UINT index;
    int shift;
    int ctrl;
    int alt;
};

TEST_F(ModifierKeysTest, HeldKeysGiveTheIndexAndFlagsOfTheirCombination)
{
    const CombinationCase cases[] = {
        {"none", {}, {}, 0, 0, 0, 0},
        {"Shift", {VK_LSHIFT}, {VK_RSHIFT}, 1, 1, 0, 0},
        {"Ctrl", {VK_LCONTROL}, {VK_RCONTROL}, 2, 0, 1, 0},
        {"Alt", {VK_LMENU}, {VK_RMENU}, 3, 0, 0, 1},
        {"Shift+Ctrl", {VK_LSHIFT, VK_LCONTROL}, {VK_RSHIFT, VK_RCONTROL}, 4, 1, 1, 0},
        {"Shift+Alt", {VK_LSHIFT, VK_LMENU}, {VK_RSHIFT, VK_RMENU}, 5, 1, 0, 1},
        {"Ctrl+Alt", {VK_LCONTROL, VK_LMENU}, {VK_RCONTROL, VK_RMENU}, 6, 0, 1, 1},
        {"Shift+Ctrl+Alt", {VK_LSHIFT, VK_LCONTROL, VK_LMENU}, {VK_RSHIFT, VK_RCONTROL, VK_RMENU}, 7, 1, 1, 1},
    };
    for (const CombinationCase& c : cases) {
        for (const bool right : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (right ? ", right keys" : ", left keys"));
            ASSERT_TRUE(m_keys.Press(right ? c.rightKeys : c.leftKeys));
            // Starts at -1, which is neither answer, so a flag that GetAktModifier fails to write
            // is noticed.
            int shift = -1;
            int ctrl = -1;
            int alt = -1;
            EXPECT_EQ(CKeyMapManager::GetAktModifier(&shift, &ctrl, &alt), c.index);
            EXPECT_EQ(shift, c.shift);
            EXPECT_EQ(ctrl, c.ctrl);
            EXPECT_EQ(alt, c.alt);
            // Each output pointer may be null on its own, and the index must not depend on which
            // flags are asked for.
            EXPECT_EQ(CKeyMapManager::GetAktModifier(nullptr, nullptr, nullptr), c.index);
            int onlyCtrl = -1;
            EXPECT_EQ(CKeyMapManager::GetAktModifier(nullptr, &onlyCtrl, nullptr), c.index);
            EXPECT_EQ(onlyCtrl, c.ctrl);
            // Without this the keys would add up: the left Shift would still be down in the round
            // for the right one, and later combinations would contain earlier ones.
            m_keys.ReleaseAll();
        }
    }
    EXPECT_EQ(CKeyMapManager::GetAktModifier(nullptr, nullptr, nullptr), 0u) << "every key released";
}

// A thread that holds keys with SendInput and dispatches at once has read no
// input: whether the record's key is held too (the thread's own key state is
// asked) or not (the live state is), it must get the keys it holds.
TEST_F(ModifierKeysTest, RecordsDispatchedAtOnceTakeTheHeldCombination)
{
    struct RecordCase {
        const char* what;
        UINT message;
        WPARAM key;
        bool keyHeld;
    };
    const RecordCase records[] = {
        {"key-down of a held key", WM_KEYDOWN, 'S', true},
        {"key-down of a key not held", WM_KEYDOWN, 'S', false},
        {"system key-down of a held key", WM_SYSKEYDOWN, VK_RETURN, true},
        {"key-up", WM_KEYUP, 'S', false},
        {"system key-up of a held key", WM_SYSKEYUP, VK_RETURN, true},
        {"key code 0", WM_KEYDOWN, 0, false},
        {"key code past the key table", WM_KEYDOWN, 0x153, false},
    };
    const CombinationCase combinations[] = {
        {"none", {}, {}, 0, 0, 0, 0},
        {"Shift", {VK_LSHIFT}, {}, 1, 1, 0, 0},
        {"Ctrl", {VK_RCONTROL}, {}, 2, 0, 1, 0},
        {"Alt", {VK_LMENU}, {}, 3, 0, 0, 1},
        {"Shift+Ctrl+Alt", {VK_RSHIFT, VK_LCONTROL, VK_RMENU}, {}, 7, 1, 1, 1},
    };
    for (const CombinationCase& c : combinations) {
        for (const RecordCase& r : records) {
            SCOPED_TRACE(std::string(c.what) + ", " + r.what);
            ASSERT_TRUE(m_keys.Press(c.leftKeys));
            if (r.keyHeld) {
                ASSERT_TRUE(m_keys.Press({static_cast<WORD>(r.key)}));
            }
            EXPECT_EQ(keymap::DispatchedModifierIndex(r.message, r.key), c.index);
            m_keys.ReleaseAll();
        }
    }
}

TEST(ModifierNameTest, NamesEachIndexAndLeavesTheBufferAloneForOthers)
{
    const char* const names[] = {"NONE",      "SHIFT",    "CTRL",    "ALT",
                                 "SHIFTCTRL", "SHIFTALT", "CTRLALT", "SHIFTCTRLALT"};
    const keyboard::CModuleKeyMap keyMap(0, nullptr, TEXT("Editor"), nullptr, 0);
    for (UINT index = 0; index < 8; ++index) {
        SCOPED_TRACE(names[index]);
        WCHAR buffer[16];
        // The filling makes sure that the terminating zero comes from GetModifierName. The longest
        // name, SHIFTCTRLALT, needs 13 of the 16 places.
        std::fill(std::begin(buffer), std::end(buffer), WCHAR('#'));
        keyMap.GetModifierName(index, buffer);
        const std::string expected = names[index];
        EXPECT_EQ(keymap::WideString(buffer), keymap::WideString(expected.begin(), expected.end()));
    }
    // The first index past the eight names and the largest possible one. Neither may write to the
    // buffer, so a caller has to fill it beforehand if such an index can occur.
    for (const UINT index : {8u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(index);
        WCHAR buffer[4] = {WCHAR('o'), WCHAR('l'), WCHAR('d'), WCHAR(0)};
        keyMap.GetModifierName(index, buffer);
        EXPECT_EQ(keymap::WideString(buffer), keymap::WideString(TEXT("old")));
    }
}

}  // namespace

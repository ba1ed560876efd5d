// Key state through SendInput and GetAsyncKeyState, as both systems report it,
// and GetKeyState of a thread that has read no input.
#include <gtest/gtest.h>

#include <array>

#include "platform/win32.h"
#include "tests/platform/key_input.h"

namespace {

using kmtest::IsKeyDown;
using kmtest::SendKeyInput;

// The sided keys come first and the generic codes last, so TearDown releases a modifier whichever
// of its codes a test sent.
constexpr std::array<WORD, 9> kModifierKeys{VK_LSHIFT, VK_RSHIFT, VK_LCONTROL, VK_RCONTROL, VK_LMENU,
                                            VK_RMENU, VK_SHIFT, VK_CONTROL, VK_MENU};

// The key state is process-wide (under Wine even desktop-wide): leave no key down.
class KeyStateTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT has ended the test body early, so a key pressed just before the
    // failure does not stay down for the next test. Releasing a key that is already up is harmless
    // here, so the results are not looked at.
    void TearDown() override
    {
        for (const WORD vk : kModifierKeys) {
            SendKeyInput(vk, KEYEVENTF_KEYUP);
        }
        SendKeyInput('A', KEYEVENTF_KEYUP);
    }
};

TEST_F(KeyStateTest, EachModifierKeyHoldsItsGenericCode)
{
    struct Case {
        WORD sent;
        int generic;
    };
    const Case cases[] = {
        {VK_LSHIFT, VK_SHIFT},  {VK_RSHIFT, VK_SHIFT}, {VK_SHIFT, VK_SHIFT},  {VK_LCONTROL, VK_CONTROL},
        {VK_RCONTROL, VK_CONTROL}, {VK_CONTROL, VK_CONTROL}, {VK_LMENU, VK_MENU}, {VK_RMENU, VK_MENU},
        {VK_MENU, VK_MENU},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "sent key 0x" << std::hex << c.sent);
        // A generic code still held from the previous row would make the check after the press
        // pass without proving anything, so the test stops here instead.
        ASSERT_FALSE(IsKeyDown(c.generic));
        ASSERT_EQ(1U, SendKeyInput(c.sent, 0));
        EXPECT_TRUE(IsKeyDown(c.generic));
        ASSERT_EQ(1U, SendKeyInput(c.sent, KEYEVENTF_KEYUP));
        EXPECT_FALSE(IsKeyDown(c.generic));
        // For the sided keys this is a separate check from the generic one: after VK_RSHIFT is
        // released, both VK_SHIFT and VK_RSHIFT must read as up.
        EXPECT_FALSE(IsKeyDown(c.sent));
    }
}

TEST_F(KeyStateTest, GenericModifierSentAloneIsItsLeftKey)
{
    const std::array<std::array<int, 2>, 3> genericAndLeft{{{VK_SHIFT, VK_LSHIFT}, {VK_CONTROL, VK_LCONTROL},
                                                           {VK_MENU, VK_LMENU}}};
    for (const auto& [generic, left] : genericAndLeft) {
        SCOPED_TRACE(::testing::Message() << "generic key 0x" << std::hex << generic);
        SendKeyInput(static_cast<WORD>(generic), 0);
        EXPECT_TRUE(IsKeyDown(left));
        SendKeyInput(static_cast<WORD>(generic), KEYEVENTF_KEYUP);
        EXPECT_FALSE(IsKeyDown(left));
    }
}

TEST_F(KeyStateTest, ModifiersOfDifferentKindsAreHeldTogether)
{
    SendKeyInput(VK_LSHIFT, 0);
    SendKeyInput(VK_RCONTROL, 0);
    SendKeyInput(VK_LMENU, 0);
    EXPECT_TRUE(IsKeyDown(VK_SHIFT));
    EXPECT_TRUE(IsKeyDown(VK_CONTROL));
    EXPECT_TRUE(IsKeyDown(VK_MENU));

    // Only the control key is released, so a release that cleared more than its own kind would
    // show in the shift or menu check.
    SendKeyInput(VK_RCONTROL, KEYEVENTF_KEYUP);
    EXPECT_TRUE(IsKeyDown(VK_SHIFT));
    EXPECT_FALSE(IsKeyDown(VK_CONTROL));
    EXPECT_TRUE(IsKeyDown(VK_MENU));
}

TEST_F(KeyStateTest, OrdinaryKeyGoesDownAndUp)
{
    SendKeyInput('A', 0);
    EXPECT_TRUE(IsKeyDown('A'));
    EXPECT_FALSE(IsKeyDown('B'));
    SendKeyInput('A', KEYEVENTF_KEYUP);
    EXPECT_FALSE(IsKeyDown('A'));
}

TEST_F(KeyStateTest, SendInputCountsItsInputsAndRefusesAWrongRecordSize)
{
    std::array<INPUT, 2> inputs{};
    for (INPUT& input : inputs) {
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = VK_LSHIFT;
    }
    // The first record presses left shift and the second releases it, so one call takes both
    // events and leaves the key up.
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    EXPECT_EQ(2U, SendInput(2, inputs.data(), sizeof(INPUT)));

    // Both records are now presses. Had the call with the wrong size taken either of them, shift
    // would be held and the last check would fail.
    inputs[1].ki.dwFlags = 0;
    EXPECT_EQ(0U, SendInput(2, inputs.data(), sizeof(INPUT) - 1));
    EXPECT_FALSE(IsKeyDown(VK_SHIFT));
}

// The key mapper reads a thread's own state only for a key it shows down,
// and counts on such a thread seeing the keys held as they are held.
TEST_F(KeyStateTest, ThreadThatReadNoInputSeesTheHeldKeys)
{
    const auto threadDown = [](int vk) { return GetKeyState(vk) < 0; };
    SendKeyInput(VK_RSHIFT, 0);
    SendKeyInput(VK_LCONTROL, 0);
    SendKeyInput('A', 0);
    // Only generic modifiers and the dispatched key are asked: Wine's thread
    // state does not keep a modifier's sides as its asynchronous state does.
    for (const int vk : {VK_SHIFT, VK_CONTROL, int{'A'}}) {
        SCOPED_TRACE(::testing::Message() << "held key 0x" << std::hex << vk);
        EXPECT_TRUE(threadDown(vk));
    }
    for (const int vk : {VK_MENU, int{'B'}}) {
        SCOPED_TRACE(::testing::Message() << "key not held 0x" << std::hex << vk);
        EXPECT_FALSE(threadDown(vk));
    }
    SendKeyInput(VK_RSHIFT, KEYEVENTF_KEYUP);
    SendKeyInput('A', KEYEVENTF_KEYUP);
    EXPECT_FALSE(threadDown(VK_SHIFT));
    EXPECT_FALSE(threadDown('A'));
    EXPECT_TRUE(threadDown(VK_CONTROL));
}

TEST(KeyStateQuery, KeyCodesOutsideTheTableAreUp)
{
    for (const int vk : {-1, 256, 0x10000}) {
        SCOPED_TRACE(vk);
        EXPECT_EQ(0, GetAsyncKeyState(vk));
        EXPECT_EQ(0, GetKeyState(vk) & 0x8000);
    }
}

}  // namespace

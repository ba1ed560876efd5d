// Key state details that Wine does not reproduce: both sides of a modifier,
// keys named by scan code, the pressed-since-query bit and failure codes.
#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

#include "platform/win32.h"
#include "tests/platform/key_input.h"

namespace {

using kmtest::IsKeyDown;
using kmtest::KeyInput;

// Ties a generic modifier code to the codes of its two sides, so that a test can go through all
// modifiers with the same steps.
struct Modifier {
    WORD generic;
    WORD left;
    WORD right;
};

constexpr std::array<Modifier, 3> kModifiers{{
    {VK_SHIFT, VK_LSHIFT, VK_RSHIFT},
    {VK_CONTROL, VK_LCONTROL, VK_RCONTROL},
    {VK_MENU, VK_LMENU, VK_RMENU},
}};

// Fails the test when the event is not taken. ASSERT_EQ returns only from this function, which
// must be void for that reason, so the calling test carries on after a failure.
void Send(INPUT input)
{
    ASSERT_EQ(1U, SendInput(1, &input, sizeof(INPUT)));
}

void SendChecked(WORD vk, DWORD flags)
{
    Send(KeyInput(vk, 0, flags));
}

class KeyStateDetail : public ::testing::Test {
protected:
    // Each test must begin with the keys up and, for the two ordinary keys, without a remembered
    // press.
    void TearDown() override
    {
        // Both sides are released by name because the generic code stands for the left key alone
        // and would leave a held right key down.
        for (const Modifier& modifier : kModifiers) {
            SendChecked(modifier.left, KEYEVENTF_KEYUP);
            SendChecked(modifier.right, KEYEVENTF_KEYUP);
        }
        for (const WORD vk : {WORD{'A'}, WORD{VK_OEM_3}}) {
            SendChecked(vk, KEYEVENTF_KEYUP);
            // The result is dropped on purpose: the query itself clears the pressed-since bit,
            // which a release leaves set.
            GetAsyncKeyState(vk);
        }
    }
};

TEST_F(KeyStateDetail, GenericModifierIsUpOnlyWhenBothSidesAre)
{
    for (const Modifier& modifier : kModifiers) {
        SCOPED_TRACE(::testing::Message() << "generic key 0x" << std::hex << modifier.generic);
        // With both sides down, releasing the left one must leave the generic key held by the
        // right. Only the second release brings it up.
        SendChecked(modifier.left, 0);
        SendChecked(modifier.right, 0);
        SendChecked(modifier.left, KEYEVENTF_KEYUP);
        EXPECT_TRUE(IsKeyDown(modifier.generic));
        EXPECT_FALSE(IsKeyDown(modifier.left));
        EXPECT_TRUE(IsKeyDown(modifier.right));
        SendChecked(modifier.right, KEYEVENTF_KEYUP);
        EXPECT_FALSE(IsKeyDown(modifier.generic));

        // Sent alone, the generic key is the left one and releases it.
        SendChecked(modifier.right, 0);
        SendChecked(modifier.generic, 0);
        SendChecked(modifier.generic, KEYEVENTF_KEYUP);
        EXPECT_TRUE(IsKeyDown(modifier.right));
        EXPECT_TRUE(IsKeyDown(modifier.generic));
        SendChecked(modifier.right, KEYEVENTF_KEYUP);
        EXPECT_FALSE(IsKeyDown(modifier.generic));
    }
}

TEST_F(KeyStateDetail, ScanCodeInputNamesItsKeyInTheCurrentLayout)
{
    struct Case {
        WORD scan;
        DWORD flags;
        int side;
        int generic;
    };
    // Scan code 0x1D appears twice: plain it is left control, with the extended flag right
    // control. In the last row, side and generic are the same because 'A' has no sides.
    const Case cases[] = {
        {0x2A, 0, VK_LSHIFT, VK_SHIFT},
        {0x36, 0, VK_RSHIFT, VK_SHIFT},
        {0x1D, 0, VK_LCONTROL, VK_CONTROL},
        {0x1D, KEYEVENTF_EXTENDEDKEY, VK_RCONTROL, VK_CONTROL},
        {0x38, KEYEVENTF_EXTENDEDKEY, VK_RMENU, VK_MENU},
        {0x1E, 0, 'A', 'A'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << "scan code 0x" << c.scan << ", flags 0x" << c.flags);
        // wVk is not looked at when the scan code names the key.
        Send(KeyInput('Q', c.scan, KEYEVENTF_SCANCODE | c.flags));
        EXPECT_TRUE(IsKeyDown(c.side));
        EXPECT_TRUE(IsKeyDown(c.generic));
        EXPECT_FALSE(IsKeyDown('Q'));
        // The release repeats the extended flag of the press. Without it, 0x1D would release left
        // control and leave right control down.
        Send(KeyInput('Q', c.scan, KEYEVENTF_SCANCODE | KEYEVENTF_KEYUP | c.flags));
        EXPECT_FALSE(IsKeyDown(c.side));
        EXPECT_FALSE(IsKeyDown(c.generic));
    }
}

TEST_F(KeyStateDetail, ScanCodeWithoutAKeyInTheLayoutPressesNothing)
{
    // Shows first that scan code 0x29 does press VK_OEM_3 in the starting layout. Otherwise the
    // key being up later would prove nothing about the other layout.
    Send(KeyInput(0, 0x29, KEYEVENTF_SCANCODE));
    EXPECT_TRUE(IsKeyDown(VK_OEM_3));
    Send(KeyInput(0, 0x29, KEYEVENTF_SCANCODE | KEYEVENTF_KEYUP));

    LoadKeyboardLayoutW(KM_TEST_LAYOUT_WITHOUT_OEM3_KLID, KLF_ACTIVATE);
    Send(KeyInput(0, 0x29, KEYEVENTF_SCANCODE));
    // Goes back to the US layout before the checks, so that later tests translate their scan codes
    // as expected.
    ActivateKeyboardLayout(reinterpret_cast<HKL>(UINT_PTR{0x04090409}), 0);
    EXPECT_FALSE(IsKeyDown(VK_OEM_3));
    // An unmapped scan code translates to virtual key 0, which must not be recorded as a pressed
    // key either.
    EXPECT_EQ(0, GetAsyncKeyState(0));
}

TEST_F(KeyStateDetail, QueryReportsAndClearsAPressSinceThePreviousQuery)
{
    GetAsyncKeyState('A');
    GetAsyncKeyState(VK_SHIFT);
    SendChecked('A', 0);
    SendChecked('A', KEYEVENTF_KEYUP);
    EXPECT_EQ(0x0001, GetAsyncKeyState('A'));
    EXPECT_EQ(0x0000, GetAsyncKeyState('A'));

    SendChecked(VK_RSHIFT, 0);
    // The thread's state says down only, and takes no press from the asynchronous query.
    EXPECT_EQ(static_cast<SHORT>(0x8000), GetKeyState(VK_RSHIFT));
    EXPECT_EQ(static_cast<SHORT>(0x8000), GetKeyState(VK_SHIFT));
    EXPECT_EQ(static_cast<SHORT>(0x8001), GetAsyncKeyState(VK_RSHIFT));
    EXPECT_EQ(static_cast<SHORT>(0x8000), GetAsyncKeyState(VK_RSHIFT));
    EXPECT_EQ(static_cast<SHORT>(0x8001), GetAsyncKeyState(VK_SHIFT));
    EXPECT_EQ(static_cast<SHORT>(0x8000), GetAsyncKeyState(VK_SHIFT));
}

TEST_F(KeyStateDetail, UnicodeAndMouseInputsAreTakenWithoutPressingAKey)
{
    // Both records carry 'A' as virtual key, yet neither may press it: the first holds a character
    // to type, the second becomes a mouse event when its type is changed.
    std::array<INPUT, 2> inputs{KeyInput('A', u'x', KEYEVENTF_UNICODE), KeyInput('A', 0, 0)};
    inputs[1].type = INPUT_MOUSE;
    EXPECT_EQ(2U, SendInput(2, inputs.data(), sizeof(INPUT)));
    EXPECT_FALSE(IsKeyDown('A'));
    EXPECT_FALSE(IsKeyDown('X'));
}

TEST_F(KeyStateDetail, RefusedInputSetsInvalidParameter)
{
    INPUT input = KeyInput('A', 0, 0);
    // The record size must match exactly, so zero, one byte less and eight bytes more are all
    // refused.
    for (const int size : {0, static_cast<int>(sizeof(INPUT)) - 1, static_cast<int>(sizeof(INPUT)) + 8}) {
        SCOPED_TRACE(size);
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(0U, SendInput(1, &input, size));
        EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
    }
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(0U, SendInput(1, nullptr, sizeof(INPUT)));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
    EXPECT_FALSE(IsKeyDown('A'));
}

// Each thread presses and releases only its own side, so whatever the interleaving, both sides are
// up at the end. An update that worked out the generic state from an outdated view of the other
// side could leave it down.
TEST_F(KeyStateDetail, SidesReleasedFromDifferentThreadsLeaveTheGenericKeyUp)
{
    constexpr int kRounds = 2000;
    for (const Modifier& modifier : kModifiers) {
        SCOPED_TRACE(::testing::Message() << "generic key 0x" << std::hex << modifier.generic);
        std::vector<std::thread> threads;
        for (const WORD side : {modifier.left, modifier.right}) {
            // The side is captured by value because the loop variable is gone before the thread
            // has finished.
            threads.emplace_back([side] {
                for (int round = 0; round < kRounds; ++round) {
                    SendChecked(side, 0);
                    SendChecked(side, KEYEVENTF_KEYUP);
                }
            });
        }
        // Joining first makes the check see the final state, and keeps threads of one modifier
        // from running into the next round.
        for (std::thread& thread : threads) {
            thread.join();
        }
        EXPECT_FALSE(IsKeyDown(modifier.generic));
    }
}

}  // namespace

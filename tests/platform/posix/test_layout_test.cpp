// The test layout without a key at scan code 0x29, and switching layouts.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32.h"

namespace {

// HKL is pointer-sized, so the number needs a cast; the tests only compare the handle by value and
// never dereference it.
HKL UsLayout()
{
    return reinterpret_cast<HKL>(UINT_PTR{0x04090409});
}

// The current layout is process-wide: every test ends with the US layout.
class KeyboardLayoutSwitch : public ::testing::Test {
protected:
    // This runs after a failed assertion too, so a layout that a broken test left current can't
    // spill into the next one.
    void TearDown() override { ActivateKeyboardLayout(UsLayout(), 0); }
};

TEST_F(KeyboardLayoutSwitch, TestLayoutLacksOnlyTheKeyAtScanCode0x29)
{
    // With flags 0 the layout is loaded but not made current, which is why the thread's layout is
    // still the US one two lines down.
    const HKL layout = LoadKeyboardLayoutW(KM_TEST_LAYOUT_WITHOUT_OEM3_KLID, 0);
    // The low word 0x0409 matches the US handle; only the high word tells the two layouts apart.
    EXPECT_EQ(0xF0290409U, reinterpret_cast<UINT_PTR>(layout));
    EXPECT_EQ(UsLayout(), GetKeyboardLayout(0));

    struct Case {
        UINT code;
        UINT mapType;
        UINT expected;
    };
    // The first four rows look for the absent key in both directions and get 0 each time. The
    // others show that neighbouring keys still map, including the extended code 0xE01D, which
    // gives the right-hand control key.
    const Case cases[] = {
        {0x29, MAPVK_VSC_TO_VK, 0},      {0x29, MAPVK_VSC_TO_VK_EX, 0},   {VK_OEM_3, MAPVK_VK_TO_VSC, 0},
        {VK_OEM_3, MAPVK_VK_TO_CHAR, 0}, {0x1E, MAPVK_VSC_TO_VK, 'A'},    {0x2A, MAPVK_VSC_TO_VK, VK_SHIFT},
        {0x0B, MAPVK_VSC_TO_VK, '0'},    {'A', MAPVK_VK_TO_CHAR, 'A'},    {0xE01D, MAPVK_VSC_TO_VK_EX, VK_RCONTROL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << "code 0x" << c.code << ", map type " << c.mapType);
        EXPECT_EQ(c.expected, MapVirtualKeyExW(c.code, c.mapType, layout));
    }
    // The same scan code does map on the US layout, so the zeros above come from the layout and
    // not from the mapping call.
    EXPECT_EQ(UINT{VK_OEM_3}, MapVirtualKeyExW(0x29, MAPVK_VSC_TO_VK, UsLayout()));
}

TEST_F(KeyboardLayoutSwitch, LoadingWithActivateMakesTheLayoutCurrent)
{
    const HKL layout = LoadKeyboardLayoutW(u"0001f029", KLF_ACTIVATE);
    ASSERT_NE(UsLayout(), layout);
    EXPECT_EQ(layout, GetKeyboardLayout(0));
    EXPECT_EQ(0U, MapVirtualKeyExW(0x29, MAPVK_VSC_TO_VK, GetKeyboardLayout(0)));
    // A handle that names no layout stands for the current one.
    EXPECT_EQ(0U, MapVirtualKeyExW(0x29, MAPVK_VSC_TO_VK, nullptr));

    EXPECT_EQ(layout, ActivateKeyboardLayout(UsLayout(), 0));
    EXPECT_EQ(UsLayout(), GetKeyboardLayout(0));
}

TEST_F(KeyboardLayoutSwitch, ActivationStepsThroughLoadedLayoutsAndRefusesOthers)
{
    const HKL layout = LoadKeyboardLayoutW(KM_TEST_LAYOUT_WITHOUT_OEM3_KLID, 0);
    // HKL_NEXT is a small number passed in place of a handle; the return value is the layout that
    // was current before the step.
    EXPECT_EQ(UsLayout(), ActivateKeyboardLayout(reinterpret_cast<HKL>(UINT_PTR{HKL_NEXT}), 0));
    EXPECT_EQ(layout, GetKeyboardLayout(0));
    EXPECT_EQ(layout, ActivateKeyboardLayout(reinterpret_cast<HKL>(UINT_PTR{HKL_PREV}), 0));
    EXPECT_EQ(UsLayout(), GetKeyboardLayout(0));

    EXPECT_EQ(nullptr, ActivateKeyboardLayout(reinterpret_cast<HKL>(UINT_PTR{0x12345678}), 0));
    EXPECT_EQ(UsLayout(), GetKeyboardLayout(0));
}

TEST_F(KeyboardLayoutSwitch, UnknownKlidActivatesNothing)
{
    // Starting from the test layout rather than the US one makes a silent fall back to US visible.
    LoadKeyboardLayoutW(KM_TEST_LAYOUT_WITHOUT_OEM3_KLID, KLF_ACTIVATE);
    const HKL current = GetKeyboardLayout(0);
    for (const WCHAR* klid : {u"0000FFFF", u"00000000", u"0000040g", u"000004090", u"0409", u""}) {
        SCOPED_TRACE(::testing::PrintToString(std::u16string(klid).size()));
        EXPECT_EQ(current, LoadKeyboardLayoutW(klid, KLF_ACTIVATE));
        EXPECT_EQ(current, GetKeyboardLayout(0));
    }
}

TEST_F(KeyboardLayoutSwitch, NullKlidIsRefused)
{
    // Clearing the last error first proves that the code read below was set by this call.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(nullptr, LoadKeyboardLayoutW(nullptr, KLF_ACTIVATE));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
    EXPECT_EQ(UsLayout(), GetKeyboardLayout(0));
}

}  // namespace

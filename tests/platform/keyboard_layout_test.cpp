// Translations of the US keyboard layout, the current one at start on both systems.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32.h"

namespace {

TEST(UsKeyboardLayout, TranslatesScanCodesVirtualKeysAndCharacters)
{
    struct Case {
        UINT code;
        UINT mapType;
        UINT expected;
    };
    const Case cases[] = {
        // Scan code to virtual key: generic modifiers, 0xE0 marks the extended keys.
        {0x29, MAPVK_VSC_TO_VK, VK_OEM_3},
        {0x1E, MAPVK_VSC_TO_VK, 'A'},
        {0x02, MAPVK_VSC_TO_VK, '1'},
        {0x3B, MAPVK_VSC_TO_VK, VK_F1},
        {0x58, MAPVK_VSC_TO_VK, VK_F12},
        {0x2A, MAPVK_VSC_TO_VK, VK_SHIFT},
        {0x36, MAPVK_VSC_TO_VK, VK_SHIFT},
        {0x1D, MAPVK_VSC_TO_VK, VK_CONTROL},
        {0xE01D, MAPVK_VSC_TO_VK, VK_CONTROL},
        {0x38, MAPVK_VSC_TO_VK, VK_MENU},
        {0xE048, MAPVK_VSC_TO_VK, VK_UP},
        {0xE04B, MAPVK_VSC_TO_VK, VK_LEFT},
        {0xE052, MAPVK_VSC_TO_VK, VK_INSERT},
        {0xE053, MAPVK_VSC_TO_VK, VK_DELETE},
        {0xE047, MAPVK_VSC_TO_VK, VK_HOME},
        {0xE04F, MAPVK_VSC_TO_VK, VK_END},
        {0xE049, MAPVK_VSC_TO_VK, VK_PRIOR},
        {0xE051, MAPVK_VSC_TO_VK, VK_NEXT},
        {0x00, MAPVK_VSC_TO_VK, 0},
        // The same with the sides of the modifiers apart.
        {0x2A, MAPVK_VSC_TO_VK_EX, VK_LSHIFT},
        {0x36, MAPVK_VSC_TO_VK_EX, VK_RSHIFT},
        {0x1D, MAPVK_VSC_TO_VK_EX, VK_LCONTROL},
        {0xE01D, MAPVK_VSC_TO_VK_EX, VK_RCONTROL},
        {0x38, MAPVK_VSC_TO_VK_EX, VK_LMENU},
        {0xE038, MAPVK_VSC_TO_VK_EX, VK_RMENU},
        {0x29, MAPVK_VSC_TO_VK_EX, VK_OEM_3},
        // Virtual key to scan code, which comes without its prefix.
        {VK_OEM_3, MAPVK_VK_TO_VSC, 0x29},
        {'A', MAPVK_VK_TO_VSC, 0x1E},
        {VK_SHIFT, MAPVK_VK_TO_VSC, 0x2A},
        {VK_RSHIFT, MAPVK_VK_TO_VSC, 0x36},
        {VK_RCONTROL, MAPVK_VK_TO_VSC, 0x1D},
        {VK_HOME, MAPVK_VK_TO_VSC, 0x47},
        {0xFF, MAPVK_VK_TO_VSC, 0},
        // Virtual key to the character typed without modifiers.
        {'A', MAPVK_VK_TO_CHAR, 'A'},
        {'1', MAPVK_VK_TO_CHAR, '1'},
        {VK_OEM_3, MAPVK_VK_TO_CHAR, '`'},
        {VK_OEM_2, MAPVK_VK_TO_CHAR, '/'},
        {VK_NUMPAD0 + 7, MAPVK_VK_TO_CHAR, '7'},
        {VK_SHIFT, MAPVK_VK_TO_CHAR, 0},
        {VK_F1, MAPVK_VK_TO_CHAR, 0},
        // A map type that does not exist.
        {0x1E, 9, 0},
    };
    const HKL layout = GetKeyboardLayout(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << "code 0x" << c.code << ", map type " << c.mapType);
        EXPECT_EQ(c.expected, MapVirtualKeyExW(c.code, c.mapType, layout));
    }
}

TEST(UsKeyboardLayout, IsCurrentAtStartAndLoadsAsItself)
{
    const HKL current = GetKeyboardLayout(0);
    EXPECT_EQ(0x04090409U, reinterpret_cast<UINT_PTR>(current));
    EXPECT_EQ(current, LoadKeyboardLayoutW(TEXT("00000409"), 0));
    EXPECT_EQ(current, GetKeyboardLayout(0));
}

TEST(UsKeyboardLayout, UnknownKlidGivesTheCurrentLayout)
{
    const HKL current = GetKeyboardLayout(0);
    for (const WCHAR* klid : {TEXT("0000FFFF"), TEXT("not a klid"), TEXT("")}) {
        SCOPED_TRACE(::testing::PrintToString(std::basic_string<WCHAR>(klid).size()));
        EXPECT_EQ(current, LoadKeyboardLayoutW(klid, 0));
        EXPECT_EQ(current, GetKeyboardLayout(0));
    }
}

}  // namespace

// Settings that assign the key at scan code 0x29 (the special key on a
// Japanese system) next to other keys, in the user and factory sections of a
// module and of the top layer; the expected tables with and without it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include "tests/manager/manager_fixture.h"

namespace kmtest {

constexpr UINT kNone = 0;
constexpr UINT kShift = 1;
constexpr UINT kCtrl = 2;

// The virtual key of scan code 0x29 in the current layout, as the system gives it.
inline UINT SpecialKey() { return MapVirtualKeyExW(0x29, MAPVK_VSC_TO_VK, GetKeyboardLayout(0)); }

// A code as the stored lists write it.
inline std::string Hex8(UINT value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%08X", value);
    return text;
}

class SpecialKeyFixture : public KeyboardManagerFixture {
protected:
    // Editor: the special key under NONE (1) and SHIFT (3) beside 'A' (2) for
    // the user; under CTRL (4) beside 'B' (5) and under NONE (6) in the
    // factory. TopLayer: the special key under NONE (9) for the user, under
    // SHIFT (10) in the factory. Every special key entry is for key vk.
    void WriteSettings(UINT vk) const
    {
        const std::string special = Hex8(vk);
        WriteFile(UserFile(), "[KEYBOARD_Editor]\r\n"
                              "NONE_DW=2\r\nNONE_SZ=" + special + ":00000001;00000041:00000002;\r\n"
                              "SHIFT_DW=1\r\nSHIFT_SZ=" + special + ":00000003;\r\n"
                              "[KEYBOARD_TopLayer]\r\n"
                              "NONE_DW=1\r\nNONE_SZ=Editor " + special + ":00000009;\r\n");
        WriteFile(FactoryFile(), "[KEYBOARD_FACTORY_Editor]\r\n"
                                 "NONE_DW=1\r\nNONE_SZ=" + special + ":00000006;\r\n"
                                 "CTRL_DW=2\r\nCTRL_SZ=" + special + ":00000004;00000042:00000005;\r\n"
                                 "[KEYBOARD_FACTORY_TopLayer]\r\n"
                                 "SHIFT_DW=1\r\nSHIFT_SZ=Editor " + special + ":0000000A;\r\n");
    }

    void SetUp() override
    {
        KeyboardManagerFixture::SetUp();
        m_special = SpecialKey();
        ASSERT_NE(0u, m_special) << "the layout has a key at scan code 0x29";
        WriteSettings(m_special);
    }

    struct Assignment {
        const WCHAR* keyMap;
        UINT modifier;
        bool special;  // the special key, else the key given
        UINT key;
        UINT expected;
    };

    void ExpectAssignments(std::initializer_list<Assignment> assignments)
    {
        for (const Assignment& a : assignments) {
            const UINT key = a.special ? m_special : a.key;
            SCOPED_TRACE(::testing::Message() << Narrow(a.keyMap) << ", modifier " << a.modifier << ", key 0x"
                                              << std::hex << key);
            EXPECT_EQ(a.expected, Command(a.keyMap, a.modifier, key));
        }
    }

    // What registration loads when the special key is kept.
    void ExpectLoadedWithSpecialKey()
    {
        ExpectAssignments({{TEXT("Editor"), kNone, true, 0, 1},
                           {TEXT("Editor"), kShift, true, 0, 3},
                           {TEXT("Editor"), kCtrl, true, 0, 4},
                           {TEXT("Editor"), kNone, false, 'A', 2},
                           {TEXT("Editor"), kCtrl, false, 'B', 5},
                           {TEXT("TopLayer"), kNone, true, 0, 9}});
    }

    UINT m_special = 0;
};

}  // namespace kmtest

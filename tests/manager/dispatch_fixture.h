// The key maps that the dispatch tests of both managers dispatch through, and
// the check of a fired record.
#pragma once

#include <gtest/gtest.h>

#include "manager/key_map_list.h"
#include "platform/win32.h"
#include "tests/manager/manager_fixture.h"

namespace kmtest {

constexpr LONG kDispatchKeyData = 0x001E0001;

template <class UnderTest>
class DispatchFixtureOf : public ManagerFixtureOf<UnderTest> {
protected:
    using Base = ManagerFixtureOf<UnderTest>;

    // Editor: 'A' gives 1, Shift+'A' 2. Top layer: 'T' gives the Viewer's 0x31
    // and 'B' the Editor's 0x32. Bottom layer: 'A', 'B' and 'C' give the
    // Viewer's 0x21, 0x22 and 0x23.
    void SetUp() override
    {
        Base::SetUp();
        this->WriteFile(this->FactoryFile(),
                        this->Sections("[FACTORY_Editor]\r\n"
                                       "NONE_DW=1\r\nNONE_SZ=00000041:00000001;\r\n"
                                       "SHIFT_DW=1\r\nSHIFT_SZ=00000041:00000002;\r\n"
                                       "[FACTORY_TopLayer]\r\n"
                                       "NONE_DW=2\r\nNONE_SZ=Viewer 00000054:00000031;Editor 00000042:00000032;\r\n"
                                       "[FACTORY_BottomLayer]\r\n"
                                       "NONE_DW=3\r\nNONE_SZ=Viewer 00000041:00000021;Viewer 00000042:00000022;"
                                       "Viewer 00000043:00000023;\r\n"));
        ASSERT_EQ(1, this->Register("Editor"));
        ASSERT_EQ(1, this->Register("Viewer"));
        m_bottomLayer = this->Manager().AddAndRecordBottomLayer();
        ASSERT_NE(nullptr, m_bottomLayer);
    }

    void ExpectFiredOnce(const char* module, UINT cmd, WPARAM key, LPARAM keyData)
    {
        ASSERT_EQ(1u, this->m_fired.size());
        const FiredCommand& fired = this->m_fired[0];
        EXPECT_EQ(W(module), fired.module);
        EXPECT_EQ(cmd, fired.cmd);
        EXPECT_EQ(1, fired.toggle);
        EXPECT_EQ(0, fired.reserved);
        EXPECT_EQ(nullptr, fired.message.hwnd);
        EXPECT_EQ(Base::kKeyMessage, fired.message.message);
        EXPECT_EQ(key, fired.message.wParam);
        EXPECT_EQ(keyData, fired.message.lParam);
        EXPECT_EQ(0u, fired.message.time);
        EXPECT_EQ(0, fired.message.pt.x);
        EXPECT_EQ(0, fired.message.pt.y);
    }

    manager::KeyMapPosition m_bottomLayer = nullptr;
};

}  // namespace kmtest

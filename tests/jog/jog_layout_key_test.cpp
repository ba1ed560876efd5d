// The layout's special key under a Japanese default language (LANG=ja_JP, the
// Japanese* suites): the keyboard manager strips it from freshly filled key
// maps, the jog manager keeps every assignment that its settings hold.
#include <gtest/gtest.h>

#include <string>

#include "tests/jog/jog_manager_fixture.h"
#include "tests/keyboard/layout_key_fixture.h"

namespace {

class JapaneseJogSpecialKey : public kmtest::JogManagerFixture {
protected:
    void SetUp() override
    {
        JogManagerFixture::SetUp();
        ASSERT_EQ(0x0411u, GetSystemDefaultLCID()) << "these tests run with LANG=ja_JP.UTF-8";
        m_special = kmtest::SpecialKey();
        ASSERT_NE(0u, m_special) << "the layout has a key at scan code 0x29";
        const std::string entry = kmtest::Hex8(m_special) + ":00000001;";
        // The same assignment for both families, in module and top-layer sections.
        std::string settings;
        for (const char* family : {"KEYBOARD_FACTORY_", "JOG_FACTORY_"}) {
            settings += std::string("[") + family + "Editor]\r\nNONE_DW=1\r\nNONE_SZ=" + entry + "\r\n";
            settings += std::string("[") + family + "TopLayer]\r\nSHIFT_DW=1\r\nSHIFT_SZ=Editor " + entry + "\r\n";
        }
        WriteFile(FactoryFile(), settings);
    }

    UINT m_special = 0;
};

TEST_F(JapaneseJogSpecialKey, RegistrationAndFactoryRestoreKeepItInJogKeyMaps)
{
    ASSERT_EQ(1, Register("Editor"));
    ASSERT_EQ(1, RegisterJog("Editor"));
    EXPECT_EQ(0u, Host().GetCmdFromVKeyCode(TEXT("Editor"), 0, m_special, nullptr, 0)) << "the keyboard drops it";
    EXPECT_EQ(0u, Host().GetCmdFromVKeyCode(TEXT("TopLayer"), 1, m_special, nullptr, 0));

    const auto expectKept = [this](const char* after) {
        SCOPED_TRACE(after);
        EXPECT_EQ(1u, Jog().GetCmdFromVKeyCode(TEXT("Editor"), 0, m_special, nullptr, 0));
        EXPECT_EQ(1u, Jog().GetCmdFromVKeyCode(TEXT("TopLayer"), 1, m_special, nullptr, 0));
    };
    expectKept("registration");
    Jog().RestoreFactorySettings(TEXT("Editor"));
    expectKept("restore of the module");
    Jog().RestoreFactorySettings(nullptr);
    expectKept("restore of every key map");
}

}  // namespace

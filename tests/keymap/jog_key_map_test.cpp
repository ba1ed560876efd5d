// The jog key maps: the keyboard key maps with the jog's modifier rule,
// lookup mask, untouched records and sections of their own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "jog/jog_key_maps.h"
#include "keyboard/keyboard_key_maps.h"
#include "tests/keymap/key_map_fixture.h"

namespace {

using keymap::WideString;
using kmtest::W;
using ::testing::HasSubstr;

// Runs jog key maps through dispatch, lookup, removal and saving, and sets them beside keyboard
// key maps where the two differ. A jog code carries its own modifiers in bits 28 and 29, which
// select the table, while the low bits name the key. Lookups strip the flag bits, whereas storing
// and removing use the code as given. Saved tables go to the same user file as the keyboard's, in
// sections with a prefix of their own.
class JogKeyMapTest : public kmtest::KeyMapFixture {};

struct JogCodeCase {
    const char* what;
    DWORD code;
    UINT firedCmd;  // the command of the table that the code's bits select
};

TEST_F(JogKeyMapTest, DispatchTakesTheCombinationFromTheCodeAndPassesTheRecordUnchanged)
{
    const JogCodeCase cases[] = {
        {"no flag", 0x41, 10},
        {"Shift bit", 0x10000041, 11},
        {"Ctrl bit", 0x20000041, 12},
        {"both bits: SHIFTCTRL", 0x30000041, 14},
        {"bits 30 and 31 carry nothing", 0xC0000041, 10},
    };
    jog::CModuleKeyMap module(0, nullptr, TEXT("Editor"), nullptr, 0);
    jog::CGlobalKeyMap global(0, nullptr, TEXT("TopLayer"), nullptr, 0x10000);
    // The command is 10 plus the table index, so the fired command names the table used:
    // 0x30000041 has both bits set, selects index 4 and fires 14.
    for (const UINT modifier : {0u, 1u, 2u, 4u}) {
        ASSERT_EQ(module.SetKeyCode(nullptr, modifier, 0x41, 10 + modifier), 1);
        ASSERT_EQ(global.SetKeyCode(TEXT("Mixer"), modifier, 0x41, 10 + modifier), 1);
    }
    kmtest::KeyPresses keys;
    ASSERT_TRUE(keys.Press({VK_LMENU})) << "the keyboard's modifiers take no part";
    for (const JogCodeCase& c : cases) {
        for (CBaseKeyMap* keyMap : {static_cast<CBaseKeyMap*>(&module), static_cast<CBaseKeyMap*>(&global)}) {
            SCOPED_TRACE(std::string(c.what) + (keyMap == &module ? ", module" : ", global"));
            m_fired.clear();
            MSG record = kmtest::KeyRecord(c.code, 0);
            // This replaces the 0x0100 that KeyRecord fills in; dispatch is expected to work from
            // wParam all the same.
            record.message = 0x66D;
            EXPECT_EQ(keyMap->DispatchKey(&record), c.firedCmd);
            ASSERT_EQ(m_fired.size(), 1u);
            EXPECT_EQ(m_fired[0].module, W(keyMap == &module ? "Editor" : "Mixer"));
            // Only the lookup uses the stripped key; the service and the caller's record both keep
            // the flag bits.
            EXPECT_EQ(m_fired[0].message.wParam, WPARAM(c.code));
            EXPECT_EQ(record.wParam, WPARAM(c.code));
        }
    }
}

TEST_F(JogKeyMapTest, ProcessKeyCodeIsAnOrdinaryJogKey)
{
    jog::CModuleKeyMap module(0, nullptr, TEXT("Editor"), nullptr, 0);
    ASSERT_EQ(module.SetKeyCode(nullptr, 0, VK_PROCESSKEY, 7), 1);
    // The record carries the scan code of A, which a keyboard key map would translate to 'A'. Here
    // it is ignored and command 7 is found under VK_PROCESSKEY itself.
    MSG record = kmtest::KeyRecord(VK_PROCESSKEY, 0x1E << 16);
    EXPECT_EQ(module.DispatchKey(&record), 7u);
    EXPECT_EQ(record.wParam, WPARAM(VK_PROCESSKEY));
}

TEST_F(JogKeyMapTest, StoredCodesKeepTheirFlagBitsWhileLookupsStripThem)
{
    jog::CModuleKeyMap module(0, nullptr, TEXT("Editor"), nullptr, 0);
    ASSERT_EQ(module.SetKeyCode(nullptr, 0, 0x41, 1), 1);
    // Stored under the full code, so a lookup, which strips it to 0x42, finds nothing; removal
    // with the full code still reaches it.
    ASSERT_EQ(module.SetKeyCode(nullptr, 0, 0x10000042, 2), 1);
    EXPECT_EQ(module.GetCmdFromVKeyCode(0, 0xF0000041, nullptr, 0), 1u);
    EXPECT_EQ(module.GetCmdFromVKeyCode(0, 0x10000042, nullptr, 0), 0u) << "looked up as 0x42";
    EXPECT_EQ(module.RemoveCmdAtVKey(0, 0x42), 0);
    EXPECT_EQ(module.RemoveCmdAtVKey(0, 0x10000042), 1);
    EXPECT_EQ(module.RemoveCmdAtVKey(0, 0xF0000041), 0) << "removal matches the code exactly";
}

TEST_F(JogKeyMapTest, JogAndKeyboardKeyMapsOfOneNameKeepSeparateSections)
{
    // The factory file fills the Shift table alone and the saves below fill the table without
    // modifiers, so a command's source can be told by its index.
    WriteFile(FactoryFile(), "[JOG_FACTORY_Editor]\r\nSHIFT_DW=1\r\nSHIFT_SZ=00000041:00000002;\r\n");
    jog::CModuleKeyMap jog(0, nullptr, TEXT("Editor"), nullptr, 0);
    keyboard::CModuleKeyMap keyboard(0, nullptr, TEXT("Editor"), nullptr, 0);
    jog::CGlobalKeyMap jogLayer(0, nullptr, TEXT("TopLayer"), nullptr, 0x10000);
    ASSERT_EQ(jog.SetKeyCode(nullptr, 0, 0x41, 0x11), 1);
    ASSERT_EQ(keyboard.SetKeyCode(nullptr, 0, 0x41, 0x22), 1);
    ASSERT_EQ(jogLayer.SetKeyCode(TEXT("M"), 0, 0x41, 0x33), 1);
    jog.SaveKeyMap();
    keyboard.SaveKeyMap();
    jogLayer.SaveKeyMap();

    const std::string file = ReadFile(UserFile());
    // Matching substrings leaves the order of the sections in the file open.
    EXPECT_THAT(file, HasSubstr("[JOG_Editor]\r\nNONE_SZ=00000041:00000011;\r\nNONE_DW=1\r\n"));
    EXPECT_THAT(file, HasSubstr("[KEYBOARD_Editor]\r\nNONE_SZ=00000041:00000022;\r\nNONE_DW=1\r\n"));
    // A layer's entry also stores its owner, set off from the code by a blank.
    EXPECT_THAT(file, HasSubstr("[JOG_TopLayer]\r\nNONE_SZ=M 00000041:00000033;\r\nNONE_DW=1\r\n"));

    jog::CModuleKeyMap reloaded(0, nullptr, TEXT("Editor"), nullptr, 0);
    // A new object holds no assignments, so what it finds must come from the files.
    reloaded.LoadKeyMap();
    EXPECT_EQ(reloaded.GetCmdFromVKeyCode(0, 0x41, nullptr, 0), 0x11u);
    EXPECT_EQ(reloaded.GetCmdFromVKeyCode(1, 0x41, nullptr, 0), 2u) << "factory fallback from JOG_FACTORY_";
    keyboard::CModuleKeyMap keyboardReloaded(0, nullptr, TEXT("Editor"), nullptr, 0);
    keyboardReloaded.LoadKeyMap();
    // The keyboard key map does not read the jog's factory section, so its Shift table stays
    // empty.
    EXPECT_EQ(keyboardReloaded.GetCmdFromVKeyCode(1, 0x41, nullptr, 0), 0u);
}

}  // namespace

// A dispatched key reaching the host's command service: which module, which
// command, which toggle value and which record the service receives.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "keyboard/keyboard_key_maps.h"
#include "tests/keymap/key_map_fixture.h"

namespace {

using keymap::WideString;
using kmtest::W;

// Sends key records through keyboard key maps and inspects what the command service recorded in
// m_fired. DispatchKey picks a table by the modifiers held at that moment, looks the key up and
// fires the command in the owning module: the key map's own name for a module key map, the entry's
// stored owner for the global one. It returns the command, or 0 when nothing fires. Checked states
// and fired commands outlive a single dispatch, so loops reset or clear them.
class KeyDispatchTest : public kmtest::KeyMapFixture {};

struct FiringCase {
    const char* what;
    bool global;
    const WCHAR* checkedModule;  // whose command 0x12C is checked, or null
    const char* firedModule;
    // The state the command would switch to: 1 while it is unchecked, 0 once it is checked.
    LONG toggle;
};

TEST_F(KeyDispatchTest, FiresInTheOwningModuleWithTheToggleOfItsCheckedState)
{
    const FiringCase cases[] = {
        {"module, unchecked", false, nullptr, "Editor", 1},
        {"module, checked", false, TEXT("Editor"), "Editor", 0},
        {"global, unchecked", true, nullptr, "Mixer", 1},
        {"global, checked in its owner", true, TEXT("Mixer"), "Mixer", 0},
        {"global, checked only in the layer's name", true, TEXT("TopLayer"), "Mixer", 1},
    };
    for (const FiringCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Checked states persist in the host: without the reset, a command checked for one case
        // would change the toggle of a later one.
        ResetCommands();
        std::unique_ptr<CBaseKeyMap> keyMap;
        if (c.global) {
            keyMap = std::make_unique<keyboard::CGlobalKeyMap>(0, nullptr, TEXT("TopLayer"), nullptr, 0x10000);
        } else {
            keyMap = std::make_unique<keyboard::CModuleKeyMap>(0, nullptr, TEXT("Editor"), nullptr, 0);
        }
        // A module key map fires under its own name and needs no owner, while the global layer
        // refuses a null one.
        ASSERT_EQ(keyMap->SetKeyCode(c.global ? TEXT("Mixer") : nullptr, 0, 'K', 0x12C), 1);
        if (c.checkedModule) {
            // The state is asked for the owner, so a check mark under "TopLayer" leaves the toggle
            // of Mixer's command at 1.
            RefHost_SetCommandChecked(c.checkedModule, 0x12C, TRUE);
        }
        MSG record = kmtest::KeyRecord('K', 0x00250001);
        EXPECT_EQ(keyMap->DispatchKey(&record), 0x12Cu);
        ASSERT_EQ(m_fired.size(), 1u);
        EXPECT_EQ(m_fired[0].module, W(c.firedModule));
        EXPECT_EQ(m_fired[0].cmd, 0x12Cu);
        EXPECT_EQ(m_fired[0].toggle, c.toggle);
        EXPECT_EQ(m_fired[0].reserved, 0);
        EXPECT_EQ(m_fired[0].message.message, 0x0100u);
        EXPECT_EQ(m_fired[0].message.wParam, WPARAM('K'));
        EXPECT_EQ(m_fired[0].message.lParam, 0x00250001);
    }
}

TEST_F(KeyDispatchTest, FiresNothingForCommandZeroOrAnUnassignedKey)
{
    keyboard::CModuleKeyMap module(0, nullptr, TEXT("Editor"), nullptr, 0);
    keyboard::CGlobalKeyMap global(0, nullptr, TEXT("TopLayer"), nullptr, 0x10000);
    ASSERT_EQ(module.SetKeyCode(nullptr, 0, 'K', 0), 1);
    ASSERT_EQ(global.SetKeyCode(TEXT("Mixer"), 0, 'K', 0), 1);
    for (CBaseKeyMap* keyMap : {static_cast<CBaseKeyMap*>(&module), static_cast<CBaseKeyMap*>(&global)}) {
        // K is assigned command 0 and L is not assigned; both return 0, so the result does not
        // tell them apart.
        for (const WPARAM key : {WPARAM('K'), WPARAM('L')}) {
            MSG record = kmtest::KeyRecord(key);
            EXPECT_EQ(keyMap->DispatchKey(&record), 0u);
        }
    }
    EXPECT_TRUE(m_fired.empty());
}

TEST_F(KeyDispatchTest, GlobalEntryWithTheLongestOwnerFiresUnderItsWholeName)
{
    // 99 characters is the longest owner the global layer accepts.
    const WideString owner(99, WCHAR('m'));
    keyboard::CGlobalKeyMap global(0, nullptr, TEXT("TopLayer"), nullptr, 0x10000);
    ASSERT_EQ(global.SetKeyCode(owner.c_str(), 0, VK_F1, 3), 1);
    MSG record = kmtest::KeyRecord(VK_F1);
    EXPECT_EQ(global.DispatchKey(&record), 3u);
    ASSERT_EQ(m_fired.size(), 1u);
    EXPECT_EQ(m_fired[0].module, owner);
}

struct ScanCodeCase {
    const char* what;
    LPARAM keyData;
    WPARAM key;
};

TEST_F(KeyDispatchTest, InputMethodKeyIsLookedUpAndFiredAsTheKeyOfItsScanCode)
{
    // The scan code sits in bits 16 to 23 of the key data, above the repeat count of 1, so 0x1E <<
    // 16 | 1 stands for one press of A.
    const ScanCodeCase cases[] = {
        {"scan code of A", 0x1E << 16 | 1, 'A'},
        {"scan code of no key: key 0", 0x00 << 16 | 1, 0},
    };
    keyboard::CModuleKeyMap module(0, nullptr, TEXT("Editor"), nullptr, 0);
    keyboard::CGlobalKeyMap global(0, nullptr, TEXT("TopLayer"), nullptr, 0x10000);
    for (const ScanCodeCase& c : cases) {
        // Key 0 is assigned as well, so the second case shows that an untranslatable scan code is
        // looked up as key 0 and not dropped.
        ASSERT_EQ(module.SetKeyCode(nullptr, 0, static_cast<UINT>(c.key), 0x21), 1);
        ASSERT_EQ(global.SetKeyCode(TEXT("Mixer"), 0, static_cast<UINT>(c.key), 0x22), 1);
    }
    for (const ScanCodeCase& c : cases) {
        for (CBaseKeyMap* keyMap : {static_cast<CBaseKeyMap*>(&module), static_cast<CBaseKeyMap*>(&global)}) {
            SCOPED_TRACE(std::string(c.what) + (keyMap == &module ? ", module" : ", global"));
            m_fired.clear();
            // Dispatch overwrites wParam with the translated key, so each key map gets a new
            // record; a reused one would arrive as 'A' and bypass the translation.
            MSG record = kmtest::KeyRecord(VK_PROCESSKEY, c.keyData);
            EXPECT_EQ(keyMap->DispatchKey(&record), keyMap == &module ? 0x21u : 0x22u);
            ASSERT_EQ(m_fired.size(), 1u);
            EXPECT_EQ(m_fired[0].message.wParam, c.key);
            EXPECT_EQ(m_fired[0].message.lParam, c.keyData);
            EXPECT_EQ(record.wParam, c.key) << "the record keeps the translated key";
        }
    }
}

TEST_F(KeyDispatchTest, LooksTheKeyUpUnderTheModifiersHeldAtDispatch)
{
    keyboard::CModuleKeyMap module(0, nullptr, TEXT("Editor"), nullptr, 0);
    ASSERT_EQ(module.SetKeyCode(nullptr, 1, 'K', 0x51), 1);  // SHIFT only
    kmtest::KeyPresses keys;

    // One record serves all three dispatches, so the differing results come from the keys held at
    // the time of the call.
    MSG record = kmtest::KeyRecord('K');
    EXPECT_EQ(module.DispatchKey(&record), 0u) << "no modifier";
    ASSERT_TRUE(keys.Press({VK_LSHIFT}));
    EXPECT_EQ(module.DispatchKey(&record), 0x51u) << "Shift";
    ASSERT_TRUE(keys.Press({VK_RCONTROL}));
    // Shift with Ctrl selects another table, and there is no fallback to the one for Shift alone.
    EXPECT_EQ(module.DispatchKey(&record), 0u) << "Shift and Ctrl";
    keys.ReleaseAll();
    // The fixture's list was not cleared in between, so a single entry means that only the Shift
    // dispatch fired.
    EXPECT_EQ(m_fired.size(), 1u);
}

}  // namespace

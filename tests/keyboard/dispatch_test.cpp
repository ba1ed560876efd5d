// Keyboard key dispatch. DispatchVKey fires the named module's command, else
// the recorded and switched-on bottom layer's, and never the top layer's;
// IsKeyHandled asks only the focused module's own key map under the held
// modifiers and fires nothing. What both managers share is in
// tests/manager/dispatch_test.cpp.
#include <gtest/gtest.h>

#include <string>

#include "tests/manager/dispatch_fixture.h"

namespace {

using kmtest::W;

// Sends keys to the keyboard manager through its virtual interface and compares the returned
// command number with what the host recorded as fired. Each case first sets what the answer
// depends on: the recorded bottom layer, the layer switches, the held modifiers or the focused
// module. The last test lets the fired command unregister key maps while the dispatch is still
// running, and the manager must still return the right command.
constexpr UINT kKeyDown = 0x0100;  // WM_KEYDOWN
constexpr LONG kKeyData = kmtest::kDispatchKeyData;

// The key data of a key whose scan code is scanCode.
constexpr LONG ScanCodeData(UINT scanCode)
{
    // A key message carries its repeat count in the low 16 bits, here 1, and its scan code from
    // bit 16 on. Scan code 0x2E becomes 0x002E0001.
    return static_cast<LONG>((scanCode << 16) | 1u);
}

class DispatchTest : public kmtest::DispatchFixtureOf<kmtest::KeyboardManagerUnderTest> {};

TEST_F(DispatchTest, DispatchVKeyAsksTheModuleThenTheBottomLayerButNeverTheTopLayer)
{
    struct Case {
        const char* what;
        const WCHAR* module;
        UINT key;
        LONG keyData;
        bool bottomRecorded;
        BOOL bottomOn;
        UINT expected;
        const char* firedModule;  // null: nothing fired
        WPARAM firedKey;
    };
    // The bottom layer is asked only when it is both recorded and switched on, and only after a
    // registered module misses. An unknown name ends the search at once, although the layer
    // assigns 'B'. A layer hit fires for the module named in its entry, Viewer, and not for the
    // Editor that was asked. For the input method's key the command receives the translated 'C'
    // with the key data unchanged.
    const Case cases[] = {
        {"a module hit leaves the bottom layer out", TEXT("Editor"), 'A', kKeyData, true, TRUE, 1, "Editor", 'A'},
        {"a miss with the bottom layer switched off", TEXT("Editor"), 'B', kKeyData, true, FALSE, 0, nullptr, 0},
        {"a miss with the bottom layer not recorded", TEXT("Editor"), 'B', kKeyData, false, TRUE, 0, nullptr, 0},
        {"a miss falls to the bottom layer", TEXT("Editor"), 'B', kKeyData, true, TRUE, 0x22, "Viewer", 'B'},
        {"the bottom layer sees the key translated from the input method's", TEXT("Editor"), VK_PROCESSKEY,
         ScanCodeData(0x2E), true, TRUE, 0x23, "Viewer", 'C'},
        {"the top layer is not asked", TEXT("Editor"), 'T', kKeyData, true, TRUE, 0, nullptr, 0},
        {"an unregistered module", TEXT("Nobody"), 'B', kKeyData, true, TRUE, 0, nullptr, 0},
        {"a name in another case", TEXT("editor"), 'A', kKeyData, true, TRUE, 0, nullptr, 0},
        {"a null name", nullptr, 'B', kKeyData, true, TRUE, 0, nullptr, 0},
    };
    // The top layer is on throughout, so the 0 for 'T' means that it was not asked and not that it
    // was off.
    Host().EnableGlobalLayer(KMF_TOPLAYER, TRUE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetHost();
        // Null only makes the manager forget the position; the bottom layer's key map stays in the
        // list.
        Manager().RecordBottomLayer(c.bottomRecorded ? m_bottomLayer : nullptr);
        Host().EnableGlobalLayer(KMF_BOTTOMLAYER, c.bottomOn);
        EXPECT_EQ(c.expected, Host().DispatchVKey(c.module, kKeyDown, c.key, c.keyData));
        if (c.firedModule == nullptr) {
            EXPECT_TRUE(m_fired.empty());
        } else {
            ExpectFiredOnce(c.firedModule, c.expected, c.firedKey, c.keyData);
        }
    }
}

TEST_F(DispatchTest, TheCombinationHeldDuringTheCallAndTheCheckedStateCount)
{
    kmtest::KeyPresses keys;
    ASSERT_TRUE(keys.Press({VK_LSHIFT}));
    // Shift selects command 2 for 'A', so that is the command to mark as checked; marking 1 would
    // leave the toggle untouched.
    RefHost_SetCommandChecked(TEXT("Editor"), 2, TRUE);
    EXPECT_EQ(2u, Host().DispatchVKey(TEXT("Editor"), kKeyDown, 'A', kKeyData));
    ASSERT_EQ(1u, m_fired.size());
    EXPECT_EQ(0, m_fired[0].toggle) << "a checked command toggles with 0";
}

TEST_F(DispatchTest, IsKeyHandledAnswersForTheFocusedModulesOwnKeyMapOnly)
{
    struct Case {
        const char* what;
        const WCHAR* focus;
        UINT key;
        LONG keyData;
        bool shift;
        int expected;
    };
    // The result is the command number and not just a yes: 'A' gives 1 alone and 2 with Shift.
    // Names are compared with their case, as in dispatching.
    const Case cases[] = {
        {"an assigned key", TEXT("Editor"), 'A', kKeyData, false, 1},
        {"under the held combination", TEXT("Editor"), 'A', kKeyData, true, 2},
        {"a key only the bottom layer assigns", TEXT("Editor"), 'C', kKeyData, false, 0},
        {"a key only the top layer assigns", TEXT("Editor"), 'T', kKeyData, false, 0},
        {"the input method's key stands for the scan code's", TEXT("Editor"), VK_PROCESSKEY, ScanCodeData(0x1E),
         false, 1},
        {"a scan code without a key", TEXT("Editor"), VK_PROCESSKEY, ScanCodeData(0), false, 0},
        {"another module has the focus", TEXT("Viewer"), 'A', kKeyData, false, 0},
        {"the focus names an unregistered module", TEXT("Nobody"), 'A', kKeyData, false, 0},
        {"the focus name differs in case", TEXT("EDITOR"), 'A', kKeyData, false, 0},
        {"no module has the focus", nullptr, 'A', kKeyData, false, 0},
    };
    // Both layers are on, so the zeros for 'C' and 'T' come from the layers being left out of the
    // question.
    Host().EnableGlobalLayer(KMF_TOPLAYER | KMF_BOTTOMLAYER, TRUE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kmtest::KeyPresses keys;
        if (c.shift) {
            ASSERT_TRUE(keys.Press({VK_LSHIFT}));
        }
        // The module is not passed to IsKeyHandled, so the focus has to be set before the call.
        RefHost_SetFocusModule(c.focus);
        EXPECT_EQ(c.expected, Host().IsKeyHandled(kKeyDown, c.key, c.keyData));
    }
    EXPECT_TRUE(m_fired.empty()) << "nothing is fired";
}

// A command that closes the key map dispatching it, or every key map: the
// manager must not touch the deleted key maps afterwards.
TEST_F(DispatchTest, ACommandMayUnregisterTheKeyMapThatFiredIt)
{
    // The handler is a plain function, so the manager and the key map to close travel through the
    // context pointer. Close runs inside the dispatch call, while the manager is still working on
    // the key that fired it.
    struct Closer {
        CKeyMapManager* manager;
        const WCHAR* keyMap;  // null: all
        static int Close(void* context, const WCHAR*, UINT, LONG, int, MSG*)
        {
            const auto* closer = static_cast<Closer*>(context);
            if (closer->keyMap == nullptr) {
                closer->manager->UnregisterAll();
            } else {
                EXPECT_EQ(1, closer->manager->UnregisterModule(closer->keyMap));
            }
            return 1;
        }
    };
    struct Case {
        const char* what;
        const WCHAR* closes;
        const WCHAR* module;  // null: the top layer is asked
        UINT key;
        UINT expected;
    };
    // Each case expects the normal command number even though the key map that held the assignment
    // is gone when the dispatch returns. The result therefore cannot be read from the key map
    // after the command has run.
    const Case cases[] = {
        {"a module closing itself", TEXT("Editor"), TEXT("Editor"), 'A', 1},
        {"a module closing everything", nullptr, TEXT("Editor"), 'A', 1},
        {"the bottom layer closing itself", TEXT("BottomLayer"), TEXT("Editor"), 'B', 0x22},
        {"the top layer closing itself", TEXT("TopLayer"), nullptr, 'T', 0x31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before may have removed one key map or all of them, so each case builds the
        // same set anew.
        Manager().UnregisterAll();
        ASSERT_EQ(1, Register("Editor"));
        ASSERT_NE(nullptr, Manager().AddAndRecordBottomLayer());
        Host().EnableGlobalLayer(KMF_TOPLAYER | KMF_BOTTOMLAYER, TRUE);
        // The host is given this object's address, so it has to live until the dispatch below has
        // returned.
        Closer closer{&Manager(), c.closes};
        RefHost_SetCommandHandler(&Closer::Close, &closer);

        // DispatchVKey never reaches the top layer, so the case without a module goes through the
        // top layer's own function.
        EXPECT_EQ(c.expected, c.module != nullptr ? Host().DispatchVKey(c.module, kKeyDown, c.key, kKeyData)
                                                  : Host().DispatchTopLayerVKey(kKeyDown, c.key, kKeyData));
        // When everything was closed there is no single name to ask for, and Editor stands for the
        // rest.
        EXPECT_EQ(0, Manager().CallIsModuleStillRegistered(c.closes != nullptr ? c.closes : TEXT("Editor")));
    }
}

}  // namespace

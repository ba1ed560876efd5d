// Jog key dispatch. Only WM_JOGKEY is acted on; DispatchVKey offers the key to
// the switched-on top layer first (and gives 0 when that fires), then to the
// named module, then to the recorded bottom layer; the combination comes from
// the key code's bits 28 and 29, lookups use its low 28 bits, and the command
// service sees the record exactly as the manager filled it.
#include <gtest/gtest.h>

#include <string>

#include "tests/jog/jog_manager_fixture.h"

namespace {

using kmtest::W;

constexpr UINT kKeyDown = 0x0100;  // WM_KEYDOWN
// Passed in as key data and expected back unchanged as the lParam of the fired message.
constexpr LONG kKeyData = 0x00420007;

// Each test starts with Editor and Viewer registered and the bottom layer switched on. Tests that
// need the top layer switch it on themselves.
class JogDispatchTest : public kmtest::JogManagerFixture {
protected:
    // Editor: 0x41 gives 1 to 4 under NONE, SHIFT, CTRL and SHIFTCTRL, 5 under
    // ALT; 0x42 gives 7. Top layer: 0x42 gives the Editor's 0x32, 0x54 the
    // Viewer's 0x31. Bottom layer: 0x43 gives the Viewer's 0x23. The keyboard
    // sections assign 0x41 too, which the jog must never see.
    void SetUp() override
    {
        JogManagerFixture::SetUp();
        // The file has to exist before the registrations below, which fill the key maps from it.
        // The DW values count the entries of their lists, and entries of the global layers name
        // their owner first. Command 0x99 would appear only if the jog read the keyboard's
        // section.
        WriteFile(FactoryFile(), "[JOG_FACTORY_Editor]\r\n"
                                 "NONE_DW=2\r\nNONE_SZ=00000041:00000001;00000042:00000007;\r\n"
                                 "SHIFT_DW=1\r\nSHIFT_SZ=00000041:00000002;\r\n"
                                 "CTRL_DW=1\r\nCTRL_SZ=00000041:00000003;\r\n"
                                 "SHIFTCTRL_DW=1\r\nSHIFTCTRL_SZ=00000041:00000004;\r\n"
                                 "ALT_DW=1\r\nALT_SZ=00000041:00000005;\r\n"
                                 "[JOG_FACTORY_TopLayer]\r\n"
                                 "NONE_DW=2\r\nNONE_SZ=Editor 00000042:00000032;Viewer 00000054:00000031;\r\n"
                                 "[JOG_FACTORY_BottomLayer]\r\n"
                                 "NONE_DW=1\r\nNONE_SZ=Viewer 00000043:00000023;\r\n"
                                 "[KEYBOARD_FACTORY_Editor]\r\n"
                                 "NONE_DW=1\r\nNONE_SZ=00000041:00000099;\r\n");
        ASSERT_EQ(1, RegisterJog("Editor"));
        ASSERT_EQ(1, RegisterJog("Viewer"));
        // The layer is added and recorded before it is switched on; the recorded layer is the one
        // that DispatchVKey falls back to.
        ASSERT_NE(nullptr, JogManager().AddAndRecordBottomLayer());
        Jog().EnableGlobalLayer(KMF_BOTTOMLAYER, TRUE);
    }

    // The key is the full code as dispatched, flag bits included, while cmd is what the lookup
    // found without them. The assertion on the size comes first because m_fired[0] is read right
    // after it.
    void ExpectFiredOnce(const char* module, UINT cmd, UINT key)
    {
        ASSERT_EQ(1u, m_fired.size());
        const kmtest::FiredCommand& fired = m_fired[0];
        EXPECT_EQ(W(module), fired.module);
        EXPECT_EQ(cmd, fired.cmd);
        EXPECT_EQ(1, fired.toggle);
        EXPECT_EQ(WM_JOGKEY, fired.message.message);
        EXPECT_EQ(WPARAM{key}, fired.message.wParam) << "flag bits included";
        EXPECT_EQ(LPARAM{kKeyData}, fired.message.lParam);
        // The manager fills in only the message, the key and the key data; the window and the time
        // stay zero.
        EXPECT_EQ(nullptr, fired.message.hwnd);
        EXPECT_EQ(0u, fired.message.time);
    }
};

TEST_F(JogDispatchTest, DispatchVKeyAsksTheTopLayerFirstThenTheModuleThenTheBottomLayer)
{
    // The result and the fired command are separate columns because they differ when the top layer
    // acts: the command fires, but DispatchVKey returns 0.
    struct Case {
        const char* what;
        const WCHAR* module;
        UINT key;
        BOOL topOn;
        UINT expected;
        const char* firedModule;  // null: nothing fired
        UINT firedCmd;
    };
    // Some rows traced: 0xC0000041 loses bits 30 and 31 and is 0x41 under NONE, command 1. Key
    // 0x42 fires the top layer's 0x32 when that layer is on, and Editor's own 7 when it is off.
    // Key 0x43 is in neither the top layer nor Editor, so the bottom layer fires Viewer's 0x23.
    // Code 0x10000042 asks for 0x42 under SHIFT, which nobody assigns.
    const Case cases[] = {
        {"no flag bit: NONE", TEXT("Editor"), 0x00000041, TRUE, 1, "Editor", 1},
        {"bit 28: SHIFT", TEXT("Editor"), 0x10000041, TRUE, 2, "Editor", 2},
        {"bit 29: CTRL", TEXT("Editor"), 0x20000041, TRUE, 3, "Editor", 3},
        {"both bits: SHIFTCTRL", TEXT("Editor"), 0x30000041, TRUE, 4, "Editor", 4},
        {"bits 30 and 31 carry nothing", TEXT("Editor"), 0xC0000041, TRUE, 1, "Editor", 1},
        {"the top layer fires and the result is 0", TEXT("Editor"), 0x42, TRUE, 0, "Editor", 0x32},
        {"with the top layer off the module fires", TEXT("Editor"), 0x42, FALSE, 7, "Editor", 7},
        {"the top layer fires another module's command", TEXT("Editor"), 0x54, TRUE, 0, "Viewer", 0x31},
        {"the top layer acts for an unregistered module", TEXT("Nobody"), 0x42, TRUE, 0, "Editor", 0x32},
        {"a null name fires not even the top layer", nullptr, 0x42, TRUE, 0, nullptr, 0},
        {"a module miss falls to the bottom layer", TEXT("Editor"), 0x43, TRUE, 0x23, "Viewer", 0x23},
        {"a miss everywhere", TEXT("Editor"), 0x10000042, TRUE, 0, nullptr, 0},
        {"an unregistered module without a top-layer key", TEXT("Nobody"), 0x41, TRUE, 0, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetHost();
        // The switch stays with the manager between rows, so every row sets it, on or off.
        Jog().EnableGlobalLayer(KMF_TOPLAYER, c.topOn);
        EXPECT_EQ(c.expected, Jog().DispatchVKey(c.module, WM_JOGKEY, c.key, kKeyData));
        if (c.firedModule == nullptr) {
            EXPECT_TRUE(m_fired.empty());
        } else {
            ExpectFiredOnce(c.firedModule, c.firedCmd, c.key);
        }
    }
}

TEST_F(JogDispatchTest, EveryMessageButTheJogKeyIsRefused)
{
    Jog().EnableGlobalLayer(KMF_TOPLAYER, TRUE);
    RefHost_SetFocusModule(TEXT("Editor"));
    struct Operation {
        const char* name;
        UINT (*call)(CBaseKeyMapManager& jog, UINT message);
    };
    // Each call uses a key that it would act on with WM_JOGKEY, so a 0 can only be due to the
    // message. DispatchVKey is given 0x41 and not 0x42, because the top layer would take 0x42 and
    // the result would be 0 even for the right message.
    const Operation operations[] = {
        {"DispatchVKey", [](CBaseKeyMapManager& jog, UINT m) { return jog.DispatchVKey(TEXT("Editor"), m, 0x41, 0); }},
        {"DispatchTopLayerVKey", [](CBaseKeyMapManager& jog, UINT m) { return jog.DispatchTopLayerVKey(m, 0x54, 0); }},
        {"IsKeyHandled",
         [](CBaseKeyMapManager& jog, UINT m) { return static_cast<UINT>(jog.IsKeyHandled(m, 0x41, 0)); }},
    };
    for (const Operation& operation : operations) {
        for (const UINT message : {kKeyDown, 0x0101u, 0x0104u, 0x066Cu, 0x066Eu, 0x0u, 0x1066Du}) {
            SCOPED_TRACE(::testing::Message() << operation.name << ", message 0x" << std::hex << message);
            ResetHost();
            // IsKeyHandled looks only at the focused module, so the focus is set again after each
            // reset.
            RefHost_SetFocusModule(TEXT("Editor"));
            EXPECT_EQ(0u, operation.call(Jog(), message));
            EXPECT_TRUE(m_fired.empty());
        }
        SCOPED_TRACE(operation.name);
        // This counter-check shows that the refusals above did not come from a missing assignment.
        // DispatchTopLayerVKey called directly gives the command itself, 0x31 for key 0x54; only
        // DispatchVKey turns that into 0.
        EXPECT_NE(0u, operation.call(Jog(), WM_JOGKEY)) << "the same call with the jog key message acts";
    }
}

TEST_F(JogDispatchTest, IsKeyHandledReadsTheCombinationFromTheCodeForTheFocusedModuleOnly)
{
    struct Case {
        const char* what;
        const WCHAR* focus;
        UINT key;
        bool keyboardShift;
        // IsKeyHandled gives the assigned command, not just yes or no: Editor's 0x41 is 1 under
        // NONE, 2 under SHIFT and 4 under SHIFTCTRL.
        int expected;
    };
    const Case cases[] = {
        {"an assigned key", TEXT("Editor"), 0x41, false, 1},
        {"bit 28 selects SHIFT", TEXT("Editor"), 0x10000041, false, 2},
        {"the keyboard's Shift plays no part", TEXT("Editor"), 0x41, true, 1},
        {"both bits select SHIFTCTRL", TEXT("Editor"), 0x30000041, false, 4},
        {"a key only the top layer assigns", TEXT("Editor"), 0x54, false, 0},
        {"a key only the bottom layer assigns", TEXT("Editor"), 0x43, false, 0},
        {"the input method's key is not translated", TEXT("Editor"), VK_PROCESSKEY, false, 0},
        {"another module has the focus", TEXT("Viewer"), 0x41, false, 0},
        {"no module has the focus", nullptr, 0x41, false, 0},
    };
    // Both global layers are on here, so the zeros for 0x54 and 0x43 show that IsKeyHandled does
    // not ask them.
    Jog().EnableGlobalLayer(KMF_TOPLAYER, TRUE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kmtest::KeyPresses keys;
        if (c.keyboardShift) {
            ASSERT_TRUE(keys.Press({VK_LSHIFT}));
        }
        RefHost_SetFocusModule(c.focus);
        // The key data names the scan code of 'A', which a keyboard manager would use.
        EXPECT_EQ(c.expected, Jog().IsKeyHandled(WM_JOGKEY, c.key, 0x001E0001));
    }
    EXPECT_TRUE(m_fired.empty()) << "nothing is fired";

    RefHost_SetFocusModule(TEXT("Editor"));
    // Editor has the focus and its key 0x41 gave 1 above, so the 0 here comes from the manager
    // having no host record.
    kmtest::TestJogManager withoutRecord(nullptr);
    EXPECT_EQ(0, withoutRecord.IsKeyHandled(WM_JOGKEY, 0x41, 0));
}

TEST_F(JogDispatchTest, CodesAreStoredWithTheirFlagBitsButLookedUpWithout)
{
    ASSERT_EQ(1, Jog().SetKeyCode(TEXT("Editor"), 0, nullptr, 0x10000050, 0x61));
    ASSERT_EQ(1, Jog().SetKeyCode(TEXT("Editor"), 1, nullptr, 0x51, 0x62));

    // The code's upper four bits are dropped, leaving 0x51. The combination is the argument 1,
    // SHIFT, although bits 28 and 29 of this code would say SHIFTCTRL.
    EXPECT_EQ(0x62u, Jog().GetCmdFromVKeyCode(TEXT("Editor"), 1, 0xF0000051, nullptr, 0));
    // Here the combination does come from the code: bit 28 selects SHIFT, and the rest, 0x51,
    // finds the same entry.
    EXPECT_EQ(0x62u, Jog().DispatchVKey(TEXT("Editor"), WM_JOGKEY, 0x10000051, kKeyData));
    ExpectFiredOnce("Editor", 0x62, 0x10000051);

    // The flagged code is kept and saved, but no lookup can reach it.
    ResetHost();
    // The lookup reduces 0x10000050 to 0x50, which does not equal the stored code, so even the
    // exact code that was set finds nothing.
    EXPECT_EQ(0u, Jog().GetCmdFromVKeyCode(TEXT("Editor"), 0, 0x10000050, nullptr, 0));
    EXPECT_EQ(0u, Jog().GetCmdFromVKeyCode(TEXT("Editor"), 0, 0x50, nullptr, 0));
    EXPECT_EQ(0u, Jog().DispatchVKey(TEXT("Editor"), WM_JOGKEY, 0x00000050, kKeyData));
    EXPECT_TRUE(m_fired.empty());
    Jog().SaveKeyMaps(TEXT("Editor"));
    EXPECT_NE(std::string::npos, ReadFile(UserFile()).find("10000050:00000061;"));
    // After the reload, the removals below work on the code as it was read back from the file,
    // with its flag bit.
    Jog().ReloadKeyMaps(TEXT("Editor"));
    EXPECT_EQ(0, Jog().RemoveCmdAtVKey(TEXT("Editor"), 0, 0x50)) << "removal matches the code exactly";
    EXPECT_EQ(1, Jog().RemoveCmdAtVKey(TEXT("Editor"), 0, 0x10000050));
}

// A derived manager's top layer is the one DispatchVKey asks first.
class InterceptingJogManager : public kmtest::TestJogManager {
public:
    using TestManagerOf::TestManagerOf;
    UINT DispatchTopLayerVKey(UINT message, UINT key, LONG keyData) override
    {
        ++calls;
        // The base version is called by its qualified name, so it runs without coming back here.
        // Adding intercept turns its 0 into 1, as if the layer had taken the key, without firing a
        // command.
        return CJogKeyMapManager::DispatchTopLayerVKey(message, key, keyData) + intercept;
    }
    int calls = 0;
    UINT intercept = 0;
};

TEST_F(JogDispatchTest, DispatchVKeyOffersTheKeyToTheTopLayerThroughTheVirtualTable)
{
    InterceptingJogManager derived(g_pMain);
    // Calling through the base class reference, as a host does, sends DispatchVKey's own call to
    // the override. Editor, registered in SetUp, is found through this second manager too.
    CBaseKeyMapManager& host = derived;
    EXPECT_EQ(1u, host.DispatchVKey(TEXT("Editor"), WM_JOGKEY, 0x41, kKeyData)) << "the layer took nothing";
    derived.intercept = 1;
    ResetHost();
    // The override now returns 1, so DispatchVKey stops there with 0, and Editor's command 1,
    // fired a moment ago for the same key, does not fire.
    EXPECT_EQ(0u, host.DispatchVKey(TEXT("Editor"), WM_JOGKEY, 0x41, kKeyData)) << "the layer took the key";
    EXPECT_TRUE(m_fired.empty());
    EXPECT_EQ(2, derived.calls);
}

}  // namespace

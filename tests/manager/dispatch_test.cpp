// Dispatch through the layers as both managers share it: DispatchTopLayerVKey
// fires only the switched-on top layer's command; IsKeyHandled needs a host
// record and looks the key up through the virtual table.
#include <gtest/gtest.h>

#include "tests/manager/dispatch_fixture.h"

namespace {

using kmtest::W;

// Each test runs once per manager over the fixture's key maps and checks the command number that
// the host call returns; the top layer test also checks the records in m_fired. The IsKeyHandled
// tests first give the Editor the focus, so that 'A' means its command 1, and then compare or
// replace the manager that is asked.
constexpr LONG kKeyData = kmtest::kDispatchKeyData;

template <class UnderTest>
class DispatchTest : public kmtest::DispatchFixtureOf<UnderTest> {};
TYPED_TEST_SUITE(DispatchTest, kmtest::BothManagers, kmtest::ManagerName);

TYPED_TEST(DispatchTest, TheTopLayerActsOnlyWhileItExistsAndIsSwitchedOn)
{
    constexpr UINT kMessage = TestFixture::kKeyMessage;
    CBaseKeyMapManager& host = this->Host();
    EXPECT_EQ(0u, host.DispatchTopLayerVKey(kMessage, 'T', kKeyData)) << "switched off";
    EXPECT_TRUE(this->m_fired.empty());

    host.EnableGlobalLayer(KMF_TOPLAYER, TRUE);
    EXPECT_EQ(0x31u, host.DispatchTopLayerVKey(kMessage, 'T', kKeyData));
    this->ExpectFiredOnce("Viewer", 0x31, 'T', kKeyData);
    // Drops the record of 'T', which would otherwise fail the empty check below.
    this->ResetHost();
    EXPECT_EQ(0u, host.DispatchTopLayerVKey(kMessage, 'A', kKeyData)) << "the layer assigns no 'A'";
    EXPECT_TRUE(this->m_fired.empty());

    this->Manager().UnregisterAll();
    EXPECT_EQ(0u, host.DispatchTopLayerVKey(kMessage, 'T', kKeyData)) << "no layer";
    // One registration brings the top layer back with its factory assignments, so 'T' gives 0x31
    // again although the Viewer is no longer registered.
    ASSERT_EQ(1, this->Register("Editor"));
    EXPECT_EQ(0u, host.DispatchTopLayerVKey(kMessage, 'T', kKeyData)) << "a new layer starts switched off";
    host.EnableGlobalLayer(KMF_TOPLAYER, TRUE);
    EXPECT_EQ(0x31u, host.DispatchTopLayerVKey(kMessage, 'T', kKeyData));
}

// A host's command may unregister the module whose key fired it, and still
// read the name it was handed, until its call returns.
TYPED_TEST(DispatchTest, TheModuleNameOutlivesACommandThatUnregistersTheModule)
{
    struct Host {
        CBaseKeyMapManager* manager;
        keymap::WideString nameAfterUnregistering;
        static int Fire(void* context, const WCHAR* module, UINT, LONG, int, MSG*)
        {
            auto* host = static_cast<Host*>(context);
            EXPECT_EQ(1, host->manager->UnregisterModule(module));
            host->nameAfterUnregistering = module;
            return 1;
        }
    } host{&this->Host(), {}};
    RefHost_SetCommandHandler(&Host::Fire, &host);
    EXPECT_NE(0u, this->Host().DispatchVKey(TEXT("Editor"), TestFixture::kKeyMessage, 'A', kKeyData));
    EXPECT_EQ(host.nameAfterUnregistering, W("Editor"));
    EXPECT_EQ(0, this->Manager().CallIsModuleStillRegistered(TEXT("Editor")));
}

TYPED_TEST(DispatchTest, IsKeyHandledNeedsAHostRecord)
{
    RefHost_SetFocusModule(TEXT("Editor"));
    typename TestFixture::TestedManager withoutRecord(nullptr);
    EXPECT_EQ(0, withoutRecord.IsKeyHandled(TestFixture::kKeyMessage, 'A', kKeyData));
    EXPECT_EQ(1, this->Host().IsKeyHandled(TestFixture::kKeyMessage, 'A', kKeyData));
}

// A derived manager's lookup is the one IsKeyHandled uses.
template <class Tested>
class RenumberingManager : public Tested {
public:
    using Tested::Tested;
    // The 100 is added to a miss too: a key without an assignment gives 100, not 0.
    UINT GetCmdFromVKeyCode(const WCHAR* module, UINT modifier, UINT key, WCHAR* buffer, UINT length) override
    {
        lastModule = module;
        return Tested::GetCmdFromVKeyCode(module, modifier, key, buffer, length) + 100;
    }
    keymap::WideString lastModule;
};

TYPED_TEST(DispatchTest, IsKeyHandledLooksUpThroughTheVirtualTable)
{
    RefHost_SetFocusModule(TEXT("Editor"));
    // This manager registers nothing itself. The expected 101 is the Editor's 1 plus 100, so the
    // lookup reaches key maps registered through the fixture's manager.
    RenumberingManager<typename TestFixture::TestedManager> derived(g_pMain);
    CBaseKeyMapManager& host = derived;
    EXPECT_EQ(101, host.IsKeyHandled(TestFixture::kKeyMessage, 'A', kKeyData));
    EXPECT_EQ(W("Editor"), derived.lastModule);
}

}  // namespace

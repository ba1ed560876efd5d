// The registry of either manager's key maps: list order, the top layer
// created by the first registration, duplicate and null names, unregistration
// of modules and layers, the layer switches, the trace lines, and copies of a
// manager.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/manager/manager_fixture.h"
#include "tests/manager/registration_steps.h"

namespace {

using kmtest::W;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Drives each manager through its interface and through a derived test class that reaches what a
// host cannot, then compares the listed names, the records, the trace and the stored positions
// with what is expected. The key maps stand in a list that copies of a manager share, while the
// insertion position, the layer positions and the switches belong to the single object. The first
// registration puts in the top layer before the module itself, and later modules go in at the
// remembered position. UnregisterAll brings list and object back to the start together.
template <class UnderTest>
class RegistryTest : public kmtest::ManagerFixtureOf<UnderTest> {};
TYPED_TEST_SUITE(RegistryTest, kmtest::BothManagers, kmtest::ManagerName);

TYPED_TEST(RegistryTest, ModulesStandAheadOfTheTopLayerInRegistrationOrderAndFillGaps)
{
    // The steps build on one another in one manager. Unregistering B from A, B, C moves the
    // insertion position back to A, so D lands between A and C; unregistering A moves it to the
    // front, so E comes first.
    for (const kmtest::RegistrationStep& step : kmtest::RegistrationSteps()) {
        SCOPED_TRACE(std::string(step.registers ? "register " : "unregister ") + step.name);
        const keymap::WideString name = W(step.name);
        EXPECT_EQ(1, step.registers ? this->Register(step.name) : this->Host().UnregisterModule(name.c_str()));
        EXPECT_EQ(step.expected, this->ListedNames());
    }
}

TYPED_TEST(RegistryTest, EnumerationGivesBackWhatRegistrationStored)
{
    EXPECT_THAT(this->Enumerate(), IsEmpty()) << "nothing registered yet";

    const HINSTANCE instance = reinterpret_cast<HINSTANCE>(UINT_PTR{0x7000});
    ASSERT_EQ(1, this->Host().RegisterModule(42, instance, TEXT("Editor"), TEXT("Text Editor"), 0x81));

    const std::vector<kmtest::MapRecord> records = this->Enumerate();
    // One call gives two records, since the top layer was created along with the module. The size
    // is asserted because the lines below index both.
    ASSERT_EQ(2u, records.size());
    EXPECT_EQ(0x81u, records[0].flags);
    EXPECT_EQ(42u, records[0].id);
    EXPECT_EQ(instance, records[0].instance);
    EXPECT_EQ(W("Text Editor"), records[0].title);
    EXPECT_EQ(W("Editor"), records[0].name);

    EXPECT_EQ(KMF_TOPLAYER, records[1].flags);
    EXPECT_EQ(0u, records[1].id);
    EXPECT_EQ(nullptr, records[1].instance);
    EXPECT_EQ(W("TopLayer"), records[1].name);
    EXPECT_EQ(W("Global Shortcuts"), records[1].title);
}

TYPED_TEST(RegistryTest, TitlesComeFromTheKeyMapsOrTheLibrarysStringTable)
{
    ASSERT_EQ(1, this->Host().RegisterModule(1, nullptr, TEXT("Editor"), TEXT("Text Editor"), 0));
    // The registration comes first because it creates the top layer; with the bottom layer already
    // in place it would not.
    ASSERT_NE(nullptr, this->Manager().AddAndRecordBottomLayer());

    struct Case {
        const WCHAR* name;
        const char* expected;  // null: no title
    };
    const Case cases[] = {
        {TEXT("Editor"), "Text Editor"},
        {TEXT("TopLayer"), "Global Shortcuts"},
        {TEXT("BottomLayer"), "Global Shortcuts Conditional"},
        {TEXT("editor"), nullptr},
        {TEXT("Viewer"), nullptr},
        {nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? kmtest::Narrow(c.name) : "null");
        const WCHAR* title = this->Manager().GetModuleTitle(c.name);
        if (c.expected == nullptr) {
            EXPECT_EQ(nullptr, title);
        } else {
            ASSERT_NE(nullptr, title);
            EXPECT_EQ(W(c.expected), keymap::WideString(title));
        }
    }
}

// A derived manager may add its layers while the host's own module is current;
// the titles still come from the library's table, not from the host's.
TYPED_TEST(RegistryTest, LayersAddedWhileTheHostsModuleIsCurrentKeepTheLibrarysTitles)
{
    const HINSTANCE hostModule = reinterpret_cast<HINSTANCE>(UINT_PTR{0x5150});
    // These titles differ from the library's, so one taken from the host's table would be noticed
    // at the end.
    const XStringTableEntry strings[] = {{1, TEXT("Host Top")}, {2, TEXT("Host Bottom")}};
    ASSERT_NE(0, XRegisterStringTable(hostModule, strings, 2));
    {
        CResourceScope resources(hostModule);
        ASSERT_NE(nullptr, this->Manager().CallAddTopLayer());
        ASSERT_NE(nullptr, this->Manager().CallAddBottomLayer());
        // Whatever a layer does to load its title, the host's module must be current when the call
        // returns.
        EXPECT_EQ(hostModule, XGetResourceHandle());
    }
    XUnregisterStringTable(hostModule);
    EXPECT_EQ(W("Global Shortcuts"), keymap::WideString(this->Manager().GetModuleTitle(TEXT("TopLayer"))));
    EXPECT_EQ(W("Global Shortcuts Conditional"),
              keymap::WideString(this->Manager().GetModuleTitle(TEXT("BottomLayer"))));
}

TYPED_TEST(RegistryTest, TraceLinesTellRegistrationsThatHappen)
{
    using Api = CBaseKeyMapManager;
    using Derived = typename TestFixture::TestedManager;
    // The steps are plain function pointers, so a case can reach nothing but the two references it
    // is given. Both refer to the same manager: one as the interface that a host sees, the other
    // with the test's own access.
    struct Case {
        const char* what;
        void (*calls)(Api& host, Derived& manager);
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a first registration creates the top layer first",
         [](Api& host, Derived&) { EXPECT_EQ(1, host.RegisterModule(1, nullptr, TEXT("A"), nullptr, 0)); },
         {"Register Module TopLayer\r\n", "Register Module A\r\n"}},
        {"a duplicate name is refused silently",
         [](Api& host, Derived&) {
             EXPECT_EQ(1, host.RegisterModule(1, nullptr, TEXT("A"), nullptr, 0));
             EXPECT_EQ(0, host.RegisterModule(2, nullptr, TEXT("A"), nullptr, 0));
         },
         {"Register Module TopLayer\r\n", "Register Module A\r\n"}},
        {"\"TopLayer\" as the very first module name meets the new top layer",
         [](Api& host, Derived&) {
             // The name is free when the call starts. The call creates the top layer first and
             // then finds its name taken, so it returns 0 and yet leaves the list with one entry.
             EXPECT_EQ(0, host.RegisterModule(1, nullptr, TEXT("TopLayer"), nullptr, 0));
         },
         {"Register Module TopLayer\r\n"}},
        {"a null name registers nothing but the top layer",
         [](Api& host, Derived&) { EXPECT_EQ(0, host.RegisterModule(1, nullptr, nullptr, nullptr, 0)); },
         {"Register Module TopLayer\r\n"}},
        {"unregistering traces known names only",
         [](Api& host, Derived&) {
             EXPECT_EQ(1, host.RegisterModule(1, nullptr, TEXT("A"), nullptr, 0));
             EXPECT_EQ(0, host.UnregisterModule(TEXT("B")));
             EXPECT_EQ(0, host.UnregisterModule(nullptr));
             EXPECT_EQ(1, host.UnregisterModule(TEXT("A")));
             EXPECT_EQ(0, host.UnregisterModule(TEXT("A")));
         },
         {"Register Module TopLayer\r\n", "Register Module A\r\n", "Unregister Module A\r\n"}},
        {"unregistering all, then registering again, recreates the top layer",
         [](Api& host, Derived& manager) {
             EXPECT_EQ(1, host.RegisterModule(1, nullptr, TEXT("A"), nullptr, 0));
             manager.UnregisterAll();
             EXPECT_EQ(1, host.RegisterModule(1, nullptr, TEXT("A"), nullptr, 0));
         },
         {"Register Module TopLayer\r\n", "Register Module A\r\n", "Unregister All Modules!!\r\n",
          "Register Module TopLayer\r\n", "Register Module A\r\n"}},
        {"the bottom layer is added without a line",
         [](Api&, Derived& manager) {
             EXPECT_NE(nullptr, manager.AddAndRecordBottomLayer());
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing writes a trace line of its own, so the host is reset after it; in the other
        // order that line would turn up ahead of the expected ones.
        this->Manager().UnregisterAll();
        this->ResetHost();
        c.calls(this->Host(), this->Manager());
        EXPECT_EQ(c.expected, this->ManagerTrace());
        for (const kmtest::TraceLine& line : this->m_trace) {
            EXPECT_EQ(10u, line.channel) << line.text;
        }
    }
}

TYPED_TEST(RegistryTest, ADuplicateRegistrationLeavesTheFirstKeyMapAsItIs)
{
    ASSERT_EQ(1, this->Host().RegisterModule(1, nullptr, TEXT("Editor"), TEXT("First"), 0));
    // Command 7 on 'A' marks the first key map. Were the map replaced or emptied by the second
    // call, the lookup below would no longer find it.
    ASSERT_EQ(1, this->Host().SetKeyCode(TEXT("Editor"), 0, nullptr, 'A', 7));

    EXPECT_EQ(0, this->Host().RegisterModule(2, nullptr, TEXT("Editor"), TEXT("Second"), 0));
    EXPECT_EQ(7u, this->Host().GetCmdFromVKeyCode(TEXT("Editor"), 0, 'A', nullptr, 0));
    EXPECT_EQ(W("First"), keymap::WideString(this->Manager().GetModuleTitle(TEXT("Editor"))));
    EXPECT_THAT(this->ListedNames(), ElementsAre("Editor", "TopLayer"));
}

TYPED_TEST(RegistryTest, AModuleNamedTopLayerIsRefusedBecauseTheLayerHoldsTheName)
{
    EXPECT_EQ(0, this->Register("TopLayer"));
    EXPECT_THAT(this->ListedNames(), ElementsAre("TopLayer"));
    EXPECT_EQ(KMF_TOPLAYER, this->Enumerate()[0].flags);
}

TYPED_TEST(RegistryTest, IsModuleStillRegisteredComparesWholeNamesCaseSensitive)
{
    ASSERT_EQ(1, this->Register("Editor"));
    struct Case {
        const WCHAR* name;
        int expected;
    };
    // "Edit" and "Editor2" would pass a comparison that stops at the end of the shorter name; the
    // empty and the null name must answer 0 as well.
    const Case cases[] = {
        {TEXT("Editor"), 1}, {TEXT("TopLayer"), 1}, {TEXT("editor"), 0}, {TEXT("Edit"), 0},
        {TEXT("Editor2"), 0}, {TEXT(""), 0},        {nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? kmtest::Narrow(c.name) : "null");
        EXPECT_EQ(c.expected, this->Manager().CallIsModuleStillRegistered(c.name));
    }
}

TYPED_TEST(RegistryTest, LayerSwitchesTakeTheirSelectorsBits)
{
    struct Case {
        const char* what;
        DWORD enableLayers;
        BOOL enable;
        int top;
        int bottom;
        int both;
    };
    const Case cases[] = {
        {"top on", KMF_TOPLAYER, TRUE, 1, 0, 1},
        {"bottom on", KMF_BOTTOMLAYER, TRUE, 0, 1, 0},
        {"both on in one call", KMF_TOPLAYER | KMF_BOTTOMLAYER, TRUE, 1, 1, 1},
        {"the value is stored as given", KMF_TOPLAYER, 5, 5, 0, 5},
        {"other bits are ignored", 0x1 | KMF_BOTTOMLAYER, TRUE, 0, 1, 0},
        {"no known bit changes nothing", 0x40001, TRUE, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        this->Host().EnableGlobalLayer(KMF_TOPLAYER | KMF_BOTTOMLAYER, FALSE);
        this->Host().EnableGlobalLayer(c.enableLayers, c.enable);
        EXPECT_EQ(c.top, this->Host().IsGlobalLayerEnabled(KMF_TOPLAYER));
        EXPECT_EQ(c.bottom, this->Host().IsGlobalLayerEnabled(KMF_BOTTOMLAYER));
        // Asked for both, the manager answers with the top switch: with only the bottom layer on
        // the answer is 0, and with 5 stored for the top layer it is 5.
        EXPECT_EQ(c.both, this->Host().IsGlobalLayerEnabled(KMF_TOPLAYER | KMF_BOTTOMLAYER));
        EXPECT_EQ(0, this->Host().IsGlobalLayerEnabled(0));
        EXPECT_EQ(0, this->Host().IsGlobalLayerEnabled(0x1));
    }
}

TYPED_TEST(RegistryTest, UnregisterAllReturnsTheManagerToANewOnesState)
{
    ASSERT_EQ(1, this->Register("A"));
    ASSERT_NE(nullptr, this->Manager().AddAndRecordBottomLayer());
    // Together with the bottom layer this gives the positions, the flag and both switches a value
    // that a new manager does not have, so each check below has something to show.
    this->Host().EnableGlobalLayer(KMF_TOPLAYER | KMF_BOTTOMLAYER, TRUE);

    this->Manager().UnregisterAll();

    EXPECT_THAT(this->Enumerate(), IsEmpty());
    EXPECT_EQ(FALSE, this->Manager().LayersAdded());
    EXPECT_EQ(nullptr, this->Manager().InsertAfter());
    EXPECT_EQ(nullptr, this->Manager().TopLayer());
    EXPECT_EQ(nullptr, this->Manager().BottomLayer());
    EXPECT_EQ(0, this->Host().IsGlobalLayerEnabled(KMF_TOPLAYER));
    EXPECT_EQ(0, this->Host().IsGlobalLayerEnabled(KMF_BOTTOMLAYER));
    // The host record is the one member that clearing leaves alone, so the same object can be
    // filled again right away.
    EXPECT_EQ(g_pMain, this->Manager().MainRecord());

    ASSERT_EQ(1, this->Register("A"));
    EXPECT_THAT(this->ListedNames(), ElementsAre("A", "TopLayer"));
    EXPECT_NE(nullptr, this->Manager().TopLayer());
}

TYPED_TEST(RegistryTest, TheBottomLayerGoesToTheTailAndIsRecordedOnlyByTheCaller)
{
    ASSERT_EQ(1, this->Register("A"));
    EXPECT_NE(nullptr, this->Manager().CallAddBottomLayer());
    // The caller gets the position back and has to store it; until then the manager does not know
    // its bottom layer, although the entry is in the list.
    EXPECT_EQ(nullptr, this->Manager().BottomLayer());
    ASSERT_EQ(1, this->Register("B"));
    // B still goes directly behind A: adding at the tail does not move the insertion position.
    EXPECT_THAT(this->ListedNames(), ElementsAre("A", "B", "TopLayer", "BottomLayer"));
    EXPECT_EQ(KMF_BOTTOMLAYER, this->Enumerate()[3].flags);
}

TYPED_TEST(RegistryTest, ABottomLayerAddedFirstLeavesTheListWithoutATopLayer)
{
    ASSERT_NE(nullptr, this->Manager().AddAndRecordBottomLayer());
    // With a layer already in place the registration creates no top layer. Whoever wants both has
    // to let the top layer come first.
    ASSERT_EQ(1, this->Register("A"));
    EXPECT_THAT(this->ListedNames(), ElementsAre("A", "BottomLayer"));
    EXPECT_EQ(nullptr, this->Manager().TopLayer());
}

// Removing a layer by its name must leave no position to the removed entry
// behind: dispatch afterwards would read freed memory.
TYPED_TEST(RegistryTest, UnregisteringALayerByNameForgetsItsPositionAndSwitch)
{
    struct Case {
        const WCHAR* layer;
        DWORD selector;
    };
    for (const Case& c : {Case{TEXT("TopLayer"), KMF_TOPLAYER}, Case{TEXT("BottomLayer"), KMF_BOTTOMLAYER}}) {
        SCOPED_TRACE(kmtest::Narrow(c.layer));
        this->Manager().UnregisterAll();
        ASSERT_EQ(1, this->Register("A"));
        ASSERT_NE(nullptr, this->Manager().AddAndRecordBottomLayer());
        this->Host().EnableGlobalLayer(KMF_TOPLAYER | KMF_BOTTOMLAYER, TRUE);

        EXPECT_EQ(1, this->Host().UnregisterModule(c.layer));

        EXPECT_EQ(0, this->Host().IsGlobalLayerEnabled(c.selector));
        EXPECT_EQ(nullptr, c.selector == KMF_TOPLAYER ? this->Manager().TopLayer() : this->Manager().BottomLayer());
        // The flag stays set, which keeps later registrations from creating the layer anew.
        EXPECT_EQ(TRUE, this->Manager().LayersAdded());
        // The switch can be turned on without a layer behind it. Dispatch must then notice the
        // missing position and answer 0.
        this->Host().EnableGlobalLayer(c.selector, TRUE);
        EXPECT_EQ(0u, this->Host().DispatchTopLayerVKey(TestFixture::kKeyMessage, 'A', 1));
        EXPECT_EQ(0u, this->Host().DispatchVKey(TEXT("A"), TestFixture::kKeyMessage, 'A', 1));
    }
    // No new top layer: the manager still counts its layers as added. The
    // next module goes after the entry that stood before the removed layer.
    ASSERT_EQ(1, this->Register("B"));
    // The second pass removed BottomLayer from A, TopLayer, BottomLayer. The insertion position
    // fell back to TopLayer, so B stands behind it and not ahead as a module usually does.
    EXPECT_THAT(this->ListedNames(), ElementsAre("A", "TopLayer", "B"));
}

TYPED_TEST(RegistryTest, CopiesShareTheListAndTheDestructorReleasesNothing)
{
    ASSERT_EQ(1, this->Register("A"));
    this->Host().EnableGlobalLayer(KMF_TOPLAYER, TRUE);
    {
        // Copied are the positions, the switches and the record pointer, not the key maps; both
        // objects then point into the same list.
        typename TestFixture::TestedManager copy(this->Manager());
        EXPECT_EQ(this->Manager().TopLayer(), copy.TopLayer());
        EXPECT_EQ(this->Manager().InsertAfter(), copy.InsertAfter());
        EXPECT_EQ(this->Manager().MainRecord(), copy.MainRecord());
        EXPECT_EQ(1, copy.IsGlobalLayerEnabled(KMF_TOPLAYER));
        // The copy continues where its source stopped.
        EXPECT_EQ(1, copy.RegisterModule(2, nullptr, TEXT("B"), nullptr, 0));
    }
    // The copy is gone by now, but its module is still listed and the original's entries are
    // intact. Releasing key maps is left to the unregistering calls.
    EXPECT_THAT(this->ListedNames(), ElementsAre("A", "B", "TopLayer"));

    // This manager starts with a null record, so the last check shows that assignment carries the
    // record over too.
    typename TestFixture::TestedManager assigned(nullptr);
    EXPECT_EQ(&assigned, &(assigned = this->Manager()));
    EXPECT_EQ(this->Manager().TopLayer(), assigned.TopLayer());
    EXPECT_EQ(g_pMain, assigned.MainRecord());
}

}  // namespace

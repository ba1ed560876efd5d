// The registry of keyboard key maps: list order, the top layer created by the
// first registration, duplicate and null names, unregistration of modules
// and layers, the layer switches, the trace lines, and copies of a manager.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/keyboard/manager_fixture.h"
#include "tests/keyboard/registration_steps.h"

namespace {

using kmtest::W;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// These tests drive one manager through registrations and removals, then read the effect back
// through enumeration, titles, trace text and the layer positions it holds. The first registration
// puts the top layer into the list before the module itself, so a single call leaves two entries;
// a bottom layer has to be added by a separate call. Table-driven tests that register modules
// share the fixture's manager between their cases and therefore empty it with UnregisterAll before
// the next case. A removed layer, by contrast, is not recreated by a later registration, because
// the manager still counts its layers as added.
class RegistryTest : public kmtest::ManagerFixture {};

TEST_F(RegistryTest, ModulesStandAheadOfTheTopLayerInRegistrationOrderAndFillGaps)
{
    // The steps build on each other: a step works on the list its predecessor left, and expected
    // is the whole list afterwards, so their order matters. Both kinds of step must return 1, so
    // refused calls have no place in this table.
    for (const kmtest::RegistrationStep& step : kmtest::RegistrationSteps()) {
        SCOPED_TRACE(std::string(step.registers ? "register " : "unregister ") + step.name);
        const keymap::WideString name = W(step.name);
        EXPECT_EQ(1, step.registers ? Register(step.name) : Host().UnregisterModule(name.c_str()));
        EXPECT_EQ(step.expected, ListedNames());
    }
}

TEST_F(RegistryTest, EnumerationGivesBackWhatRegistrationStored)
{
    // The top layer comes with the first registration, not with the manager, so a new manager
    // enumerates nothing.
    EXPECT_THAT(Enumerate(), IsEmpty()) << "nothing registered yet";

    // A made-up handle that is only compared; being non-null, it tells the module's record from
    // the layer's, whose instance is null.
    const HINSTANCE instance = reinterpret_cast<HINSTANCE>(UINT_PTR{0x7000});
    ASSERT_EQ(1, Host().RegisterModule(42, instance, TEXT("Editor"), TEXT("Text Editor"), 0x81));

    const std::vector<kmtest::MapRecord> records = Enumerate();
    // One registration gives two records, the module at index 0 and the top layer behind it at
    // index 1. The assertion guards the indexing below.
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

TEST_F(RegistryTest, TitlesComeFromTheKeyMapsOrTheLibrarysStringTable)
{
    ASSERT_EQ(1, Host().RegisterModule(1, nullptr, TEXT("Editor"), TEXT("Text Editor"), 0));
    // Registering Editor created the top layer only, so the bottom layer is added by hand;
    // otherwise its name would have no title to find.
    ASSERT_NE(nullptr, Manager().AddAndRecordBottomLayer());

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
    // Names match in their exact case: "Editor" has a title, while "editor", an unregistered name
    // and null all give a null pointer.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? kmtest::Narrow(c.name) : "null");
        const WCHAR* title = Manager().GetModuleTitle(c.name);
        if (c.expected == nullptr) {
            EXPECT_EQ(nullptr, title);
        } else {
            // A null title has to end the test here, since the next line builds a string from the
            // pointer.
            ASSERT_NE(nullptr, title);
            EXPECT_EQ(W(c.expected), keymap::WideString(title));
        }
    }
}

// A derived manager may add its layers while the host's own module is current;
// the titles still come from the library's table, not from the host's.
TEST_F(RegistryTest, LayersAddedWhileTheHostsModuleIsCurrentKeepTheLibrarysTitles)
{
    const HINSTANCE hostModule = reinterpret_cast<HINSTANCE>(UINT_PTR{0x5150});
    // The host's texts differ from the library's, so a title read from the host's table would fail
    // the last two checks.
    const XStringTableEntry strings[] = {{1, TEXT("Host Top")}, {2, TEXT("Host Bottom")}};
    ASSERT_NE(0, XRegisterStringTable(hostModule, strings, 2));
    {
        // The host's module is current until this block closes, so both layers must be added
        // inside it.
        CResourceScope resources(hostModule);
        ASSERT_NE(nullptr, Manager().CallAddTopLayer());
        ASSERT_NE(nullptr, Manager().CallAddBottomLayer());
        // Adding the layers must leave the caller's current module in place, even though their
        // titles come from another module's table.
        EXPECT_EQ(hostModule, XGetResourceHandle());
    }
    // The host's table is gone before the titles are read, so they cannot depend on it.
    XUnregisterStringTable(hostModule);
    EXPECT_EQ(W("Global Shortcuts"), keymap::WideString(Manager().GetModuleTitle(TEXT("TopLayer"))));
    EXPECT_EQ(W("Global Shortcuts Conditional"), keymap::WideString(Manager().GetModuleTitle(TEXT("BottomLayer"))));
}

TEST_F(RegistryTest, TraceLinesTellRegistrationsThatHappen)
{
    using Api = CBaseKeyMapManager;
    using Derived = kmtest::TestManager;
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas below capture nothing and get the manager as
        // parameters: once through the host's interface, once as the derived class that offers
        // UnregisterAll and the bottom layer.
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
             // The refusal shows in the return value alone; the trace still holds just the two
             // lines of the first call.
             EXPECT_EQ(0, host.RegisterModule(2, nullptr, TEXT("A"), nullptr, 0));
         },
         {"Register Module TopLayer\r\n", "Register Module A\r\n"}},
        {"\"TopLayer\" as the very first module name meets the new top layer",
         [](Api& host, Derived&) {
             // The top layer is created before the name is checked, so the name is already taken:
             // the call returns 0 but still leaves the layer and its trace line.
             EXPECT_EQ(0, host.RegisterModule(1, nullptr, TEXT("TopLayer"), nullptr, 0));
         },
         {"Register Module TopLayer\r\n"}},
        {"a null name registers nothing but the top layer",
         [](Api& host, Derived&) { EXPECT_EQ(0, host.RegisterModule(1, nullptr, nullptr, nullptr, 0)); },
         {"Register Module TopLayer\r\n"}},
        {"unregistering traces known names only",
         [](Api& host, Derived&) {
             EXPECT_EQ(1, host.RegisterModule(1, nullptr, TEXT("A"), nullptr, 0));
             // Three of the four removals find nothing: an unknown name, null, and A a second
             // time. They return 0 and add no line.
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
             // The same name succeeds again because the list was emptied, and the top layer's line
             // appears a second time.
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
        // The order matters: UnregisterAll writes a trace line of its own, and the reset after it
        // clears that line so that it does not stand in front of the case's own output.
        Manager().UnregisterAll();
        ResetHost();
        c.calls(Host(), Manager());
        EXPECT_EQ(c.expected, ManagerTrace());
        // The comparison above covers the text; this loop adds that the captured lines arrived on
        // channel 10.
        for (const kmtest::TraceLine& line : m_trace) {
            EXPECT_EQ(10u, line.channel) << line.text;
        }
    }
}

TEST_F(RegistryTest, ADuplicateRegistrationLeavesTheFirstKeyMapAsItIs)
{
    ASSERT_EQ(1, Host().RegisterModule(1, nullptr, TEXT("Editor"), TEXT("First"), 0));
    ASSERT_EQ(1, Host().SetKeyCode(TEXT("Editor"), 0, nullptr, 'A', 7));

    // Id and title differ from the first call, so a replaced key map would show up as a lost
    // command 7 or as the title "Second".
    EXPECT_EQ(0, Host().RegisterModule(2, nullptr, TEXT("Editor"), TEXT("Second"), 0));
    EXPECT_EQ(7u, Host().GetCmdFromVKeyCode(TEXT("Editor"), 0, 'A', nullptr, 0));
    EXPECT_EQ(W("First"), keymap::WideString(Manager().GetModuleTitle(TEXT("Editor"))));
    EXPECT_THAT(ListedNames(), ElementsAre("Editor", "TopLayer"));
}

TEST_F(RegistryTest, AModuleNamedTopLayerIsRefusedBecauseTheLayerHoldsTheName)
{
    // The call returns 0, yet the list is not empty afterwards: the top layer was added first and
    // stays.
    EXPECT_EQ(0, Register("TopLayer"));
    EXPECT_THAT(ListedNames(), ElementsAre("TopLayer"));
    // The flags prove that the one entry is the layer and not a module registered under its name.
    EXPECT_EQ(KMF_TOPLAYER, Enumerate()[0].flags);
}

TEST_F(RegistryTest, IsModuleStillRegisteredComparesWholeNamesCaseSensitive)
{
    ASSERT_EQ(1, Register("Editor"));
    struct Case {
        const WCHAR* name;
        int expected;
    };
    // "Edit" is a prefix of a registered name and "Editor2" extends it, so a comparison of partial
    // names would fail here. TopLayer counts as registered because registering Editor created it.
    const Case cases[] = {
        {TEXT("Editor"), 1}, {TEXT("TopLayer"), 1}, {TEXT("editor"), 0}, {TEXT("Edit"), 0},
        {TEXT("Editor2"), 0}, {TEXT(""), 0},        {nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? kmtest::Narrow(c.name) : "null");
        EXPECT_EQ(c.expected, Manager().CallIsModuleStillRegistered(c.name));
    }
}

TEST_F(RegistryTest, LayerSwitchesTakeTheirSelectorsBits)
{
    struct Case {
        const char* what;
        DWORD enableLayers;
        BOOL enable;
        int top;
        int bottom;
        // A query with both bits answers with the top layer's switch: it gives 0 when only the
        // bottom layer is on, and 5 when the top switch holds 5.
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
        // Switches outlast a case. Without this reset the 5 stored for the top layer would still
        // be there in the next case, which sets the bottom layer alone and expects 0 for the top.
        Host().EnableGlobalLayer(KMF_TOPLAYER | KMF_BOTTOMLAYER, FALSE);
        Host().EnableGlobalLayer(c.enableLayers, c.enable);
        EXPECT_EQ(c.top, Host().IsGlobalLayerEnabled(KMF_TOPLAYER));
        EXPECT_EQ(c.bottom, Host().IsGlobalLayerEnabled(KMF_BOTTOMLAYER));
        EXPECT_EQ(c.both, Host().IsGlobalLayerEnabled(KMF_TOPLAYER | KMF_BOTTOMLAYER));
        // A selector without a layer bit gives 0, even while a switch is on.
        EXPECT_EQ(0, Host().IsGlobalLayerEnabled(0));
        EXPECT_EQ(0, Host().IsGlobalLayerEnabled(0x1));
    }
}

TEST_F(RegistryTest, UnregisterAllReturnsTheManagerToANewOnesState)
{
    ASSERT_EQ(1, Register("A"));
    ASSERT_NE(nullptr, Manager().AddAndRecordBottomLayer());
    // List, positions and switches are all set before the call, so the checks after it cannot pass
    // on values that were empty anyway.
    Host().EnableGlobalLayer(KMF_TOPLAYER | KMF_BOTTOMLAYER, TRUE);

    Manager().UnregisterAll();

    EXPECT_THAT(Enumerate(), IsEmpty());
    // This has to be reset for the registration below to create a top layer again; while layers
    // count as added, none is made.
    EXPECT_EQ(FALSE, Manager().LayersAdded());
    EXPECT_EQ(nullptr, Manager().InsertAfter());
    EXPECT_EQ(nullptr, Manager().TopLayer());
    EXPECT_EQ(nullptr, Manager().BottomLayer());
    EXPECT_EQ(0, Host().IsGlobalLayerEnabled(KMF_TOPLAYER));
    EXPECT_EQ(0, Host().IsGlobalLayerEnabled(KMF_BOTTOMLAYER));
    EXPECT_EQ(g_pMain, Manager().MainRecord());

    ASSERT_EQ(1, Register("A"));
    EXPECT_THAT(ListedNames(), ElementsAre("A", "TopLayer"));
    EXPECT_NE(nullptr, Manager().TopLayer());
}

TEST_F(RegistryTest, TheBottomLayerGoesToTheTailAndIsRecordedOnlyByTheCaller)
{
    ASSERT_EQ(1, Register("A"));
    // The call returns the new position but does not store it, so BottomLayer() stays null until
    // the caller records it.
    EXPECT_NE(nullptr, Manager().CallAddBottomLayer());
    EXPECT_EQ(nullptr, Manager().BottomLayer());
    // B is registered after the bottom layer was appended and still lands behind A, ahead of both
    // layers.
    ASSERT_EQ(1, Register("B"));
    EXPECT_THAT(ListedNames(), ElementsAre("A", "B", "TopLayer", "BottomLayer"));
    EXPECT_EQ(KMF_BOTTOMLAYER, Enumerate()[3].flags);
}

TEST_F(RegistryTest, ABottomLayerAddedFirstLeavesTheListWithoutATopLayer)
{
    // With the bottom layer added first, the following registration makes no top layer, and A goes
    // in front of the bottom layer.
    ASSERT_NE(nullptr, Manager().AddAndRecordBottomLayer());
    ASSERT_EQ(1, Register("A"));
    EXPECT_THAT(ListedNames(), ElementsAre("A", "BottomLayer"));
    EXPECT_EQ(nullptr, Manager().TopLayer());
}

// Removing a layer by its name must leave no position to the removed entry
// behind: dispatch afterwards would read freed memory.
TEST_F(RegistryTest, UnregisteringALayerByNameForgetsItsPositionAndSwitch)
{
    struct Case {
        const WCHAR* layer;
        DWORD selector;
    };
    for (const Case& c : {Case{TEXT("TopLayer"), KMF_TOPLAYER}, Case{TEXT("BottomLayer"), KMF_BOTTOMLAYER}}) {
        SCOPED_TRACE(kmtest::Narrow(c.layer));
        // The first pass leaves A registered, so without this call registering A again would be
        // refused as a duplicate.
        Manager().UnregisterAll();
        ASSERT_EQ(1, Register("A"));
        ASSERT_NE(nullptr, Manager().AddAndRecordBottomLayer());
        Host().EnableGlobalLayer(KMF_TOPLAYER | KMF_BOTTOMLAYER, TRUE);

        EXPECT_EQ(1, Host().UnregisterModule(c.layer));

        EXPECT_EQ(0, Host().IsGlobalLayerEnabled(c.selector));
        EXPECT_EQ(nullptr, c.selector == KMF_TOPLAYER ? Manager().TopLayer() : Manager().BottomLayer());
        EXPECT_EQ(TRUE, Manager().LayersAdded());
        // The switch is turned on again on purpose: with it off, the dispatches below could skip
        // the layer and a leftover position would go unnoticed.
        Host().EnableGlobalLayer(c.selector, TRUE);
        EXPECT_EQ(0u, Host().DispatchTopLayerVKey(0x0100, 'A', 1));
        EXPECT_EQ(0u, Host().DispatchVKey(TEXT("A"), 0x0100, 'A', 1));
    }
    // No new top layer: the manager still counts its layers as added. The
    // next module goes after the entry that stood before the removed layer.
    ASSERT_EQ(1, Register("B"));
    // This is the list of the second pass, where BottomLayer was removed. TopLayer stood before
    // it, so B goes behind TopLayer and not directly after A.
    EXPECT_THAT(ListedNames(), ElementsAre("A", "TopLayer", "B"));
}

TEST_F(RegistryTest, CopiesShareTheListAndTheDestructorReleasesNothing)
{
    ASSERT_EQ(1, Register("A"));
    Host().EnableGlobalLayer(KMF_TOPLAYER, TRUE);
    {
        // The copy lives in its own block so that its destructor has run before the list is read
        // through the original; a destructor that released the shared list would show there.
        kmtest::TestManager copy(Manager());
        EXPECT_EQ(Manager().TopLayer(), copy.TopLayer());
        EXPECT_EQ(Manager().InsertAfter(), copy.InsertAfter());
        EXPECT_EQ(Manager().MainRecord(), copy.MainRecord());
        EXPECT_EQ(1, copy.IsGlobalLayerEnabled(KMF_TOPLAYER));
        // The copy continues where its source stopped.
        EXPECT_EQ(1, copy.RegisterModule(2, nullptr, TEXT("B"), nullptr, 0));
    }
    // B was registered through the copy, which had taken over the insert position behind A, and it
    // is visible through the original.
    EXPECT_THAT(ListedNames(), ElementsAre("A", "B", "TopLayer"));

    // Constructed with a null main record, so finding g_pMain afterwards shows that the assignment
    // carried it over.
    kmtest::TestManager assigned(nullptr);
    EXPECT_EQ(&assigned, &(assigned = Manager()));
    EXPECT_EQ(Manager().TopLayer(), assigned.TopLayer());
    EXPECT_EQ(g_pMain, assigned.MainRecord());
}

}  // namespace

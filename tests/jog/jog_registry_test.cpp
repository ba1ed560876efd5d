// The jog registry beside the keyboard's: the same list order from the same
// calls, but a list, layers, switches and settings sections of its own, and
// UnregisterAll returning the jog manager to the state of a new one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/jog/jog_manager_fixture.h"
#include "tests/manager/registration_steps.h"

namespace {

using kmtest::W;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Drives a jog manager and a keyboard manager side by side in one process, acting on one and then
// reading the lists, lookups, switches or saved sections of the other. The two lists are read
// through static enumerations, so they belong to the manager classes rather than to one object.
// Settings must be on disk before a module is registered, because registration is what loads them.
class JogRegistryTest : public kmtest::JogManagerFixture {};

TEST_F(JogRegistryTest, TheSameCallsGiveBothListsTheSameOrderWithoutSharingEntries)
{
    // Each step goes to the jog manager first and its list is compared before the keyboard manager
    // takes the same step. The two lists are therefore one step apart in between, and a shared
    // entry would show up in one of the comparisons.
    for (const kmtest::RegistrationStep& step : kmtest::RegistrationSteps()) {
        SCOPED_TRACE(std::string(step.registers ? "register " : "unregister ") + step.name);
        const keymap::WideString name = W(step.name);
        EXPECT_EQ(1, step.registers ? RegisterJog(step.name) : Jog().UnregisterModule(name.c_str()));
        EXPECT_EQ(step.expected, JogListedNames());
        EXPECT_EQ(1, step.registers ? Register(step.name) : Host().UnregisterModule(name.c_str()));
        EXPECT_EQ(step.expected, ListedNames());
    }
    // A module of one manager is unknown to the other.
    ASSERT_EQ(1, Register("KeyboardOnly"));
    EXPECT_THAT(JogListedNames(), Not(::testing::Contains("KeyboardOnly")));
    EXPECT_EQ(0, Jog().UnregisterModule(TEXT("KeyboardOnly")));
    EXPECT_EQ(nullptr, JogManager().GetModuleTitle(TEXT("KeyboardOnly")));
    EXPECT_EQ(1, RegisterJog("KeyboardOnly")) << "the name is free in the jog list";
}

TEST_F(JogRegistryTest, AModuleOfBothManagersHasTwoKeyMapsWithSeparateSections)
{
    // Both Editor sections assign key 0x41, to command 0x11 for the keyboard and 0x22 for the jog,
    // so the command found tells which section was read. A layer's entry also names the module
    // that owns it, before the key.
    WriteFile(FactoryFile(), "[KEYBOARD_FACTORY_Editor]\r\nNONE_DW=1\r\nNONE_SZ=00000041:00000011;\r\n"
                             "[JOG_FACTORY_Editor]\r\nNONE_DW=1\r\nNONE_SZ=00000041:00000022;\r\n"
                             "[JOG_FACTORY_TopLayer]\r\nCTRL_DW=1\r\nCTRL_SZ=Editor 00000045:00000033;\r\n");
    ASSERT_EQ(1, Register("Editor"));
    ASSERT_EQ(1, RegisterJog("Editor"));
    EXPECT_EQ(0x11u, Host().GetCmdFromVKeyCode(TEXT("Editor"), 0, 0x41, nullptr, 0));
    EXPECT_EQ(0x22u, Jog().GetCmdFromVKeyCode(TEXT("Editor"), 0, 0x41, nullptr, 0));
    // Modifier 2 selects the CTRL list, which only the jog's top layer section fills. The
    // keyboard's top layer exists too but must not find the entry.
    EXPECT_EQ(0u, Host().GetCmdFromVKeyCode(TEXT("TopLayer"), 2, 0x45, nullptr, 0));
    WCHAR owner[KM_MODULE_NAME_CAPACITY] = {};
    EXPECT_EQ(0x33u, Jog().GetCmdFromVKeyCode(TEXT("TopLayer"), 2, 0x45, owner, KM_MODULE_NAME_CAPACITY));
    EXPECT_EQ(W("Editor"), keymap::WideString(owner));

    // Edits and saves of one reach only its own sections.
    ASSERT_EQ(1, Jog().SetKeyCode(TEXT("Editor"), 1, nullptr, 0x46, 0x44));
    // A layer's assignment needs the owner's name, where a module's passes null. Viewer is
    // registered with neither manager, and the assignment is still accepted and saved.
    ASSERT_EQ(1, Jog().SetKeyCode(TEXT("TopLayer"), 0, TEXT("Viewer"), 0x47, 0x55));
    Jog().SaveKeyMaps(nullptr);
    const std::string saved = ReadFile(UserFile());
    EXPECT_THAT(saved, HasSubstr("[JOG_Editor]\r\nNONE_SZ=00000041:00000022;\r\nNONE_DW=1\r\n"
                                 "SHIFT_SZ=00000046:00000044;\r\nSHIFT_DW=1\r\n"));
    EXPECT_THAT(saved, HasSubstr("[JOG_TopLayer]\r\nNONE_SZ=Viewer 00000047:00000055;\r\nNONE_DW=1\r\n"));
    EXPECT_THAT(saved, Not(HasSubstr("KEYBOARD_")));
    // The reload reads the settings again after the jog's save, so 0 for Shift with 0x46 shows
    // that the saved jog entry did not reach the keyboard's sections.
    Host().ReloadKeyMaps(TEXT("Editor"));
    EXPECT_EQ(0u, Host().GetCmdFromVKeyCode(TEXT("Editor"), 1, 0x46, nullptr, 0));

    // Reload and restore come back from the jog's own sections.
    ASSERT_EQ(1, Jog().RemoveCmdAtVKey(TEXT("Editor"), 1, 0x46));
    // The removal changed only the key map in memory. The user section still holds
    // 00000046:00000044 from the save above, so the reload brings command 0x44 back.
    Jog().ReloadKeyMaps(TEXT("Editor"));
    EXPECT_EQ(0x44u, Jog().GetCmdFromVKeyCode(TEXT("Editor"), 1, 0x46, nullptr, 0));
    // The factory section has no SHIFT list, so the saved 0x46 assignment goes, while 0x41 keeps
    // 0x22. Null restores every jog key map, the top layer included.
    Jog().RestoreFactorySettings(nullptr);
    EXPECT_EQ(0u, Jog().GetCmdFromVKeyCode(TEXT("Editor"), 1, 0x46, nullptr, 0));
    EXPECT_EQ(0x22u, Jog().GetCmdFromVKeyCode(TEXT("Editor"), 0, 0x41, nullptr, 0));
    EXPECT_EQ(0x33u, Jog().GetCmdFromVKeyCode(TEXT("TopLayer"), 2, 0x45, nullptr, 0));

    // Unregistering from one manager leaves the other's key map in place.
    EXPECT_EQ(1, Host().UnregisterModule(TEXT("Editor")));
    EXPECT_THAT(ListedNames(), ElementsAre("TopLayer"));
    EXPECT_THAT(JogListedNames(), ElementsAre("Editor", "TopLayer"));
    EXPECT_EQ(0x22u, Jog().GetCmdFromVKeyCode(TEXT("Editor"), 0, 0x41, nullptr, 0));
}

TEST_F(JogRegistryTest, LayerSwitchesBelongToOneManager)
{
    ASSERT_EQ(1, Register("Editor"));
    ASSERT_EQ(1, RegisterJog("Editor"));
    Jog().EnableGlobalLayer(KMF_TOPLAYER | KMF_BOTTOMLAYER, TRUE);
    EXPECT_EQ(0, Host().IsGlobalLayerEnabled(KMF_TOPLAYER));
    EXPECT_EQ(0, Host().IsGlobalLayerEnabled(KMF_BOTTOMLAYER));
    // The keyboard's switch is off already; switching it off again must not clear the jog's.
    Host().EnableGlobalLayer(KMF_TOPLAYER, FALSE);
    EXPECT_EQ(1, Jog().IsGlobalLayerEnabled(KMF_TOPLAYER));
    EXPECT_EQ(1, Jog().IsGlobalLayerEnabled(KMF_BOTTOMLAYER));
}

TEST_F(JogRegistryTest, UnregisterAllEmptiesTheJogListAndSwitchesBothLayersOff)
{
    ASSERT_EQ(1, Register("Editor"));
    Host().EnableGlobalLayer(KMF_TOPLAYER, TRUE);
    ASSERT_EQ(1, RegisterJog("Editor"));
    // Registering a module adds the top layer but not the bottom one. It is added and recorded
    // here so that the null position expected after UnregisterAll differs from the one before.
    ASSERT_NE(nullptr, JogManager().AddAndRecordBottomLayer());
    Jog().EnableGlobalLayer(KMF_TOPLAYER | KMF_BOTTOMLAYER, TRUE);
    EXPECT_THAT(JogListedNames(), ElementsAre("Editor", "TopLayer", "BottomLayer"));
    // Drops the trace lines of the registrations above, so that the next check sees only the line
    // of UnregisterAll.
    ResetHost();

    JogManager().UnregisterAll();
    EXPECT_THAT(JogListedNames(), IsEmpty());
    EXPECT_EQ(0, Jog().IsGlobalLayerEnabled(KMF_TOPLAYER));
    EXPECT_EQ(0, Jog().IsGlobalLayerEnabled(KMF_BOTTOMLAYER));
    EXPECT_EQ(FALSE, JogManager().LayersAdded());
    EXPECT_EQ(nullptr, JogManager().TopLayer());
    EXPECT_EQ(nullptr, JogManager().BottomLayer());
    EXPECT_THAT(ManagerTrace(), ElementsAre("Unregister All Modules!!\r\n"));
    // The keyboard manager keeps its key maps and its switch.
    EXPECT_THAT(ListedNames(), ElementsAre("Editor", "TopLayer"));
    EXPECT_EQ(1, Host().IsGlobalLayerEnabled(KMF_TOPLAYER));

    // The next registration creates a new top layer, switched off.
    ASSERT_EQ(1, RegisterJog("Viewer"));
    EXPECT_THAT(JogListedNames(), ElementsAre("Viewer", "TopLayer"));
    EXPECT_EQ(0, Jog().IsGlobalLayerEnabled(KMF_TOPLAYER));
    // The top layer is traced before the module whose registration creates it, although the list
    // puts Viewer first. The first line is still the one from UnregisterAll, since the trace was
    // not reset in between.
    EXPECT_THAT(ManagerTrace(), ElementsAre("Unregister All Modules!!\r\n", "Register Module TopLayer\r\n",
                                            "Register Module Viewer\r\n"));
}

}  // namespace

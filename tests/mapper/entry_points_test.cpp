// Starting and stopping the library through its entry points: the managers
// that InitMapper puts into the host record, what UnregisterMapper empties and
// what it leaves, and RemoveMapper taking both managers and the settings
// cache down.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "jog/jog_key_map_manager.h"
#include "keyboard/key_map_manager.h"
#include "mapper/entry_points.h"
#include "tests/keymap/key_map_fixture.h"

namespace {

using keymap::WideString;
using kmtest::W;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs the library's start, emptying and removal calls against one host record and looks at what
// they leave behind: the two manager slots, the global record pointer, the lists of key maps, the
// trace and the settings cache. InitMapper has to come first, because the other two calls find the
// managers through the record's slots and answer 0 without a keyboard manager. The lists outlive
// the manager objects, so each test has to end with them emptied, which TearDown sees to.
// ListedNames reads such a list without needing a manager.
template <class Manager>
std::vector<WideString> ListedNames()
{
    // The callback captures nothing, so the names pass through a static vector. It still holds the
    // names of the call before and is cleared first; the caller gets a copy.
    static std::vector<WideString> s_names;
    s_names.clear();
    Manager::EnumMappingList(
        [](tagKBMapInfo* info, DWORD) {
            s_names.emplace_back(info->szName);
            return 0;
        },
        0);
    return s_names;
}

class EntryPointsTest : public kmtest::KeyMapFixture {
protected:
    void SetUp() override
    {
        KeyMapFixture::SetUp();
        m_host.cbSize = sizeof m_host;
        m_host.dwVersion = KQMAIN_VERSION;
        const WideString base = kmtest::ToWide(BaseFolder());
        // No terminator is copied. The string ends because m_host starts out zeroed, so the
        // folder's path has to be shorter than the array.
        std::copy(base.begin(), base.end(), m_host.szBasePath);
        RefHost_SetTraceSink(&EntryPointsTest::RecordTrace, this);
    }

    // Whatever a test left started is stopped, so that no key map outlives it.
    void TearDown() override
    {
        if (m_host.pKeyMapManager != nullptr) {
            EXPECT_EQ(1, RemoveMapper(&m_host));
        }
        // RemoveMapper does nothing without a keyboard manager, so a jog manager left on its own
        // is taken down by hand. Its key maps go first, because deleting a manager does not
        // release them.
        if (m_host.pJogKeyMapManager != nullptr) {
            m_host.pJogKeyMapManager->UnregisterAll();
            delete m_host.pJogKeyMapManager;
        }
        KeyMapFixture::TearDown();
    }

    // Valid only while the slot is filled, from InitMapper until RemoveMapper. The reference is of
    // the interface type, so calls take the same virtual slots as a host's.
    CBaseKeyMapManager& Keyboard() { return *m_host.pKeyMapManager; }
    CBaseKeyMapManager& Jog() { return *m_host.pJogKeyMapManager; }

    static int RegisterWith(CBaseKeyMapManager& manager, const WCHAR* name)
    {
        return manager.RegisterModule(1, nullptr, name, name, 0);
    }

    tagKQMain m_host{};
    std::vector<WideString> m_trace;

private:
    static void RecordTrace(void* context, UINT, UINT, const WCHAR* line)
    {
        static_cast<EntryPointsTest*>(context)->m_trace.emplace_back(line);
    }
};

TEST_F(EntryPointsTest, InitMapperPutsTwoEmptyManagersForTheRecordIntoItsSlots)
{
    // Whatever the slots held is overwritten without being looked at.
    m_host.pKeyMapManager = reinterpret_cast<CKeyMapManager*>(UINT_PTR{0x10});
    m_host.pJogKeyMapManager = reinterpret_cast<CJogKeyMapManager*>(UINT_PTR{0x20});
    // Cleared so that the check below can tell that InitMapper set the pointer.
    g_pMain = nullptr;

    ASSERT_EQ(1, InitMapper(&m_host));
    EXPECT_EQ(&m_host, g_pMain);
    ASSERT_NE(nullptr, m_host.pKeyMapManager);
    ASSERT_NE(nullptr, m_host.pJogKeyMapManager);
    EXPECT_THAT(ListedNames<CKeyMapManager>(), IsEmpty());
    EXPECT_THAT(ListedNames<CJogKeyMapManager>(), IsEmpty());
    EXPECT_EQ(0, Keyboard().IsGlobalLayerEnabled(KMF_TOPLAYER));
    EXPECT_EQ(0, Jog().IsGlobalLayerEnabled(KMF_TOPLAYER));

    // Both managers hold the record: IsKeyHandled, which needs it, answers.
    ASSERT_EQ(1, RegisterWith(Keyboard(), TEXT("Editor")));
    ASSERT_EQ(1, RegisterWith(Jog(), TEXT("Editor")));
    ASSERT_EQ(1, Keyboard().SetKeyCode(TEXT("Editor"), 0, nullptr, 0x41, 5));
    ASSERT_EQ(1, Jog().SetKeyCode(TEXT("Editor"), 0, nullptr, 0x41, 6));
    // IsKeyHandled is given no module name; it is the focus module that selects the key map. The
    // same key carries 5 in one manager and 6 in the other, so an answer from the wrong list would
    // show.
    RefHost_SetFocusModule(TEXT("Editor"));
    EXPECT_EQ(5, Keyboard().IsKeyHandled(0x0100, 0x41, 0));
    EXPECT_EQ(6, Jog().IsKeyHandled(WM_JOGKEY, 0x41, 0));
}

TEST_F(EntryPointsTest, InitMapperWithoutARecordCreatesNothingAndForgetsTheOldRecord)
{
    // The pointer starts out set, so the null below comes from the refused call.
    g_pMain = &m_host;
    EXPECT_EQ(0, InitMapper(nullptr));
    EXPECT_EQ(nullptr, g_pMain);
}

TEST_F(EntryPointsTest, EachCallReportsWhetherItFoundAKeyboardManager)
{
    enum class Call { Init, Unregister, Remove };
    struct Step {
        Call call;
        int expected;
        bool managersAfter;
    };
    // The steps share one record, and each starts from what the one before left. UnregisterMapper
    // answers 1 and keeps both managers; RemoveMapper answers 1 once and then 0, since the slot is
    // empty after it.
    const Step steps[] = {
        {Call::Unregister, 0, false}, {Call::Remove, 0, false}, {Call::Init, 1, true},
        {Call::Unregister, 1, true},  {Call::Remove, 1, false}, {Call::Remove, 0, false},
        {Call::Unregister, 0, false}, {Call::Init, 1, true},    {Call::Remove, 1, false},
    };
    const char* const names[] = {"InitMapper", "UnregisterMapper", "RemoveMapper"};
    int index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(::testing::Message() << "step " << index++ << ": " << names[static_cast<int>(step.call)]);
        const int result = step.call == Call::Init         ? InitMapper(&m_host)
                           : step.call == Call::Unregister ? UnregisterMapper(&m_host)
                                                           : RemoveMapper(&m_host);
        EXPECT_EQ(step.expected, result);
        EXPECT_EQ(step.managersAfter, m_host.pKeyMapManager != nullptr);
        EXPECT_EQ(step.managersAfter, m_host.pJogKeyMapManager != nullptr);
    }
    EXPECT_EQ(&m_host, g_pMain) << "RemoveMapper keeps the record";
}

TEST_F(EntryPointsTest, ANullRecordIsRefusedByEveryCall)
{
    ASSERT_EQ(1, InitMapper(&m_host));
    // The library is running and g_pMain is set, yet a null record is not replaced by the global
    // one.
    EXPECT_EQ(0, UnregisterMapper(nullptr));
    EXPECT_EQ(0, RemoveMapper(nullptr));
    EXPECT_NE(nullptr, m_host.pKeyMapManager);
}

TEST_F(EntryPointsTest, UnregisterMapperEmptiesTheKeyboardManagerOnly)
{
    ASSERT_EQ(1, InitMapper(&m_host));
    // Both managers get the same contents, so a difference after the call comes from
    // UnregisterMapper alone.
    for (CBaseKeyMapManager* manager : {&Keyboard(), &Jog()}) {
        ASSERT_EQ(1, RegisterWith(*manager, TEXT("Editor")));
        ASSERT_EQ(1, manager->SetKeyCode(TEXT("Editor"), 0, nullptr, 0x41, 7));
        ASSERT_EQ(1, manager->SetKeyCode(TEXT("TopLayer"), 0, TEXT("Editor"), 0x42, 8));
        manager->EnableGlobalLayer(KMF_TOPLAYER | KMF_BOTTOMLAYER, TRUE);
    }
    CKeyMapManager* const keyboard = m_host.pKeyMapManager;
    CJogKeyMapManager* const jog = m_host.pJogKeyMapManager;

    ASSERT_EQ(1, UnregisterMapper(&m_host));
    EXPECT_EQ(keyboard, m_host.pKeyMapManager) << "the manager stays";
    EXPECT_EQ(jog, m_host.pJogKeyMapManager);
    EXPECT_THAT(ListedNames<CKeyMapManager>(), IsEmpty());
    EXPECT_EQ(0u, Keyboard().GetCmdFromVKeyCode(TEXT("Editor"), 0, 0x41, nullptr, 0));
    EXPECT_EQ(0, Keyboard().IsGlobalLayerEnabled(KMF_TOPLAYER));
    EXPECT_EQ(0, Keyboard().IsGlobalLayerEnabled(KMF_BOTTOMLAYER));

    EXPECT_THAT(ListedNames<CJogKeyMapManager>(), ElementsAre(W("Editor"), W("TopLayer")));
    EXPECT_EQ(7u, Jog().GetCmdFromVKeyCode(TEXT("Editor"), 0, 0x41, nullptr, 0));
    EXPECT_EQ(8u, Jog().GetCmdFromVKeyCode(TEXT("TopLayer"), 0, 0x42, nullptr, 0));
    EXPECT_EQ(1, Jog().IsGlobalLayerEnabled(KMF_TOPLAYER));
    EXPECT_EQ(0, RegisterWith(Jog(), TEXT("Editor"))) << "still registered";

    // The emptied manager takes registrations again without another InitMapper, top layer
    // included.
    ASSERT_EQ(1, RegisterWith(Keyboard(), TEXT("Editor")));
    EXPECT_THAT(ListedNames<CKeyMapManager>(), ElementsAre(W("Editor"), W("TopLayer")));
}

TEST_F(EntryPointsTest, RemoveMapperDeletesEveryKeyMapOfBothManagers)
{
    ASSERT_EQ(1, InitMapper(&m_host));
    for (CBaseKeyMapManager* manager : {&Keyboard(), &Jog()}) {
        ASSERT_EQ(1, RegisterWith(*manager, TEXT("Editor")));
        ASSERT_EQ(1, RegisterWith(*manager, TEXT("Viewer")));
    }
    m_trace.clear();
    ASSERT_EQ(1, RemoveMapper(&m_host));
    EXPECT_EQ(nullptr, m_host.pKeyMapManager);
    EXPECT_EQ(nullptr, m_host.pJogKeyMapManager);
    EXPECT_THAT(ListedNames<CKeyMapManager>(), IsEmpty());
    EXPECT_THAT(ListedNames<CJogKeyMapManager>(), IsEmpty());
    // One line for each manager, and no ClearMapperCache line, since nothing turned the cache on
    // here.
    EXPECT_THAT(m_trace, ElementsAre(W("Unregister All Modules!!\r\n"), W("Unregister All Modules!!\r\n")));

    // A new start begins from scratch.
    ASSERT_EQ(1, InitMapper(&m_host));
    ASSERT_EQ(1, RegisterWith(Jog(), TEXT("Editor")));
    EXPECT_THAT(ListedNames<CJogKeyMapManager>(), ElementsAre(W("Editor"), W("TopLayer")));
}

// Takes a manager out of its slot the way RemoveMapper would.
template <class Manager>
void DropManager(Manager*& slot)
{
    // The key maps stand in a list that outlives the object, so they have to be released while
    // there is still a manager to do it.
    slot->UnregisterAll();
    delete slot;
    slot = nullptr;
}

TEST_F(EntryPointsTest, RemoveMapperNeedsTheKeyboardManagerButNotTheJogManager)
{
    ASSERT_EQ(1, InitMapper(&m_host));
    ASSERT_EQ(1, RegisterWith(Jog(), TEXT("Editor")));
    DropManager(m_host.pKeyMapManager);
    CJogKeyMapManager* const jog = m_host.pJogKeyMapManager;
    EXPECT_EQ(0, RemoveMapper(&m_host));
    EXPECT_EQ(jog, m_host.pJogKeyMapManager) << "left alone";
    EXPECT_THAT(ListedNames<CJogKeyMapManager>(), ElementsAre(W("Editor"), W("TopLayer")));
    // Needed before the next InitMapper, which would overwrite the slot and lose the manager.
    DropManager(m_host.pJogKeyMapManager);

    // The other way round: an empty jog slot is skipped.
    ASSERT_EQ(1, InitMapper(&m_host));
    DropManager(m_host.pJogKeyMapManager);
    EXPECT_EQ(1, RemoveMapper(&m_host));
    EXPECT_EQ(nullptr, m_host.pKeyMapManager);
}

TEST_F(EntryPointsTest, RemoveMapperClearsTheSettingsCacheAlsoWithoutModules)
{
    WriteFile(UserFile(), "[KEYBOARD_Editor]\r\nNONE_DW=1\r\n");
    ASSERT_EQ(1, InitMapper(&m_host));
    MapperCacheUserProfile(1);
    const auto readCount = [] {
        // Starts at 0, so a read that finds nothing cannot be mistaken for 1 or 2.
        DWORD count = 0;
        XReadSetting(2, 0, nullptr, TEXT("KEYBOARD_Editor"), TEXT("NONE"), 0, &count, sizeof count);
        return count;
    };
    EXPECT_EQ(1u, readCount());
    EXPECT_NE(0u, m_host.dwSettingsTick);
    // Changed behind the cache's back: 1 still means the cached copy, 2 would mean the file.
    WriteFile(UserFile(), "[KEYBOARD_Editor]\r\nNONE_DW=2\r\n");
    EXPECT_EQ(1u, readCount()) << "answered from the cached copy";
    m_trace.clear();

    ASSERT_EQ(1, RemoveMapper(&m_host));
    EXPECT_EQ(0u, m_host.dwSettingsTick);
    EXPECT_THAT(m_trace, ::testing::Contains(W("ClearMapperCache\r\n")));
    EXPECT_EQ(2u, readCount()) << "the file is read afresh";
}

}  // namespace

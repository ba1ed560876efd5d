// Queries, editing and persistence by key map name: what the command buffer
// receives, which edits are refused, and what reload, save and restore do to
// one key map or to all.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/manager/manager_fixture.h"
#include "tests/tools/held_lock_file.h"

namespace {

using kmtest::W;
using ::testing::HasSubstr;
using ::testing::Not;

// Each test starts from the same two settings files and the key maps that SetUp registers from
// them, then works through Host() by key map name and modifier index. Assignments exist in three
// places: the factory file, the user file and memory. SetKeyCode and RemoveCmdAtVKey change
// memory, SaveKeyMaps carries it to the user file, ReloadKeyMaps reads it back, and
// RestoreFactorySettings takes the factory values. The tests tell these apart by giving the
// Editor's 'A' a different command in each place.
constexpr UINT kCanary = 0x2A;  // fills name buffers, to see what was written

template <class UnderTest>
class EditingTest : public kmtest::ManagerFixtureOf<UnderTest> {
protected:
    // The base SetUp comes first because it creates the manager that Register uses. Both files are
    // written before the registrations, since the tests expect the assignments to be there without
    // a reload. In each entry the key and the command are hexadecimal, so 00000041:00000002 gives
    // 'A' command 2.
    void SetUp() override
    {
        kmtest::ManagerFixtureOf<UnderTest>::SetUp();
        // Factory: Editor 'A' NONE 1; user: Editor 'A' NONE 2, 'B' NONE 3; the
        // Viewer has factory assignments only; the top layer has a factory one.
        this->WriteFile(this->FactoryFile(),
                        this->Sections("[FACTORY_Editor]\r\nNONE_DW=1\r\nNONE_SZ=00000041:00000001;\r\n"
                                       "[FACTORY_Viewer]\r\nALT_DW=1\r\nALT_SZ=00000043:00000007;\r\n"
                                       "[FACTORY_TopLayer]\r\nNONE_DW=1\r\nNONE_SZ=Viewer 00000070:00000008;\r\n"));
        this->WriteFile(this->UserFile(),
                        this->Sections("[Editor]\r\nNONE_DW=2\r\nNONE_SZ=00000041:00000002;00000042:00000003;\r\n"));
        ASSERT_EQ(1, this->Register("Editor"));
        ASSERT_EQ(1, this->Register("Viewer"));
    }
};
TYPED_TEST_SUITE(EditingTest, kmtest::BothManagers, kmtest::ManagerName);

TYPED_TEST(EditingTest, TheNameBufferGetsTheOwnerAsTheKeyMapsClassSays)
{
    ASSERT_EQ(1, this->Host().SetKeyCode(TEXT("TopLayer"), 0, TEXT("Editor"), 'Q', 9));
    struct Case {
        const WCHAR* keyMap;
        UINT modifier;
        UINT key;
        UINT length;
        UINT expectedCmd;
        const char* expectedBuffer;  // null: untouched
    };
    // The command and the buffer are separate results. With length 4 the buffer holds three
    // characters and the terminator, "Edi", while the command is still 2; with length 0 nothing is
    // written and the command is 2 as well. Index 8 lies past the last modifier, and "editor"
    // misses because names are compared with regard to case.
    const Case cases[] = {
        {TEXT("Editor"), 0, 'A', 100, 2, "Editor"},
        {TEXT("Editor"), 0, 'Z', 100, 0, "Editor"},  // a module writes its own name also without an assignment
        {TEXT("Editor"), 0, 'A', 4, 2, "Edi"},       // cut and terminated
        {TEXT("Editor"), 0, 'A', 0, 2, nullptr},
        {TEXT("Editor"), 8, 'A', 100, 0, nullptr},
        {TEXT("TopLayer"), 0, 'Q', 100, 9, "Editor"},
        {TEXT("TopLayer"), 0, 'Z', 100, 0, nullptr},  // a layer writes only an assignment's owner
        {TEXT("Unknown"), 0, 'A', 100, 0, nullptr},
        {TEXT("editor"), 0, 'A', 100, 0, nullptr},
        {nullptr, 0, 'A', 100, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.keyMap ? kmtest::Narrow(c.keyMap) : "null") << ", modifier "
                                          << c.modifier << ", key " << c.key << ", length " << c.length);
        // One element more than the capacity, so that buffer[c.length] can still be read when the
        // length is 100.
        WCHAR buffer[KM_MODULE_NAME_CAPACITY + 1];
        std::fill(std::begin(buffer), std::end(buffer), WCHAR(kCanary));
        EXPECT_EQ(c.expectedCmd, this->Host().GetCmdFromVKeyCode(c.keyMap, c.modifier, c.key, buffer, c.length));
        if (c.expectedBuffer == nullptr) {
            EXPECT_TRUE(std::all_of(std::begin(buffer), std::end(buffer), [](WCHAR ch) { return ch == kCanary; }));
        } else {
            EXPECT_EQ(W(c.expectedBuffer), keymap::WideString(buffer));
        }
        // For length 4 the terminator stands in buffer[3] and buffer[4] must keep the fill value;
        // for length 0 even buffer[0] must.
        EXPECT_EQ(WCHAR(kCanary), buffer[c.length]) << "written past the given length";
    }
    // A null buffer with a length only gives the command.
    EXPECT_EQ(2u, this->Host().GetCmdFromVKeyCode(TEXT("Editor"), 0, 'A', nullptr, 100));
}

TYPED_TEST(EditingTest, AssignmentsAreStoredAndRemovedByNameAndModifierIndex)
{
    struct Case {
        const char* what;
        const WCHAR* keyMap;
        UINT modifier;
        const WCHAR* owner;
        int expectedSet;
    };
    const Case cases[] = {
        {"a module under the last index", TEXT("Editor"), 7, nullptr, 1},
        {"an index past the last", TEXT("Editor"), 8, nullptr, 0},
        {"a module ignores the owner", TEXT("Editor"), 3, TEXT("Anything"), 1},
        {"a layer with an owner", TEXT("TopLayer"), 1, TEXT("Viewer"), 1},
        {"a layer without an owner", TEXT("TopLayer"), 1, nullptr, 0},
        {"an unknown key map", TEXT("Unknown"), 0, nullptr, 0},
        {"a null name", nullptr, 0, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A refused assignment must leave no trace, so the same expectedSet also serves for the
        // first removal: 1 and then 0 for a stored key, 0 both times for a refused one. Each case
        // removes what it stored, which lets several cases use 'K' in the same key map.
        EXPECT_EQ(c.expectedSet, this->Host().SetKeyCode(c.keyMap, c.modifier, c.owner, 'K', 20));
        EXPECT_EQ(c.expectedSet != 0 ? 20u : 0u, this->Command(c.keyMap, c.modifier, 'K'));
        EXPECT_EQ(c.expectedSet, this->Host().RemoveCmdAtVKey(c.keyMap, c.modifier, 'K'));
        EXPECT_EQ(0, this->Host().RemoveCmdAtVKey(c.keyMap, c.modifier, 'K')) << "nothing left to remove";
        EXPECT_EQ(0u, this->Command(c.keyMap, c.modifier, 'K'));
    }
}

TYPED_TEST(EditingTest, ASecondAssignmentOfAKeyReplacesTheFirst)
{
    ASSERT_EQ(1, this->Host().SetKeyCode(TEXT("Editor"), 2, nullptr, 'K', 20));
    ASSERT_EQ(1, this->Host().SetKeyCode(TEXT("Editor"), 2, nullptr, 'K', 21));
    EXPECT_EQ(21u, this->Command(TEXT("Editor"), 2, 'K'));
    // A single removal has to leave the key empty. If the second assignment had been put beside
    // the first, command 20 would show again here.
    EXPECT_EQ(1, this->Host().RemoveCmdAtVKey(TEXT("Editor"), 2, 'K'));
    EXPECT_EQ(0u, this->Command(TEXT("Editor"), 2, 'K'));
}

TYPED_TEST(EditingTest, ReloadDiscardsUnsavedEditsAndKeepsSavedOnes)
{
    // Neither edit is saved. The user file still gives the Editor's 'A' command 2 and has no
    // section for the Viewer, so a reload of either key map must lose its edit.
    ASSERT_EQ(1, this->Host().SetKeyCode(TEXT("Editor"), 0, nullptr, 'A', 30));
    ASSERT_EQ(1, this->Host().SetKeyCode(TEXT("Viewer"), 0, nullptr, 'V', 31));
    this->Host().ReloadKeyMaps(TEXT("Editor"));
    EXPECT_EQ(2u, this->Command(TEXT("Editor"), 0, 'A')) << "the unsaved edit is gone";
    EXPECT_EQ(31u, this->Command(TEXT("Viewer"), 0, 'V')) << "another key map is not reloaded";

    ASSERT_EQ(1, this->Host().SetKeyCode(TEXT("Editor"), 0, nullptr, 'A', 30));
    // Only the Editor is saved, so the reload of all key maps that follows keeps its 30 and drops
    // the Viewer's 31, which was left in memory by the first half of the test.
    this->Host().SaveKeyMaps(TEXT("Editor"));
    this->Host().ReloadKeyMaps(nullptr);
    EXPECT_EQ(30u, this->Command(TEXT("Editor"), 0, 'A')) << "the saved edit stays";
    EXPECT_EQ(0u, this->Command(TEXT("Viewer"), 0, 'V')) << "reloading all reloads the Viewer too";

    this->Host().ReloadKeyMaps(TEXT("Unknown"));
    EXPECT_EQ(30u, this->Command(TEXT("Editor"), 0, 'A'));
}

TYPED_TEST(EditingTest, SavingOneKeyMapWritesOnlyItsSectionAndNullSavesEvery)
{
    ASSERT_EQ(1, this->Host().SetKeyCode(TEXT("Viewer"), 0, nullptr, 'V', 31));
    this->Host().SaveKeyMaps(TEXT("Viewer"));
    std::string saved = this->ReadFile(this->UserFile());
    // 'V' is 0x56 and command 31 is 0x1F, each written as eight hexadecimal digits.
    EXPECT_THAT(saved, HasSubstr("00000056:0000001F;"));
    EXPECT_THAT(saved, Not(HasSubstr(this->Sections("[TopLayer]"))));

    // The top layer was never edited, yet its factory assignment now goes to the user file. The
    // Editor's two entries are looked for one by one, so their order in the section does not
    // matter.
    this->Host().SaveKeyMaps(nullptr);
    saved = this->ReadFile(this->UserFile());
    EXPECT_THAT(saved, HasSubstr(this->Sections("[TopLayer]")));
    EXPECT_THAT(saved, HasSubstr("Viewer 00000070:00000008;"));
    EXPECT_THAT(saved, HasSubstr("00000041:00000002;"));
    EXPECT_THAT(saved, HasSubstr("00000042:00000003;"));
}

// The store's wait is ten seconds, the same for both families: one runs it.
using KeyboardEditingTest = EditingTest<kmtest::KeyboardManagerUnderTest>;

TEST_F(KeyboardEditingTest, ALockAnotherProgramKeepsCostsASaveOfEveryKeyMapOneWait)
{
    for (const char* name : {"Editor", "Viewer"}) {
        ASSERT_EQ(1, Host().SetKeyCode(W(name).c_str(), 0, nullptr, 'Q', 40));
    }
    const std::string before = ReadFile(UserFile());
    const kmtest::HeldLockFile otherProgram(std::filesystem::path(UserFile()) += ".lock");
    ASSERT_TRUE(otherProgram.Held());
    ResetHost();

    Host().SaveKeyMaps(nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    // Three key maps (two modules and the top layer), one wait.
    EXPECT_EQ(std::count_if(m_trace.begin(), m_trace.end(),
                            [](const kmtest::TraceLine& line) {
                                return line.text.find("Settings.ini.lock") != std::string::npos;
                            }),
              1);
    EXPECT_EQ(ReadFile(UserFile()), before);
}

TYPED_TEST(EditingTest, RestoreTakesTheFactoryAssignmentsInMemoryOnly)
{
    // Kept for the comparison at the end, which shows that no restore on the way touched the user
    // file.
    const std::string userBefore = this->ReadFile(this->UserFile());
    ASSERT_EQ(1, this->Host().SetKeyCode(TEXT("Viewer"), 0, nullptr, 'V', 31));

    // 'A' goes from the user's 2 to the factory's 1. 'B' has no factory assignment, so it
    // disappears instead of keeping the user's 3.
    this->Host().RestoreFactorySettings(TEXT("Editor"));
    EXPECT_EQ(1u, this->Command(TEXT("Editor"), 0, 'A'));
    EXPECT_EQ(0u, this->Command(TEXT("Editor"), 0, 'B'));
    EXPECT_EQ(31u, this->Command(TEXT("Viewer"), 0, 'V')) << "only the named key map is restored";

    this->Host().RestoreFactorySettings(TEXT("Unknown"));
    EXPECT_EQ(31u, this->Command(TEXT("Viewer"), 0, 'V'));

    ASSERT_EQ(1, this->Host().SetKeyCode(TEXT("TopLayer"), 0, TEXT("Editor"), 'T', 40));
    // Null restores the layers along with the modules: the added 'T' goes and the factory's 0x70
    // stays. The Viewer's 'C' is read at index 3, which is where its ALT section is stored.
    this->Host().RestoreFactorySettings(nullptr);
    EXPECT_EQ(0u, this->Command(TEXT("Viewer"), 0, 'V'));
    EXPECT_EQ(7u, this->Command(TEXT("Viewer"), 3, 'C'));
    EXPECT_EQ(0u, this->Command(TEXT("TopLayer"), 0, 'T'));
    EXPECT_EQ(8u, this->Command(TEXT("TopLayer"), 0, 0x70));

    EXPECT_EQ(userBefore, this->ReadFile(this->UserFile())) << "nothing was saved";
    // Memory holds factory values at this point, so the 2 can only come from the user file.
    this->Host().ReloadKeyMaps(nullptr);
    EXPECT_EQ(2u, this->Command(TEXT("Editor"), 0, 'A')) << "the user's assignments come back";
}

}  // namespace

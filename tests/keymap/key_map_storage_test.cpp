// Key maps in the settings files: the exact stored texts, loading with the
// factory fallback table by table, restoring, and lists edited by hand, with
// the profile cache off and on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "keyboard/keyboard_key_maps.h"
#include "refhost/reference_host.h"
#include "tests/keymap/key_map_fixture.h"

namespace {

using keymap::WideString;
using kmtest::W;
using ::testing::HasSubstr;
using ::testing::Not;

// Gives upper-case hex without leading zeros, so 0x12C becomes "12C". The cast is needed because
// DWORD is an unsigned long on Windows while %X takes an unsigned int.
std::string Hex(DWORD value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%X", static_cast<unsigned>(value));
    return text;
}

// A table's assignments in iteration order: "1B=5 41=12C", or "M:70=10" with owners.
std::string Describe(const keyboard::CModuleKeyMap::Table& table)
{
    std::string text;
    // The separator depends on text still being empty, so an empty table gives "" and no trailing
    // blank has to be cut off.
    table.ForEach([&text](DWORD key, DWORD cmd) { text += (text.empty() ? "" : " ") + Hex(key) + "=" + Hex(cmd); });
    return text;
}

// The overload for tables with owners. Narrow turns each non-ASCII character of an owner into '?',
// so owners in these tests have to be ASCII to be told apart.
std::string Describe(const keyboard::CGlobalKeyMap::Table& table)
{
    std::string text;
    table.ForEach([&text](DWORD key, const keymap::KeyCommandEntry& entry) {
        text += (text.empty() ? "" : " ") + kmtest::Narrow(entry.szModule) + ":" + Hex(key) + "=" + Hex(entry.dwCmd);
    });
    return text;
}

// The arguments for MapperCacheUserProfile, off first. Each loop over them switches the cache off
// again at the end of a round, so no round starts with values cached by the one before.
constexpr int kCacheModes[] = {0, 1};

// Adds two helpers to the settings folder of KeyMapFixture. The tests compare at three levels: the
// bytes of the file, a single table through LoadTable, and a whole key map through LoadKeyMap and
// GetCmdFromVKeyCode.
class KeyMapStorageTest : public kmtest::KeyMapFixture {
protected:
    // The user's table of a modifier index as LoadTable reads it, and its result.
    template <class KeyMap>
    std::string LoadUserTable(const WCHAR* name, UINT modifier, int* result = nullptr)
    {
        // The key map only lends its LoadTable. The entries go into the separate table below, so
        // what comes back is the user's section alone, without the factory fallback that
        // LoadKeyMap adds.
        KeyMap keyMap(0, nullptr, name, nullptr, 0);
        typename KeyMap::Table table;
        // The result is 0 when the stored count is 0 and 1 when a count other than 0 is stored,
        // even if no entry could be read. LoadKeyMap's fallback follows the same distinction.
        const int loaded = keyMap.LoadTable(name, modifier, table);
        if (result) {
            *result = loaded;
        }
        return Describe(table);
    }

    // The factory section of "Editor": commands 1, 2, 3 for key 0x41 under
    // NONE, SHIFT and CTRL; nothing for the other combinations.
    void WriteEditorFactory() const
    {
        WriteFile(FactoryFile(),
                  "[KEYBOARD_FACTORY_Editor]\r\n"
                  "NONE_DW=1\r\nNONE_SZ=00000041:00000001;\r\n"
                  "SHIFT_DW=1\r\nSHIFT_SZ=00000041:00000002;\r\n"
                  "CTRL_DW=1\r\nCTRL_SZ=00000041:00000003;\r\n");
    }
};

TEST_F(KeyMapStorageTest, SavesTheExactListTexts)
{
    keyboard::CModuleKeyMap module(0, nullptr, TEXT("Editor"), nullptr, 0);
    // 0x41 is stored before 0x1B, yet the saved list below begins with 1B. Lists follow the
    // table's buckets, (key >> 4) % 17, which gives 1 for 0x1B and 4 for 0x41.
    ASSERT_EQ(module.SetKeyCode(nullptr, 0, 0x41, 0x12C), 1);
    ASSERT_EQ(module.SetKeyCode(nullptr, 0, 0x1B, 5), 1);
    module.SaveKeyMap();
    keyboard::CGlobalKeyMap global(0, nullptr, TEXT("TopLayer"), nullptr, 0x10000);
    ASSERT_EQ(global.SetKeyCode(TEXT("M"), 0, 0x70, 0x10), 1);
    global.SaveKeyMap();

    const std::string file = ReadFile(UserFile());
    EXPECT_THAT(file, HasSubstr("[KEYBOARD_Editor]\r\n"));
    EXPECT_THAT(file, HasSubstr("\r\nNONE_DW=2\r\n"));
    // Key and command are written as eight upper-case hex digits each, joined by ':' and closed by
    // ';'. The count in NONE_DW is the number of these entries.
    EXPECT_THAT(file, HasSubstr("\r\nNONE_SZ=0000001B:00000005;00000041:0000012C;\r\n"));
    EXPECT_THAT(file, HasSubstr("[KEYBOARD_TopLayer]\r\n"));
    // In a global key map the owner and one blank stand in front of the key. The reader depends on
    // exactly this blank; a tab in its place counts as damage in the hand-edited cases below.
    EXPECT_THAT(file, HasSubstr("\r\nNONE_SZ=M 00000070:00000010;\r\n"));
    for (const char* name : {"SHIFT", "CTRL", "ALT", "SHIFTCTRL", "SHIFTALT", "CTRLALT", "SHIFTCTRLALT"}) {
        SCOPED_TRACE(name);
        // The leading line break matters: without it "CTRL_DW=0" would also be found inside
        // "SHIFTCTRL_DW=0". An empty table still gets its count, but no list.
        EXPECT_THAT(file, HasSubstr(std::string("\r\n") + name + "_DW=0\r\n"));
        EXPECT_THAT(file, Not(HasSubstr(std::string("\r\n") + name + "_SZ")));
    }
    EXPECT_EQ(ReadFile(FactoryFile()), "") << "nothing is written for all users";
}

TEST_F(KeyMapStorageTest, SavedTablesReadBackWithTheCacheOffAndOn)
{
    keyboard::CModuleKeyMap module(0, nullptr, TEXT("Editor"), nullptr, 0);
    ASSERT_EQ(module.SetKeyCode(nullptr, 0, 0x41, 0x12C), 1);
    ASSERT_EQ(module.SetKeyCode(nullptr, 0, 0x1B, 5), 1);
    // The last modifier index with the largest key and command: all 32 bits must survive the eight
    // hex digits.
    ASSERT_EQ(module.SetKeyCode(nullptr, 7, 0xFFFFFFFF, 0xFFFFFFFF), 1);
    // Command 0 is stored as an assignment of its own and comes back as "70=0". GetCmdFromVKeyCode
    // could not show this, since it also returns 0 for a key without an assignment.
    ASSERT_EQ(module.SetKeyCode(nullptr, 3, 0x70, 0), 1);
    module.SaveKeyMap();
    // An owner with '[' stands before further values of its section.
    keyboard::CGlobalKeyMap global(0, nullptr, TEXT("TopLayer"), nullptr, 0x10000);
    ASSERT_EQ(global.SetKeyCode(TEXT("Mix[2]"), 0, 0x70, 0x10), 1);
    ASSERT_EQ(global.SetKeyCode(TEXT("M"), 1, 0x71, 0x11), 1);
    ASSERT_EQ(global.SetKeyCode(TEXT("M"), 5, 0x72, 0x12), 1);
    global.SaveKeyMap();

    // One expected text for each modifier index, 0 to 7, in the order NONE, SHIFT, CTRL, ALT,
    // SHIFTCTRL, SHIFTALT, CTRLALT, SHIFTCTRLALT.
    const char* const moduleTables[] = {"1B=5 41=12C", "", "", "70=0", "", "", "", "FFFFFFFF=FFFFFFFF"};
    const char* const globalTables[] = {"Mix[2]:70=10", "M:71=11", "", "", "", "M:72=12", "", ""};
    for (const int cache : kCacheModes) {
        SCOPED_TRACE(cache ? "cache on" : "cache off");
        MapperCacheUserProfile(cache);
        for (UINT modifier = 0; modifier < 8; ++modifier) {
            SCOPED_TRACE(modifier);
            EXPECT_EQ(LoadUserTable<keyboard::CModuleKeyMap>(TEXT("Editor"), modifier), moduleTables[modifier]);
            EXPECT_EQ(LoadUserTable<keyboard::CGlobalKeyMap>(TEXT("TopLayer"), modifier), globalTables[modifier]);
        }
        // The same data once more through LoadKeyMap, which has to put each table under its own
        // modifier index and keep the owner with the command.
        keyboard::CGlobalKeyMap loaded(0, nullptr, TEXT("TopLayer"), nullptr, 0x10000);
        loaded.LoadKeyMap();
        WCHAR owner[100] = {};
        EXPECT_EQ(loaded.GetCmdFromVKeyCode(0, 0x70, owner, 100), 0x10u);
        EXPECT_EQ(WideString(owner), W("Mix[2]"));
        EXPECT_EQ(loaded.GetCmdFromVKeyCode(5, 0x72, owner, 100), 0x12u);
        MapperCacheUserProfile(0);
    }
}

TEST_F(KeyMapStorageTest, SavingClearsTheCacheSoThatTheNextLoadSeesTheSave)
{
    MapperCacheUserProfile(1);
    keyboard::CModuleKeyMap module(0, nullptr, TEXT("Editor"), nullptr, 0);
    // This load runs with the cache on and before anything is stored, so the cache may now hold
    // the section as empty. If SaveKeyMap left that in place, the reload below would find 0
    // instead of 9.
    module.LoadKeyMap();
    ASSERT_EQ(module.SetKeyCode(nullptr, 2, 0x41, 9), 1);
    module.SaveKeyMap();

    keyboard::CModuleKeyMap reloaded(0, nullptr, TEXT("Editor"), nullptr, 0);
    reloaded.LoadKeyMap();
    EXPECT_EQ(reloaded.GetCmdFromVKeyCode(2, 0x41, nullptr, 0), 9u);
}

// One expected answer of GetCmdFromVKeyCode. A cmd of 0 means that the key has no assignment under
// that modifier.
struct LookupCase {
    UINT modifier;
    UINT key;
    UINT cmd;
};

TEST_F(KeyMapStorageTest, LoadFallsBackToTheFactorySectionTableByTable)
{
    WriteEditorFactory();
    // SHIFT has a count of 0 next to a list that is not empty. The count decides: the list is
    // ignored and the factory's SHIFT table is loaded, so key 0x41 gives 2 and key 0x42 gives 0.
    WriteFile(UserFile(),
              "[KEYBOARD_Editor]\r\n"
              "NONE_DW=1\r\nNONE_SZ=00000042:00000011;\r\n"
              "SHIFT_DW=0\r\nSHIFT_SZ=00000042:00000012;\r\n"
              "ALT_DW=1\r\nALT_SZ=00000042:00000014;\r\n");
    const LookupCase expected[] = {
        {0, 0x42, 0x11}, {0, 0x41, 0},     // user table, no factory entry mixed in
        {1, 0x41, 2},    {1, 0x42, 0},     // user count 0: factory table
        {2, 0x41, 3},                      // no user values: factory table
        {3, 0x42, 0x14}, {3, 0x41, 0},     // user table, no factory table exists
        {4, 0x41, 0},                      // neither
        {0, 0x99, 0x77},                   // loading adds to what the table held
    };
    for (const int cache : kCacheModes) {
        SCOPED_TRACE(cache ? "cache on" : "cache off");
        MapperCacheUserProfile(cache);
        keyboard::CModuleKeyMap module(0, nullptr, TEXT("Editor"), nullptr, 0);
        // Set before loading and expected afterwards, because LoadKeyMap does not empty the tables
        // first. RestoreFactorySettings does replace them, as its own test below shows.
        ASSERT_EQ(module.SetKeyCode(nullptr, 0, 0x99, 0x77), 1);
        module.LoadKeyMap();
        for (const LookupCase& c : expected) {
            EXPECT_EQ(module.GetCmdFromVKeyCode(c.modifier, c.key, nullptr, 0), c.cmd)
                << "modifier " << c.modifier << ", key " << Hex(c.key);
        }
        MapperCacheUserProfile(0);
    }
}

TEST_F(KeyMapStorageTest, CountWithoutListLoadsNothingAndNoFactoryTable)
{
    WriteEditorFactory();
    // NONE claims three entries but has no list, and SHIFT has no values at all. The two must end
    // differently: NONE counts as the user's own table, SHIFT as missing.
    WriteFile(UserFile(), "[KEYBOARD_Editor]\r\nNONE_DW=3\r\n");
    for (const int cache : kCacheModes) {
        SCOPED_TRACE(cache ? "cache on" : "cache off");
        MapperCacheUserProfile(cache);
        int result = -1;
        EXPECT_EQ(LoadUserTable<keyboard::CModuleKeyMap>(TEXT("Editor"), 0, &result), "");
        EXPECT_EQ(result, 1);
        keyboard::CModuleKeyMap module(0, nullptr, TEXT("Editor"), nullptr, 0);
        module.LoadKeyMap();
        // The factory has command 1 for this key. It stays out because LoadTable returned 1 for
        // NONE, while SHIFT in the next check does fall back and gives 2.
        EXPECT_EQ(module.GetCmdFromVKeyCode(0, 0x41, nullptr, 0), 0u);
        EXPECT_EQ(module.GetCmdFromVKeyCode(1, 0x41, nullptr, 0), 2u);
        MapperCacheUserProfile(0);
    }
}

// Whatever owner a layer accepts, the store takes its list: an owner with '='
// once made the store refuse the list while the count was written, and the
// table then loaded empty, without its factory fallback, for good.
TEST_F(KeyMapStorageTest, EveryOwnerALayerAcceptsIsSavedWithItsWholeTable)
{
    keyboard::CGlobalKeyMap global(0, nullptr, TEXT("TopLayer"), nullptr, 0x10000);
    ASSERT_EQ(global.SetKeyCode(TEXT("x=y"), 0, 0x70, 1), 1);
    ASSERT_EQ(global.SetKeyCode(TEXT("Mix"), 0, 0x71, 2), 1);
    // An owner may even hold the ';' that closes an entry, so a reader that cut the list at every
    // ';' would break this one.
    ASSERT_EQ(global.SetKeyCode(TEXT("a;b[c]=d"), 1, 0x72, 3), 1);
    global.SaveKeyMap();
    for (const int cache : kCacheModes) {
        SCOPED_TRACE(cache ? "cache on" : "cache off");
        MapperCacheUserProfile(cache);
        // Both keys lie in bucket 7, where a new key goes to the front. The save therefore writes
        // Mix first, and loading in that order puts x=y in front again: one save and load reverses
        // the order within a bucket.
        EXPECT_EQ(LoadUserTable<keyboard::CGlobalKeyMap>(TEXT("TopLayer"), 0), "x=y:70=1 Mix:71=2");
        EXPECT_EQ(LoadUserTable<keyboard::CGlobalKeyMap>(TEXT("TopLayer"), 1), "a;b[c]=d:72=3");
        MapperCacheUserProfile(0);
    }
}

// A store that cannot take a table's list must not be handed its count: the
// stored pair stays as it was, the save of that key map stops there, and the
// host's trace says which table was not written.
TEST_F(KeyMapStorageTest, ATableTheStoreCannotWriteKeepsItsStoredCountAndTellsTheTrace)
{
    std::vector<std::string> trace;
    RefHost_SetTraceSink(
        [](void* context, UINT channel, UINT level, const WCHAR* line) {
            static_cast<std::vector<std::string>*>(context)->push_back(std::to_string(channel) + "," +
                                                                        std::to_string(level) + " " +
                                                                        kmtest::Narrow(line));
        },
        &trace);
    // A folder where the settings file should be: no write can replace it.
    std::filesystem::create_directories(UserFile());
    keyboard::CModuleKeyMap module(0, nullptr, TEXT("Editor"), nullptr, 0);
    ASSERT_EQ(module.SetKeyCode(nullptr, 0, 0x41, 5), 1);
    module.SaveKeyMap();
    RefHost_SetTraceSink(nullptr, nullptr);

    std::vector<std::string> saveLines;
    std::copy_if(trace.begin(), trace.end(), std::back_inserter(saveLines),
                 [](const std::string& line) { return line.find("Save Key Map") != std::string::npos; });
    // The store cannot even read what stands there, so nothing is written.
    EXPECT_THAT(saveLines, ::testing::ElementsAre("10,2 Save Key Map [KEYBOARD_Editor] NONE: the stored count "
                                                  "could not be read, nothing was written\r\n"));
}

TEST_F(KeyMapStorageTest, RestoringReplacesEveryTableWithItsFactoryTableAndLeavesTheUserSection)
{
    WriteEditorFactory();
    const std::string user =
        "[KEYBOARD_Editor]\r\n"
        "NONE_DW=1\r\nNONE_SZ=00000042:00000011;\r\n"
        "ALT_DW=1\r\nALT_SZ=00000042:00000014;\r\n";
    WriteFile(UserFile(), user);
    keyboard::CModuleKeyMap module(0, nullptr, TEXT("Editor"), nullptr, 0);
    module.LoadKeyMap();
    ASSERT_EQ(module.GetCmdFromVKeyCode(3, 0x42, nullptr, 0), 0x14u);

    // The ALT table is the telling one: the factory has none, so restoring must leave it empty.
    // Key 0x42 there goes from 0x14 to 0.
    module.RestoreFactorySettings();
    const LookupCase expected[] = {{0, 0x41, 1}, {0, 0x42, 0}, {1, 0x41, 2}, {2, 0x41, 3}, {3, 0x42, 0}};
    for (const LookupCase& c : expected) {
        EXPECT_EQ(module.GetCmdFromVKeyCode(c.modifier, c.key, nullptr, 0), c.cmd)
            << "modifier " << c.modifier << ", key " << Hex(c.key);
    }
    // Restoring changes the key map in memory only. The user's section keeps its old tables, byte
    // for byte, until SaveKeyMap is called.
    EXPECT_EQ(ReadFile(UserFile()), user);
}

TEST_F(KeyMapStorageTest, SavingAnEmptyTableStoresCountZeroAndDeletesTheList)
{
    WriteEditorFactory();
    WriteFile(UserFile(), "[KEYBOARD_Editor]\r\nNONE_DW=1\r\nNONE_SZ=00000042:00000011;\r\n");
    keyboard::CModuleKeyMap empty(0, nullptr, TEXT("Editor"), nullptr, 0);
    // This key map was never loaded, so its tables are empty and saving overwrites the stored user
    // table with nothing. A caller that wants to keep the user's assignments has to load before it
    // saves.
    empty.SaveKeyMap();

    const std::string file = ReadFile(UserFile());
    EXPECT_THAT(file, HasSubstr("\r\nNONE_DW=0\r\n"));
    EXPECT_THAT(file, Not(HasSubstr("NONE_SZ")));
    int result = -1;
    EXPECT_EQ(LoadUserTable<keyboard::CModuleKeyMap>(TEXT("Editor"), 0, &result), "");
    // A stored count of 0 reads the same as no user table. A user who removes every assignment of
    // a combination therefore gets the factory table back at the next load, if there is one.
    EXPECT_EQ(result, 0);
    keyboard::CModuleKeyMap reloaded(0, nullptr, TEXT("Editor"), nullptr, 0);
    reloaded.LoadKeyMap();
    EXPECT_EQ(reloaded.GetCmdFromVKeyCode(0, 0x41, nullptr, 0), 1u) << "the factory table comes back";
    EXPECT_EQ(reloaded.GetCmdFromVKeyCode(0, 0x42, nullptr, 0), 0u);
}

// A user list as a hand edit may leave it, and what LoadTable makes of it:
// always result 1, the entries before the first damaged one, at most count.
struct HandEditedCase {
    std::string what;
    // Chooses both the section and the key map class: TopLayer with owners, or Editor without.
    bool global;
    // The digits as they stand in the file, read as hex.
    std::string count;
    std::string list;
    // The table as Describe prints it, so entries of one bucket appear in the reverse of their
    // order in the list: 41 then 42 reads "42=2 41=1".
    std::string loaded;
};

TEST_F(KeyMapStorageTest, HandEditedListsLoadTheirEntriesUpToTheFirstDamage)
{
    // 99 characters is the longest owner an entry may have. One more 'n' in front of entry99 makes
    // it 100, which counts as damage and ends the list there.
    const std::string name99(99, 'n');
    const std::string entry99 = name99 + " 00000070:00000001;";
    // Reading stops at the damage and does not skip over it. In "damaged second entry" the X in
    // 0000004X is no hex digit, so 41 is kept and 43 is lost although its own text is sound.
    const HandEditedCase cases[] = {
        {"more entries than the count", false, "2",
         "00000041:00000001;00000042:00000002;00000043:00000003;", "42=2 41=1"},
        {"the same key twice: the later wins", false, "2", "00000041:00000001;00000041:00000002;", "41=2"},
        {"fewer entries than the count", false, "5", "00000041:00000001;", "41=1"},
        {"damaged second entry", false, "3", "00000041:00000001;0000004X:00000002;00000043:00000003;", "41=1"},
        {"list ends inside an entry", false, "2", "00000041:00000001;00000042:000", "41=1"},
        {"damaged first entry", false, "1", "garbage", ""},
        {"blank before the entry", false, "1", " 00000041:00000001;", ""},
        {"lower-case digits", false, "1", "0000004a:0000012c;", "4A=12C"},
        {"count beyond any table", false, "FFFFFFFF", "00000041:00000001;00000042:00000002;", "42=2 41=1"},
        {"global entries", true, "2", "M 00000070:00000010;N 00000071:00000011;", "N:71=11 M:70=10"},
        {"owner of 100 characters", true, "2", "M 00000070:00000010;n" + entry99, "M:70=10"},
        {"tab after the owner", true, "1", "M\t00000070:00000010;", ""},
        {"no owner", true, "1", " 00000070:00000010;", ""},
        {"longest owners, more entries than the count", true, "2",
         entry99 + name99 + " 00000071:00000002;" + name99 + " 00000072:00000003;",
         name99 + ":71=2 " + name99 + ":70=1"},
        {"global count beyond any table", true, "FFFFFFFF", "M 00000070:00000010;", "M:70=10"},
    };
    for (const HandEditedCase& c : cases) {
        const char* section = c.global ? "TopLayer" : "Editor";
        // The file is replaced directly, past the store. This is why the cache must be off again
        // before the next case is written.
        WriteFile(UserFile(),
                  "[KEYBOARD_" + std::string(section) + "]\r\nNONE_DW=" + c.count + "\r\nNONE_SZ=" + c.list + "\r\n");
        for (const int cache : kCacheModes) {
            SCOPED_TRACE(c.what + (cache ? ", cache on" : ", cache off"));
            MapperCacheUserProfile(cache);
            int result = -1;
            const std::string loaded = c.global ? LoadUserTable<keyboard::CGlobalKeyMap>(TEXT("TopLayer"), 0, &result)
                                                : LoadUserTable<keyboard::CModuleKeyMap>(TEXT("Editor"), 0, &result);
            EXPECT_EQ(loaded, c.loaded);
            // Even "garbage" gives 1, so a damaged user list is not replaced by the factory table.
            EXPECT_EQ(result, 1);
            MapperCacheUserProfile(0);
        }
    }
}

TEST_F(KeyMapStorageTest, DamagedCountTakesAtMost65536Entries)
{
    std::string list;
    // The bound is inclusive: keys 0 to 65536 make 65537 entries, one more than may be loaded.
    for (DWORD key = 0; key <= 65536; ++key) {
        char entry[32];
        std::snprintf(entry, sizeof(entry), "%08X:00000001;", static_cast<unsigned>(key));
        list += entry;
    }
    WriteFile(UserFile(), "[KEYBOARD_Editor]\r\nNONE_DW=7FFFFFFF\r\nNONE_SZ=" + list + "\r\n");
    keyboard::CModuleKeyMap module(0, nullptr, TEXT("Editor"), nullptr, 0);
    keyboard::CModuleKeyMap::Table table;
    EXPECT_EQ(module.LoadTable(TEXT("Editor"), 0, table), 1);
    EXPECT_EQ(table.Count(), 65536u);
    // Entries are taken from the front of the list: 0xFFFF is the 65536th and the last to be
    // loaded, 0x10000 is the first to be left out.
    EXPECT_NE(table.Find(0xFFFF), nullptr);
    EXPECT_EQ(table.Find(0x10000), nullptr);
}

}  // namespace

// What a user saved survives a store that fails: a save stopped after any of
// its file replacements (a failed write, or the process killed there) reads
// as the old or the new key map, a failed save tells the host, and a read
// that fails is not taken for "nothing stored".
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "keyboard/keyboard_key_maps.h"
#include "refhost/reference_host.h"
#include "settings/settings_reader.h"
#include "tests/keymap/key_map_fixture.h"

namespace {

// Lets the first `allowed` calls of one kind go ahead, then fails every
// later one: from the disk's side, the same as a process that died after
// those calls.
struct FaultPlan {
    RefHostFileCall call = REFHOST_FILE_REPLACE;
    int allowed = 0;
    int seen = 0;

    static BOOL Decide(void* context, RefHostFileCall call, const WCHAR*)
    {
        auto* plan = static_cast<FaultPlan*>(context);
        if (call != plan->call) {
            return TRUE;
        }
        return plan->seen++ < plan->allowed ? TRUE : FALSE;
    }
};

class KeyMapSaveFaultsTest : public kmtest::KeyMapFixture {
protected:
    void TearDown() override
    {
        RefHost_SetFileFaultHook(nullptr, nullptr);
        RefHost_SetTraceSink(nullptr, nullptr);
        KeyMapFixture::TearDown();
    }

    // The "NONE" table as a host that starts now loads it.
    std::string Loaded()
    {
        MapperUserProfileTouched();
        keyboard::CModuleKeyMap fresh(0, nullptr, TEXT("Editor"), nullptr, 0);
        fresh.LoadKeyMap();
        return Describe(fresh);
    }

    static std::string Describe(keyboard::CModuleKeyMap& keyMap)
    {
        std::string text;
        for (const UINT key : {0x1Bu, 0x41u, 0x70u}) {
            const UINT cmd = keyMap.GetCmdFromVKeyCode(0, key, nullptr, 0);
            if (cmd != 0) {
                char entry[32];
                std::snprintf(entry, sizeof entry, "%s%X=%X", text.empty() ? "" : " ", key, cmd);
                text += entry;
            }
        }
        return text;
    }

    void Trace(std::vector<std::string>& lines)
    {
        RefHost_SetTraceSink(
            [](void* context, UINT, UINT, const WCHAR* line) {
                static_cast<std::vector<std::string>*>(context)->push_back(kmtest::Narrow(line));
            },
            &lines);
    }
};

// One table's save: its stored state before, the change, and how both read.
struct SaveCase {
    const char* name;
    const char* userBefore;  // the user's "NONE" values ("" for none)
    UINT removeKey;          // 0: none
    UINT setKey;             // 0: none
    UINT setCmd;
    const char* oldTable;  // how the table read before the save
    const char* newTable;  // how it reads after the whole save
};

// The factory assigns 0x70 = 9: a table that falls back to it reads "70=9".
// 0x1B lies before 0x41 in the table's order, so a grown list that the old
// count cuts short would read "1B=5" alone: neither old nor new.
const SaveCase kSaveCases[] = {
    {"grows", "NONE_DW=1\r\nNONE_SZ=00000041:0000012C;\r\n", 0, 0x1B, 5, "41=12C", "1B=5 41=12C"},
    {"shrinks", "NONE_DW=2\r\nNONE_SZ=0000001B:00000005;00000041:0000012C;\r\n", 0x1B, 0, 0, "1B=5 41=12C",
     "41=12C"},
    {"from empty", "", 0, 0x41, 0x12C, "70=9", "41=12C 70=9"},
    {"to empty", "NONE_DW=1\r\nNONE_SZ=00000041:0000012C;\r\n", 0x41, 0, 0, "41=12C", "70=9"},
    {"keeps its size", "NONE_DW=1\r\nNONE_SZ=00000041:0000012C;\r\n", 0x41, 0x1B, 5, "41=12C", "1B=5"},
};

TEST_F(KeyMapSaveFaultsTest, ASaveStoppedAfterAnyReplacementReadsAsTheOldOrTheNewTable)
{
    // A first save also writes the counts of the seven other tables.
    constexpr int kEveryReplacement = 100;
    for (const SaveCase& c : kSaveCases) {
        for (const int allowed : {0, 1, 2, kEveryReplacement}) {
            SCOPED_TRACE(std::string(c.name) + ", replacements that went ahead: " + std::to_string(allowed));
            WriteFile(FactoryFile(), "[KEYBOARD_FACTORY_Editor]\r\nNONE_DW=1\r\nNONE_SZ=00000070:00000009;\r\n");
            WriteFile(UserFile(), std::string("[KEYBOARD_Editor]\r\n") + c.userBefore);
            ASSERT_EQ(Loaded(), c.oldTable);

            keyboard::CModuleKeyMap keyMap(0, nullptr, TEXT("Editor"), nullptr, 0);
            keyMap.LoadKeyMap();
            if (c.removeKey != 0) {
                ASSERT_EQ(keyMap.RemoveCmdAtVKey(0, c.removeKey), 1);
            }
            if (c.setKey != 0) {
                ASSERT_EQ(keyMap.SetKeyCode(nullptr, 0, c.setKey, c.setCmd), 1);
            }
            FaultPlan plan{REFHOST_FILE_REPLACE, allowed};
            RefHost_SetFileFaultHook(&FaultPlan::Decide, &plan);
            keyMap.SaveKeyMap();
            const DWORD error = GetLastError();
            RefHost_SetFileFaultHook(nullptr, nullptr);

            const std::string loaded = Loaded();
            EXPECT_THAT(loaded, ::testing::AnyOf(c.oldTable, c.newTable));
            if (error == ERROR_SUCCESS) {
                EXPECT_EQ(loaded, c.newTable) << "a save reported as made must have made it";
            }
            if (allowed == kEveryReplacement) {
                EXPECT_EQ(error, static_cast<DWORD>(ERROR_SUCCESS));
                EXPECT_EQ(loaded, c.newTable);
            }
        }
    }
}

TEST_F(KeyMapSaveFaultsTest, AFailedWriteTellsTheHostAndTheTrace)
{
    WriteFile(UserFile(), "[KEYBOARD_Editor]\r\nNONE_DW=1\r\nNONE_SZ=00000041:0000012C;\r\n");
    keyboard::CModuleKeyMap keyMap(0, nullptr, TEXT("Editor"), nullptr, 0);
    keyMap.LoadKeyMap();
    ASSERT_EQ(keyMap.SetKeyCode(nullptr, 0, 0x1B, 5), 1);
    std::vector<std::string> trace;
    Trace(trace);
    // The table grows, so its count goes first; the list's write fails.
    FaultPlan plan{REFHOST_FILE_REPLACE, 1};
    RefHost_SetFileFaultHook(&FaultPlan::Decide, &plan);
    SetLastError(ERROR_SUCCESS);
    keyMap.SaveKeyMap();
    EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_THAT(trace, ::testing::Contains(::testing::HasSubstr("Save Key Map [KEYBOARD_Editor] NONE: the list was "
                                                                "not written, the table stays as it was stored")));
    RefHost_SetFileFaultHook(nullptr, nullptr);
    EXPECT_EQ(Loaded(), "41=12C");

    // Once the store writes again, the same key map saves whole.
    keyMap.SaveKeyMap();
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(Loaded(), "1B=5 41=12C");
}

TEST_F(KeyMapSaveFaultsTest, ATableWhoseReadFailedIsNeitherTheFactorysNorSavedOver)
{
    for (const int cache : {0, 1}) {
        SCOPED_TRACE(cache ? "profile cache on" : "profile cache off");
        MapperCacheUserProfile(cache);
        WriteFile(FactoryFile(), "[KEYBOARD_FACTORY_Editor]\r\nNONE_DW=1\r\nNONE_SZ=00000070:00000009;\r\n");
        const std::string user = "[KEYBOARD_Editor]\r\nNONE_DW=1\r\nNONE_SZ=00000041:0000012C;\r\n";
        WriteFile(UserFile(), user);
        std::vector<std::string> trace;
        Trace(trace);
        const DWORD failuresBefore = RefHost_SettingsReadFailures();

        keyboard::CModuleKeyMap keyMap(0, nullptr, TEXT("Editor"), nullptr, 0);
        FaultPlan plan{REFHOST_FILE_READ, 0};
        RefHost_SetFileFaultHook(&FaultPlan::Decide, &plan);
        keyMap.LoadKeyMap();
        RefHost_SetFileFaultHook(nullptr, nullptr);
        EXPECT_EQ(Describe(keyMap), "") << "the factory's list must not stand in for the user's";
        EXPECT_GT(RefHost_SettingsReadFailures(), failuresBefore);

        ASSERT_EQ(keyMap.SetKeyCode(nullptr, 0, 0x1B, 5), 1);
        keyMap.SaveKeyMap();
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_READ_FAULT));
        EXPECT_EQ(ReadFile(UserFile()), user) << "a save must not write over what its load never saw";
        EXPECT_THAT(trace, ::testing::Contains(::testing::HasSubstr(
                               "Load Key Map [KEYBOARD_Editor] NONE: the user's table could not be read")));
        EXPECT_THAT(trace, ::testing::Contains(::testing::HasSubstr(
                               "Save Key Map [KEYBOARD_Editor] NONE: not written, the table could not be read")));

        // A load that reads again clears the mark.
        keyMap.RemoveAll();
        keyMap.LoadKeyMap();
        EXPECT_EQ(Describe(keyMap), "41=12C");
        ASSERT_EQ(keyMap.SetKeyCode(nullptr, 0, 0x1B, 5), 1);
        keyMap.SaveKeyMap();
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
        EXPECT_EQ(Loaded(), "1B=5 41=12C");
        RefHost_SetTraceSink(nullptr, nullptr);
    }
}

// A host loads again after another program changed the files; a read that
// fails then must leave the tables as they were, user's and factory's alike.
TEST_F(KeyMapSaveFaultsTest, AReloadWhoseReadFailsKeepsWhatTheTablesHeld)
{
    struct Case {
        const char* name;
        const char* user;  // the user's file; "" for none, so the table comes from the factory
        bool factoryFails;  // else the user's file fails
    };
    const std::string userSection = "[KEYBOARD_Editor]\r\nNONE_DW=1\r\nNONE_SZ=00000041:0000012C;\r\n";
    const Case cases[] = {{"the user's file", userSection.c_str(), false}, {"the factory's file", "", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(FactoryFile(), "[KEYBOARD_FACTORY_Editor]\r\nNONE_DW=1\r\nNONE_SZ=00000070:00000009;\r\n");
        if (*c.user != 0) {
            WriteFile(UserFile(), c.user);
        } else {
            std::filesystem::remove(UserFile());
        }
        keyboard::CModuleKeyMap keyMap(0, nullptr, TEXT("Editor"), nullptr, 0);
        keyMap.LoadKeyMap();
        const std::string held = Describe(keyMap);
        ASSERT_NE(held, "");

        struct Failing {
            bool factory;
            static BOOL Decide(void* context, RefHostFileCall call, const WCHAR* path)
            {
                const bool isFactory = keymap::WideView(path).find(TEXT("All users")) != keymap::WideView::npos;
                return call == REFHOST_FILE_READ && isFactory == static_cast<Failing*>(context)->factory ? FALSE : TRUE;
            }
        } failing{c.factoryFails};
        // The files changed on disk, so the store must read them again.
        WriteFile(FactoryFile(), "[KEYBOARD_FACTORY_Editor]\r\nNONE_DW=1\r\nNONE_SZ=00000070:0000000A;\r\n");
        if (*c.user != 0) {
            WriteFile(UserFile(), userSection + "; touched\r\n");
        }
        MapperUserProfileTouched();
        RefHost_SetFileFaultHook(&Failing::Decide, &failing);
        keyMap.ReloadKeyMap();
        RefHost_SetFileFaultHook(nullptr, nullptr);
        EXPECT_EQ(Describe(keyMap), held);

        // A key set meanwhile is not saved as the whole table: its load never saw it.
        const std::string before = std::filesystem::exists(UserFile()) ? ReadFile(UserFile()) : "";
        ASSERT_EQ(keyMap.SetKeyCode(nullptr, 0, 0x1B, 5), 1);
        keyMap.SaveKeyMap();
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_READ_FAULT));
        EXPECT_THAT(ReadFile(UserFile()), ::testing::Not(::testing::HasSubstr("NONE_SZ=0000001B")));
        if (!before.empty()) {
            EXPECT_EQ(ReadFile(UserFile()), before);
        }
    }
}

TEST_F(KeyMapSaveFaultsTest, ARemovalEntryKeepsAFactoryKeyRemoved)
{
    WriteFile(FactoryFile(), "[KEYBOARD_FACTORY_Editor]\r\nNONE_DW=1\r\nNONE_SZ=00000070:00000009;\r\n");
    keyboard::CModuleKeyMap keyMap(0, nullptr, TEXT("Editor"), nullptr, 0);
    keyMap.LoadKeyMap();
    ASSERT_EQ(Describe(keyMap), "70=9");
    // Command 0 for the factory's only key: stored and counted, read as no command.
    ASSERT_EQ(keyMap.SetKeyCode(nullptr, 0, 0x70, 0), 1);
    keyMap.SaveKeyMap();
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_THAT(ReadFile(UserFile()), ::testing::HasSubstr("NONE_SZ=00000070:00000000;\r\n"));
    EXPECT_THAT(ReadFile(UserFile()), ::testing::HasSubstr("NONE_DW=1\r\n"));
    EXPECT_EQ(Loaded(), "");
}

}  // namespace

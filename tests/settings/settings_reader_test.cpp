// Which reads the profile cache answers, which go to the store, and how
// switching and clearing the cache treat the copies, the tick and the trace.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/settings/profile_fixture.h"

namespace kmtest {
namespace {

using SettingsReaderTest = ProfileFixture;


// The same value, changed between the two files: a read that still gives the
// first file's value after the second was written came from a copy in memory.
std::string KeysFile(int generation)
{
    // Both entries carry the generation, so KeysFile(2) holds A_DW=2 and A_SZ=text 2, and one
    // digit in an outcome tells which writing of the file it came from.
    const std::string digit = std::to_string(generation);
    return "[Keys]\r\nA_DW=" + digit + "\r\nA_SZ=text " + digit + "\r\n";
}

// The request names plain "A", while the file spells the number A_DW and the text A_SZ; the kind
// picks the entry, so one name reaches two values.
ReadRequest KeysNumber(DWORD scope) { return {scope, "Keys", "A", kNumber}; }

// No call switches the cache on here, so the test relies on starting with it off. Each scope is
// read, rewritten and read again; a copy kept by mistake would answer 1 after the second writing.
TEST_F(SettingsReaderTest, CacheOffSendsEveryReadToTheStoreAndStampsNoTick)
{
    for (const DWORD scope : {kUser, kAllUsers}) {
        SCOPED_TRACE(scope);
        WriteFile(scope, KeysFile(1));
        EXPECT_EQ(AsDelivered(Read(KeysNumber(scope))), NumberOutcome(1, 1));
        EXPECT_EQ(AsDelivered(Read({scope, "Keys", "A", kText})), TextOutcome(1, "text 1"));
        WriteFile(scope, KeysFile(2));
        EXPECT_EQ(AsDelivered(Read(KeysNumber(scope))), NumberOutcome(1, 2));
        EXPECT_EQ(AsDelivered(Read({scope, "Keys", "A", kText})), TextOutcome(1, "text 2"));
    }
    // Checked once after both scopes: eight reads have passed, and a stamp by one of them would
    // have replaced the starting value.
    EXPECT_EQ(m_record.dwSettingsTick, kUntouchedTick);
}

TEST_F(SettingsReaderTest, CacheOnStampsTheTickOnEveryRead)
{
    WriteFile(kUser, KeysFile(1));
    WriteFile(kAllUsers, KeysFile(1));
    MapperCacheUserProfile(1);
    // The requests mix a value that exists, a missing section, a second scope, kind 2 and scope 3.
    // The stamp must not depend on whether a copy or the store gives the answer, nor on whether a
    // value is found.
    const ReadRequest reads[] = {
        KeysNumber(kUser),      {kUser, "Missing", "A", kNumber}, KeysNumber(kAllUsers),
        {kUser, "Keys", "A", 2}, {3, "Keys", "A", kNumber},
    };
    for (const ReadRequest& read : reads) {
        SCOPED_TRACE(testing::Message() << "scope " << read.scope << " section " << read.section << " kind "
                                        << read.kind);
        // Reset before each read, or the stamp of an earlier request would pass for this one.
        m_record.dwSettingsTick = kUntouchedTick;
        // The exact moment of the stamp is unknown, so the clock is taken on both sides of the
        // read and the stamp must fall between the two, ends included.
        const DWORD before = GetTickCount();
        Read(read);
        const DWORD after = GetTickCount();
        EXPECT_GE(m_record.dwSettingsTick, before);
        EXPECT_LE(m_record.dwSettingsTick, after);
    }
}

TEST_F(SettingsReaderTest, CacheOnLeavesOtherScopesAndKindsToTheStore)
{
    WriteFile(kUser, KeysFile(1));
    WriteFile(kAllUsers, KeysFile(1));
    MapperCacheUserProfile(1);
    // Two rows ask for kind 2 in the scopes that do have copies; the other three ask for ordinary
    // kinds in scopes 3 and 0. Either one is enough to bypass the copies.
    const ReadRequest reads[] = {
        {kUser, "Keys", "A", 2}, {kAllUsers, "Keys", "A", 2}, {3, "Keys", "A", kNumber},
        {3, "Keys", "A", kText}, {0, "Keys", "A", kNumber},
    };
    for (const ReadRequest& read : reads) {
        SCOPED_TRACE(testing::Message() << "scope " << read.scope << " kind " << read.kind);
        // The same request put directly to the store serves as the expected outcome, so the test
        // need not spell out what the store answers for unusual scopes and kinds.
        EXPECT_EQ(Read(read), ReadFromStore(read));
    }
}

// A loaded copy is the authority for absence too: a value it lacks is reported as not found, even
// when the store has gained it in the meantime.
TEST_F(SettingsReaderTest, ValueMissingFromTheLoadedFileIsNotAskedOfTheStore)
{
    // A value can be absent in two ways, because its whole section is missing or because the
    // section is there without it. Each has its own row.
    const char* const files[] = {"[Other]\r\nA_DW=1\r\n", "[Keys]\r\nB_DW=1\r\n"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        WriteFile(kUser, file);
        MapperCacheUserProfile(1);
        EXPECT_EQ(Read(KeysNumber(kUser)), NumberOutcome(0, 0));

        const DWORD stored = 0x2A;
        // Written directly to the store, past the cache, so the copy is not told. The next
        // assertion proves that the store now answers 0x2A; without it, the "not found" that
        // follows could merely mean a failed write.
        ASSERT_NE(CSiteManager::WriteSetting(kUser, nullptr, TEXT("Keys"), TEXT("A"), kNumber, &stored, 4), 0);
        ASSERT_EQ(AsDelivered(ReadFromStore(KeysNumber(kUser))), NumberOutcome(1, 0x2A));
        EXPECT_EQ(Read(KeysNumber(kUser)), NumberOutcome(0, 0));

        // Dropping the copy makes the next read load the file again, now with the stored value.
        MapperUserProfileTouched();
        EXPECT_EQ(Read(KeysNumber(kUser)), NumberOutcome(1, 0x2A));
        MapperCacheUserProfile(0);
    }
}

TEST_F(SettingsReaderTest, FailedLoadIsTriedAgainOnTheNextRead)
{
    // The settings file lies two levels below the user folder. The string must outlive the table,
    // since the first row keeps a pointer to its characters.
    const WideString userFolder = ToWide(FileOf(kUser).parent_path().parent_path());
    struct Case {
        const char* what;
        const WCHAR* folderAtFirstRead;
    };
    const Case cases[] = {{"file missing", userFolder.c_str()}, {"no current user", nullptr}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        // Removed in each round, because the previous row leaves a file of generation 2 behind and
        // the first read must find nothing to load.
        std::filesystem::remove(FileOf(kUser));
        CSessionManager::SetCurrentUserPath(row.folderAtFirstRead);
        MapperCacheUserProfile(1);
        // A failed load leaves no copy to answer from, so the outcome must be the store's own.
        EXPECT_EQ(Read(KeysNumber(kUser)), ReadFromStore(KeysNumber(kUser)));

        CSessionManager::SetCurrentUserPath(userFolder.c_str());
        WriteFile(kUser, KeysFile(1));
        // The cache was not switched or touched since the failure, so this read itself must have
        // tried the load again. The second writing below then shows that the result was kept.
        EXPECT_EQ(Read(KeysNumber(kUser)), NumberOutcome(1, 1));
        WriteFile(kUser, KeysFile(2));
        EXPECT_EQ(Read(KeysNumber(kUser)), NumberOutcome(1, 1)) << "the retry kept a copy";
        MapperCacheUserProfile(0);
    }
}

// An empty folder would name "Settings" below the working folder.
TEST_F(SettingsReaderTest, EmptyUserFolderNamesNoFile)
{
    WriteFile(kUser, KeysFile(1));
    const std::filesystem::path previous = std::filesystem::current_path();
    // The working folder becomes the user's folder, where a relative "Settings" path would hit the
    // real file. A reader that took the empty folder as a prefix would then answer 1 and be
    // caught.
    std::filesystem::current_path(FileOf(kUser).parent_path().parent_path());
    CSessionManager::SetCurrentUserPath(TEXT(""));
    MapperCacheUserProfile(1);
    const ReadOutcome outcome = Read(KeysNumber(kUser));
    // The working folder belongs to the whole process, so it is put back before the checks and
    // before the comparison read from the store.
    std::filesystem::current_path(previous);
    EXPECT_EQ(outcome, ReadFromStore(KeysNumber(kUser)));
    // Equality alone would also hold if both sides had found the file; the zero result rules that
    // out.
    EXPECT_EQ(outcome.result, 0);
}

// Loading comes before the decision whether the copy can answer. Even a request that ends up at
// the store therefore fixes the state of the file that later reads see.
TEST_F(SettingsReaderTest, FirstReadOfAScopeLoadsItsCopyWhateverItAsks)
{
    struct Case {
        const char* what;
        ReadRequest read;
    };
    const Case cases[] = {
        {"another kind", {kUser, "Keys", "A", 2}},
        {"section past the limit", {kUser, std::string(126, 's'), "A", kNumber}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        WriteFile(kUser, KeysFile(1));
        MapperCacheUserProfile(1);
        // The outcome is of no interest; the read only has to trigger the load while the file
        // still holds generation 1.
        Read(row.read);
        WriteFile(kUser, KeysFile(2));
        EXPECT_EQ(Read(KeysNumber(kUser)), NumberOutcome(1, 1));
        MapperCacheUserProfile(0);
    }
}

TEST_F(SettingsReaderTest, WithoutHostRecordAllUsersReadsGoToTheStore)
{
    // With g_pMain null, reads for all users have no copy and follow the file from 1 to 2, while
    // the current user's copy works as usual and stays at 1.
    g_pMain = nullptr;
    WriteFile(kAllUsers, KeysFile(1));
    WriteFile(kUser, KeysFile(1));
    MapperCacheUserProfile(1);
    EXPECT_EQ(AsDelivered(Read(KeysNumber(kAllUsers))), NumberOutcome(1, 1));
    EXPECT_EQ(Read(KeysNumber(kUser)), NumberOutcome(1, 1));
    WriteFile(kAllUsers, KeysFile(2));
    WriteFile(kUser, KeysFile(2));
    EXPECT_EQ(AsDelivered(Read(KeysNumber(kAllUsers))), NumberOutcome(1, 2));
    EXPECT_EQ(Read(KeysNumber(kUser)), NumberOutcome(1, 1));
    MapperUserProfileTouched();
    // Four reads and a clearing have passed, and the tick is neither stamped nor zeroed: without
    // the host record there is nowhere to write it.
    EXPECT_EQ(m_record.dwSettingsTick, kUntouchedTick);
}

// Three generations are needed: the second shows that the copy hides a change until the touch, the
// third that the read after the touch made a new copy instead of going to the store.
TEST_F(SettingsReaderTest, TouchedDropsTheCopiesAndKeepsTheCacheOn)
{
    for (const DWORD scope : {kUser, kAllUsers}) {
        SCOPED_TRACE(scope);
        WriteFile(scope, KeysFile(1));
        MapperCacheUserProfile(1);
        EXPECT_EQ(Read(KeysNumber(scope)), NumberOutcome(1, 1));
        WriteFile(scope, KeysFile(2));
        EXPECT_EQ(Read(KeysNumber(scope)), NumberOutcome(1, 1));

        MapperUserProfileTouched();
        EXPECT_EQ(Read(KeysNumber(scope)), NumberOutcome(1, 2));
        WriteFile(scope, KeysFile(3));
        EXPECT_EQ(Read(KeysNumber(scope)), NumberOutcome(1, 2)) << "the cache is still on";
        MapperCacheUserProfile(0);
    }
}

TEST_F(SettingsReaderTest, ClearingTracesOnlyWhenACopyWasHeldAndZeroesTheTick)
{
    TraceCapture trace;
    MapperCacheUserProfile(1);
    // Set to a nonzero mark, so that the zero checked below must come from the clearing, which
    // resets the tick even when no copy was held.
    m_record.dwSettingsTick = kUntouchedTick;
    MapperUserProfileTouched();
    EXPECT_TRUE(trace.Lines().empty());
    EXPECT_EQ(m_record.dwSettingsTick, 0u);

    WriteFile(kUser, KeysFile(1));
    // One read creates one copy, so the next clearing has something to free and writes a single
    // trace line.
    Read(KeysNumber(kUser));
    MapperUserProfileTouched();
    ASSERT_EQ(trace.Lines().size(), 1u);
    EXPECT_EQ(trace.Lines()[0].channel, 10u);
    EXPECT_EQ(trace.Lines()[0].level, 5u);
    EXPECT_EQ(Printable(trace.Lines()[0].text), Printable(TEXT("ClearMapperCache\r\n")));
    EXPECT_EQ(m_record.dwSettingsTick, 0u);

    // The copy is already gone, so the count of lines stays at one.
    MapperUserProfileTouched();
    EXPECT_EQ(trace.Lines().size(), 1u);
}

TEST_F(SettingsReaderTest, SwitchingOnAgainStartsFromEmptyCopies)
{
    WriteFile(kUser, KeysFile(1));
    MapperCacheUserProfile(1);
    EXPECT_EQ(Read(KeysNumber(kUser)), NumberOutcome(1, 1));
    WriteFile(kUser, KeysFile(2));

    // Capture starts only now, so the one line it holds belongs to the second switching on, which
    // drops the copy of generation 1 although the cache was on already.
    TraceCapture trace;
    MapperCacheUserProfile(1);
    EXPECT_EQ(trace.Lines().size(), 1u);
    EXPECT_EQ(Read(KeysNumber(kUser)), NumberOutcome(1, 2));
}

TEST_F(SettingsReaderTest, SwitchingOffFreesTheCopiesAndReadsTheStore)
{
    WriteFile(kUser, KeysFile(1));
    MapperCacheUserProfile(1);
    EXPECT_EQ(Read(KeysNumber(kUser)), NumberOutcome(1, 1));
    WriteFile(kUser, KeysFile(2));
    MapperCacheUserProfile(0);
    // Switching off zeroes the tick as clearing does, and the read that follows must leave it at
    // zero.
    EXPECT_EQ(m_record.dwSettingsTick, 0u);
    EXPECT_EQ(AsDelivered(Read(KeysNumber(kUser))), NumberOutcome(1, 2));
    EXPECT_EQ(m_record.dwSettingsTick, 0u) << "no tick while the cache is off";
}

// Names that the cache does not look up: beyond the work buffers, or not
// exactly representable in the settings code page (a best-fit or default
// character would find another entry: "SecA", "Sec?", "A_DW", "?_DW").
TEST_F(SettingsReaderTest, NamesTheCacheCannotLookUpGoToTheStore)
{
    // Both limits come to 127 bytes as the file spells them: 125 plus two brackets for a section,
    // 124 plus the three of "_DW" for a value name.
    const std::string section125(125, 's');
    const std::string section126(126, 's');
    const std::string name124(124, 'n');
    const std::string name125(125, 'n');
    // Each name of the table that the code page can spell has an entry here, and so have the near
    // misses. A wrong lookup in the copy would thus find generation 1 instead of failing quietly.
    const auto file = [&](int generation) {
        const std::string value = "_DW=" + std::to_string(generation) + "\r\n";
        return "[" + section125 + "]\r\nA" + value + "[" + section126 + "]\r\nA" + value + "[Keys]\r\nA" +
               value + "?" + value + name124 + value + name125 + value + "[SecA]\r\nA" + value +
               "[Sec?]\r\nA" + value;
    };
    struct Case {
        const char* what;
        ReadRequest read;
        bool fromMemory;
    };
    const Case cases[] = {
        {"section at the limit", {kUser, section125, "A", kNumber}, true},
        {"section past the limit", {kUser, section126, "A", kNumber}, false},
        {"value name at the limit", {kUser, "Keys", name124, kNumber}, true},
        {"value name past the limit", {kUser, "Keys", name125, kNumber}, false},
        {"section with a best-fit character", {kUser, "Sec\u0100", "A", kNumber}, false},
        {"section outside the code page", {kUser, "Sec\u4E00", "A", kNumber}, false},
        {"value name with a best-fit character", {kUser, "Keys", "\u0100", kNumber}, false},
        {"value name outside the code page", {kUser, "Keys", "\u4E00", kNumber}, false},
    };
    WriteFile(kUser, file(1));
    // The copy is taken between the two writings, so memory holds 1 and the store reads 2; that
    // difference tells the two sources apart in each row.
    PrimeCache(kUser);
    WriteFile(kUser, file(2));
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        if (row.fromMemory) {
            EXPECT_EQ(Read(row.read), NumberOutcome(1, 1));
        } else {
            EXPECT_EQ(Read(row.read), ReadFromStore(row.read));
        }
    }
}

TEST_F(SettingsReaderTest, NullNamesGoToTheStore)
{
    WriteFile(kUser, KeysFile(1));
    PrimeCache(kUser);
    for (const bool nullSection : {true, false}) {
        SCOPED_TRACE(nullSection ? "null section" : "null value name");
        const WCHAR* const section = nullSection ? nullptr : TEXT("Keys");
        const WCHAR* const name = nullSection ? TEXT("A") : nullptr;
        DWORD cached = 0xCDCDCDCD;
        DWORD stored = 0xCDCDCDCD;
        // Both functions are called directly so that the null pointer itself reaches them, with
        // the same arguments otherwise.
        EXPECT_EQ(XReadSetting(kUser, kKeyMapStoreFlags, nullptr, section, name, kNumber, &cached, 4),
                  CSiteManager::ReadSetting(kUser, kKeyMapStoreFlags, nullptr, section, name, kNumber, &stored,
                                            4, nullptr, 0));
        // Both buffers start with the same fill, so this holds if neither call wrote or both wrote
        // the same, and fails if only one of them touched its buffer.
        EXPECT_EQ(cached, stored);
    }
}

}  // namespace
}  // namespace kmtest

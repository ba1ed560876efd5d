// How the store treats the file on disk: foreign bytes kept, no needless
// writes, hand edits seen, damaged files survived, failures reported.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "refhost/file_system.h"
#include "refhost/reference_host.h"
#include "tests/refhost/settings/settings_store_fixture.h"

namespace {

using namespace std::string_literals;
using kmtest::SettingsStoreTest;
using kmtest::WideString;

using kmtest::kUser;

std::optional<refhost::FileStamp> StampOf(const std::filesystem::path& file)
{
    return refhost::GetFileStamp(kmtest::ToWide(file));
}

TEST_F(SettingsStoreTest, ChangeKeepsEveryForeignByte)
{
    // Holds CR LF and LF line ends, bytes that are not valid UTF-8, a line without '=' and a last
    // line without an end, so a save that normalized any of these would show in the comparison.
    const std::string handWritten =
        "; kept comment\r\n[KEYBOARD_Editor]\r\nNONE_DW = 2\r\n  SHIFT_DW=7\r\n; inner comment\r\n\r\n"
        "[Foreign]\nodd line without equals\nX_SZ=\xFF\x80 stays\n\r\n[Tail]\r\nT_DW=1";
    const struct {
        const char* label;
        const WCHAR* section;
        const WCHAR* name;
        DWORD number;
        std::string after;
    } cases[] = {
        {"in place", TEXT("KEYBOARD_Editor"), TEXT("NONE"), 0xA,
         "; kept comment\r\n[KEYBOARD_Editor]\r\nNONE_DW=A\r\n  SHIFT_DW=7\r\n; inner comment\r\n\r\n"
         "[Foreign]\nodd line without equals\nX_SZ=\xFF\x80 stays\n\r\n[Tail]\r\nT_DW=1"},
        {"at the end of its section", TEXT("KEYBOARD_Editor"), TEXT("ALT"), 3,
         "; kept comment\r\n[KEYBOARD_Editor]\r\nNONE_DW = 2\r\n  SHIFT_DW=7\r\n; inner comment\r\nALT_DW=3\r\n\r\n"
         "[Foreign]\nodd line without equals\nX_SZ=\xFF\x80 stays\n\r\n[Tail]\r\nT_DW=1"},
        {"new section at the end", TEXT("New"), TEXT("N"), 1,
         "; kept comment\r\n[KEYBOARD_Editor]\r\nNONE_DW = 2\r\n  SHIFT_DW=7\r\n; inner comment\r\n\r\n"
         "[Foreign]\nodd line without equals\nX_SZ=\xFF\x80 stays\n\r\n[Tail]\r\nT_DW=1\r\n\r\n[New]\r\nN_DW=1\r\n"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        // Each row starts from the same text again, so no row builds on the change of another.
        WriteBytes(UserFile(), handWritten);
        EXPECT_EQ(1, WriteNumber(kUser, row.section, row.name, row.number));
        EXPECT_EQ(row.after, ReadBytes(UserFile()));
        EXPECT_EQ(std::optional<DWORD>(row.number), ReadNumber(kUser, row.section, row.name));
    }
}

TEST_F(SettingsStoreTest, ChangeThatChangesNothingLeavesTheFileUntouched)
{
    ASSERT_EQ(1, WriteNumber(kUser, TEXT("S"), TEXT("N"), 2));
    // The number and the text share the name N but are separate entries, N_DW and N_SZ, so this
    // write does not replace the one before.
    ASSERT_EQ(1, WriteText(kUser, TEXT("S"), TEXT("N"), TEXT("list")));
    const std::optional<refhost::FileStamp> before = StampOf(UserFile());
    // Without this check two missing stamps would compare equal below, and the test would pass
    // with no file at all.
    ASSERT_TRUE(before);
    EXPECT_EQ(1, WriteNumber(kUser, TEXT("S"), TEXT("N"), 2));
    EXPECT_EQ(1, WriteText(kUser, TEXT("S"), TEXT("N"), TEXT("list")));
    // Deleting what is not there counts as success, for a missing name as for a missing section,
    // and must not cause a save.
    EXPECT_EQ(1, CSiteManager::DeleteSetting(kUser, nullptr, TEXT("S"), TEXT("MISSING"), 1));
    EXPECT_EQ(1, CSiteManager::DeleteSetting(kUser, nullptr, TEXT("MISSING"), TEXT("N"), 1));
    EXPECT_EQ(before, StampOf(UserFile()));

    EXPECT_EQ(1, CSiteManager::DeleteSetting(SETTINGS_SCOPE_ALL_USERS, nullptr, TEXT("S"), TEXT("N"), 0));
    EXPECT_FALSE(std::filesystem::exists(BaseFolder())) << "deleting from no file creates nothing";
}

// A file changed behind the store's back, even twice within one tick of the
// file clock and at the same size, is read afresh.
TEST_F(SettingsStoreTest, HandEditedFileIsReadAfresh)
{
    ASSERT_EQ(1, WriteNumber(kUser, TEXT("S"), TEXT("N"), 0));
    for (int edit = 1; edit <= 30; ++edit) {
        SCOPED_TRACE("edit " + std::to_string(edit));
        const std::string digit(1, "0123456789"[edit % 10]);
        {
            // Opening with in and out keeps the file and overwrites its bytes in place, and the
            // text has the same 13 bytes as the one it replaces. The inner block closes the
            // stream, so the bytes are written out before the read.
            std::ofstream inPlace(UserFile(), std::ios::binary | std::ios::in | std::ios::out);
            inPlace << "[S]\r\nN_DW=" << digit << "\r\n";
        }
        // Neighbouring edits give different digits, also from 9 to 0, so an answer kept from the
        // edit before is noticed each time.
        EXPECT_EQ(std::optional<DWORD>(static_cast<DWORD>(edit % 10)), ReadNumber(kUser, TEXT("S"), TEXT("N")));
    }
    const auto earlier = std::filesystem::last_write_time(UserFile());
    WriteBytes(UserFile(), "[S]\r\nN_DW=A\r\n");
    // The last edit left the digit 0. The new text has the same size and now gets the old write
    // time back, so a store that compared only these two would still answer 0.
    std::filesystem::last_write_time(UserFile(), earlier);
    EXPECT_EQ(std::optional<DWORD>(0xA), ReadNumber(kUser, TEXT("S"), TEXT("N")));
    std::filesystem::remove(UserFile());
    EXPECT_EQ(std::nullopt, ReadNumber(kUser, TEXT("S"), TEXT("N")));
}

// A temporary file left by a writer that was killed, at the fixed name of
// earlier versions or at one of the names of today, is never read, and the
// next save neither reuses nor needs it.
TEST_F(SettingsStoreTest, LeftoverTemporaryFileIsIgnored)
{
    ASSERT_EQ(1, WriteNumber(kUser, TEXT("S"), TEXT("N"), 1));
    const std::vector<std::filesystem::path> leftovers = {
        kmtest::ToWide(UserFile()) + TEXT(".tmp"),
        refhost::TemporaryPathFor(kmtest::ToWide(UserFile()), 12345),
    };
    for (const std::filesystem::path& leftover : leftovers) {
        WriteBytes(leftover, "[S]\r\nN_DW=99\r\nhalf a fi");
    }
    EXPECT_EQ(std::optional<DWORD>(1), ReadNumber(kUser, TEXT("S"), TEXT("N")));
    EXPECT_EQ(1, WriteNumber(kUser, TEXT("S"), TEXT("M"), 2));
    EXPECT_EQ("[S]\r\nN_DW=1\r\nM_DW=2\r\n", ReadBytes(UserFile()));
    for (const std::filesystem::path& leftover : leftovers) {
        EXPECT_EQ("[S]\r\nN_DW=99\r\nhalf a fi", ReadBytes(leftover)) << "a save writes only a new file of its own";
    }
}

TEST_F(SettingsStoreTest, FailedWriteReportsFailureAndKeepsTheOldFile)
{
    ASSERT_EQ(1, WriteNumber(kUser, TEXT("S"), TEXT("N"), 1));
    const std::string before = ReadBytes(UserFile());
    // The file layer refuses every replacement, as a full disk would.
    RefHost_SetFileFaultHook([](void*, RefHostFileCall call, const WCHAR*) { return call == REFHOST_FILE_REPLACE ? FALSE : TRUE; },
                             nullptr);
    EXPECT_EQ(0, WriteNumber(kUser, TEXT("S"), TEXT("N"), 2));
    EXPECT_EQ(0, CSiteManager::DeleteSetting(kUser, nullptr, TEXT("S"), TEXT("N"), 0));
    RefHost_SetFileFaultHook(nullptr, nullptr);
    EXPECT_EQ(before, ReadBytes(UserFile()));
    EXPECT_EQ(std::optional<DWORD>(1), ReadNumber(kUser, TEXT("S"), TEXT("N")));

    // A settings file that cannot be read is never replaced by one without its values.
    std::filesystem::remove(UserFile());
    WriteBytes(UserFile() / "not a file", "");
    EXPECT_EQ(0, WriteNumber(kUser, TEXT("S"), TEXT("N"), 2));
    EXPECT_TRUE(std::filesystem::is_directory(UserFile()));
}

TEST_F(SettingsStoreTest, DamagedFilesAreReadAsFarAsTheyGoAndKeptWhole)
{
    // With a byte order mark the first line starts with \xEF instead of '[', so it is no header
    // and N lies outside any section. In the row with NUL bytes the value is "5" and a NUL, and
    // still reads as 5.
    const struct {
        const char* label;
        std::string text;
        std::optional<DWORD> expected;  // S/N
    } cases[] = {
        {"no final line end", "[S]\r\nN_DW=5", 5},
        {"LF line ends", "[S]\nX_SZ=a\nN_DW=5\n", 5},
        {"CR line ends", "[S]\rX_SZ=a\rN_DW=5\r", 5},
        {"lines without '='", "[S]\r\ngarbage\r\nN_DW\r\nN_DW=5\r\n", 5},
        {"'[' line without ']'", "[S]\r\n[broken\r\nN_DW=5\r\n", std::nullopt},
        {"very long line", "[S]\r\nX_SZ=" + std::string(200000, 'y') + "\r\nN_DW=5\r\n", 5},
        {"stray bytes", "[S]\r\n\x81\x8D\xFF\r\nN_DW=5\r\n", 5},
        {"byte order mark hides the first header", "\xEF\xBB\xBF[S]\r\nN_DW=5\r\n", std::nullopt},
        {"NUL bytes", "[S]\r\n\0\0\0\r\nN_DW=5\0\r\n"s, 5},
        {"cut in a header", "[S]\r\nN_DW=5\r\n[T", 5},
        {"only garbage", "\0\xFF\r\r\n\n=\r\n]["s, std::nullopt},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        WriteBytes(UserFile(), row.text);
        EXPECT_EQ(row.expected, ReadNumber(kUser, TEXT("S"), TEXT("N")));
        EXPECT_EQ(1, WriteNumber(kUser, TEXT("New"), TEXT("M"), 1));
        // The new section may only be appended, so the damaged text must come back as the exact
        // start of the file, even where its last line has to be completed first.
        EXPECT_EQ(row.text, ReadBytes(UserFile()).substr(0, row.text.size()));
        EXPECT_EQ(std::optional<DWORD>(1), ReadNumber(kUser, TEXT("New"), TEXT("M")));
        EXPECT_EQ(row.expected, ReadNumber(kUser, TEXT("S"), TEXT("N")));
    }
}

TEST_F(SettingsStoreTest, FileCutAtEveryByteIsReadAndWritten)
{
    const std::string full = "; c\r\n[S]\r\nN_DW=1F\r\nT_SZ=caf\xE9;x\r\n\r\n[T]\r\nM_DW=2\r\n";
    for (std::size_t cut = 0; cut <= full.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        const std::string text = full.substr(0, cut);
        WriteBytes(UserFile(), text);
        const std::optional<WideString> read = ReadText(kUser, TEXT("S"), TEXT("T"));
        if (read) {
            // The byte \xE9 reads as the character U+00E9. A cut within the value leaves a shorter
            // one, such as "caf", which is found at 0; an empty value passes as well.
            EXPECT_EQ(0u, WideString(TEXT("caf\u00E9;x")).find(*read));
        }
        // Until the cut includes the whole header [T], this adds a new section; after that it adds
        // a line to the existing one.
        EXPECT_EQ(1, WriteText(kUser, TEXT("T"), TEXT("X"), TEXT("v")));
        EXPECT_EQ(WideString(TEXT("v")), ReadText(kUser, TEXT("T"), TEXT("X")));
        // Gives 1 at every cut, whether or not the text reaches as far as N.
        EXPECT_EQ(1, CSiteManager::DeleteSetting(kUser, nullptr, TEXT("S"), TEXT("N"), 0));
        EXPECT_EQ(std::nullopt, ReadNumber(kUser, TEXT("S"), TEXT("N")));
    }
}

TEST_F(SettingsStoreTest, ThreadsWritingAtOnceLoseNothing)
{
    constexpr int threads = 4;
    constexpr int perThread = 25;
    std::atomic<int> failures{0};
    std::vector<std::thread> writers;
    for (int thread = 0; thread < threads; ++thread) {
        // thread is captured by value because the loop changes it while the writers run. failures
        // can be a reference, since it outlives the joins below.
        writers.emplace_back([thread, &failures] {
            for (int index = 0; index < perThread; ++index) {
                const WideString name = kmtest::Widen("T" + std::to_string(thread) + "_" + std::to_string(index));
                if (WriteNumber(kUser, TEXT("S"), name, static_cast<DWORD>(index)) != 1) {
                    ++failures;
                }
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    EXPECT_EQ(0, failures.load());
    // No two writes share a name, so each of the 4 * 25 = 100 values must be there. A missing one
    // means that two saves started from the same text and the later one dropped the other's line.
    for (int thread = 0; thread < threads; ++thread) {
        for (int index = 0; index < perThread; ++index) {
            const WideString name = kmtest::Widen("T" + std::to_string(thread) + "_" + std::to_string(index));
            EXPECT_EQ(std::optional<DWORD>(static_cast<DWORD>(index)), ReadNumber(kUser, TEXT("S"), name));
        }
    }
}

}  // namespace

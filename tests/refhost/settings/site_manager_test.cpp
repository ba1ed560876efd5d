#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "refhost/reference_host.h"
#include "tests/refhost/settings/settings_store_fixture.h"
#include "tests/support/terminated_text.h"
#include "tests/support/trace_capture.h"

namespace {

using namespace std::string_literals;
using kmtest::SettingsStoreTest;
using kmtest::WideString;

const DWORD kScopes[] = {SETTINGS_SCOPE_ALL_USERS, SETTINGS_SCOPE_CURRENT_USER};

// An ASCII text as the bytes the file holds for it.
std::string AsciiBytes(const WideString& text)
{
    // Narrows each character to one byte, which matches the file only for ASCII: U+20AC is the
    // byte 80 in the file but would come out here as AC.
    return std::string(text.begin(), text.end());
}

// A number and a text of the same name and section must live side by side, and neither may show up
// in the other scope.
TEST_F(SettingsStoreTest, ValuesComeBackFromTheFileOfTheirScope)
{
    for (const DWORD scope : kScopes) {
        SCOPED_TRACE("scope " + std::to_string(scope));
        const DWORD other = scope == SETTINGS_SCOPE_ALL_USERS ? SETTINGS_SCOPE_CURRENT_USER : SETTINGS_SCOPE_ALL_USERS;
        // The section name carries the scope's digit. With one name for both rounds, the second
        // round would find the first round's number in the other file, and the check that the
        // other scope has nothing would fail.
        const WideString section = TEXT("Sec") + WideString(1, WCHAR('0' + scope));
        EXPECT_EQ(1, WriteNumber(scope, section, TEXT("COUNT"), 0x1A2B));
        // Semicolon, colon and blank have no special meaning inside a text, and both non-ASCII
        // characters exist in code page 1252, so the text must come back unchanged.
        EXPECT_EQ(1, WriteText(scope, section, TEXT("COUNT"), TEXT("a;b:c caf\u00E9 \u20AC")));
        EXPECT_EQ(std::optional<DWORD>(0x1A2B), ReadNumber(scope, section, TEXT("COUNT")));
        EXPECT_EQ(WideString(TEXT("a;b:c caf\u00E9 \u20AC")), ReadText(scope, section, TEXT("COUNT")));
        EXPECT_EQ(std::nullopt, ReadNumber(other, section, TEXT("COUNT")));
        EXPECT_NE(std::string::npos, ReadBytes(FileOf(scope)).find("COUNT_DW=1A2B\r\n"));
    }
}

// Pins the layout down to the byte: numbers are uppercase hexadecimal without prefix or leading
// zeros, each line ends in CR LF, a blank line separates sections, and a new value follows those
// its section already has. Texts are stored in code page 1252, so U+00E9 becomes E9 and U+20AC
// becomes 80.
TEST_F(SettingsStoreTest, WritesTheLibrarysFormatByteForByte)
{
    ASSERT_EQ(1, WriteNumber(SETTINGS_SCOPE_CURRENT_USER, TEXT("KEYBOARD_Editor"), TEXT("NONE"), 2));
    ASSERT_EQ(1, WriteText(SETTINGS_SCOPE_CURRENT_USER, TEXT("KEYBOARD_Editor"), TEXT("NONE"),
                           TEXT("0000001B:00000005;00000041:0000012C;")));
    ASSERT_EQ(1, WriteNumber(SETTINGS_SCOPE_CURRENT_USER, TEXT("Other"), TEXT("MAX"), 0xFFFFFFFF));
    ASSERT_EQ(1, WriteNumber(SETTINGS_SCOPE_CURRENT_USER, TEXT("Other"), TEXT("ZERO"), 0));
    ASSERT_EQ(1, WriteText(SETTINGS_SCOPE_CURRENT_USER, TEXT("Other"), TEXT("LATIN"), TEXT("\u00E9\u20AC")));
    EXPECT_EQ("[KEYBOARD_Editor]\r\nNONE_DW=2\r\nNONE_SZ=0000001B:00000005;00000041:0000012C;\r\n"
              "\r\n[Other]\r\nMAX_DW=FFFFFFFF\r\nZERO_DW=0\r\nLATIN_SZ=\xE9\x80\r\n",
              ReadBytes(UserFile()));
}

// Reading a stored number does not fail on odd digits. Lowercase "ff" gives 0, a comma or
// semicolon ends the number ("1A,2B" gives 1A), blanks around it are skipped, and of nine digits
// the first is lost, so 123456789 gives 23456789.
TEST_F(SettingsStoreTest, NumbersAreReadAsTheProfileCacheReadsThem)
{
    const struct {
        const char* stored;
        DWORD expected;
    } cases[] = {
        {"1A2B", 0x1A2B},   {"ff", 0},          {"", 0},       {"123456789", 0x23456789},
        {"1A,2B", 0x1A},    {"0x1F", 0x1F},     {" 7 ", 7},    {"12;34", 0x12},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.stored);
        // The row is put into the file around the store, because WriteSetting takes a DWORD and
        // could not produce these spellings. The next read must then notice the new file content.
        WriteBytes(UserFile(), "[S]\r\nN_DW=" + std::string(row.stored) + "\r\n");
        EXPECT_EQ(std::optional<DWORD>(row.expected), ReadNumber(SETTINGS_SCOPE_CURRENT_USER, TEXT("S"), TEXT("N")));
    }
}

TEST_F(SettingsStoreTest, ReadsNothingWithoutAFileScopeOrKind)
{
    // Both scopes hold the value first, so a 0 from the reads below means that the arguments were
    // refused and not that the value is missing.
    ASSERT_EQ(1, WriteNumber(SETTINGS_SCOPE_CURRENT_USER, TEXT("S"), TEXT("N"), 5));
    ASSERT_EQ(1, WriteNumber(SETTINGS_SCOPE_ALL_USERS, TEXT("S"), TEXT("N"), 5));
    DWORD number = 0;
    // Each call from here on spoils one argument: an unknown scope (3, then 0), an unknown kind, a
    // buffer of 3 bytes where a number takes 4, and a null buffer. Writes and deletions follow
    // with an unknown scope or kind.
    EXPECT_EQ(0, CSiteManager::ReadSetting(3, 0, nullptr, TEXT("S"), TEXT("N"), 0, &number, 4, nullptr, 0));
    EXPECT_EQ(0, CSiteManager::ReadSetting(0, 0, nullptr, TEXT("S"), TEXT("N"), 0, &number, 4, nullptr, 0));
    EXPECT_EQ(0, CSiteManager::ReadSetting(2, 0, nullptr, TEXT("S"), TEXT("N"), 2, &number, 4, nullptr, 0));
    EXPECT_EQ(0, CSiteManager::ReadSetting(2, 0, nullptr, TEXT("S"), TEXT("N"), 0, &number, 3, nullptr, 0));
    EXPECT_EQ(0, CSiteManager::ReadSetting(2, 0, nullptr, TEXT("S"), TEXT("N"), 0, nullptr, 4, nullptr, 0));
    EXPECT_EQ(0, CSiteManager::WriteSetting(3, nullptr, TEXT("S"), TEXT("N"), 0, &number, 4));
    EXPECT_EQ(0, CSiteManager::WriteSetting(2, nullptr, TEXT("S"), TEXT("N"), 2, &number, 4));
    EXPECT_EQ(0, CSiteManager::DeleteSetting(3, nullptr, TEXT("S"), TEXT("N"), 0));
    // The stored number is 5, so a refused read that delivered it all the same would show here.
    EXPECT_EQ(0u, number);

    // With its folder withdrawn a scope has no file, so even N, written above, can no longer be
    // read, and writes and deletions fail too.
    CSessionManager::SetCurrentUserPath(nullptr);
    CSiteManager::SetBasePath(nullptr);
    for (const DWORD scope : kScopes) {
        SCOPED_TRACE("scope " + std::to_string(scope));
        EXPECT_EQ(std::nullopt, ReadNumber(scope, TEXT("S"), TEXT("N")));
        EXPECT_EQ(0, WriteNumber(scope, TEXT("S"), TEXT("M"), 1));
        EXPECT_EQ(0, CSiteManager::DeleteSetting(scope, nullptr, TEXT("S"), TEXT("N"), 0));
    }
    CSessionManager::SetCurrentUserPath(TEXT(""));
    CSiteManager::SetBasePath(TEXT(""));
    for (const DWORD scope : kScopes) {
        SCOPED_TRACE("empty folder, scope " + std::to_string(scope));
        EXPECT_EQ(0, WriteNumber(scope, TEXT("S"), TEXT("M"), 1));
    }
}

// A value that is not there and a file that cannot be read both give 0; the
// last error tells them apart, and only the second counts as a failed read.
TEST_F(SettingsStoreTest, AnUnreadableFileIsToldFromAnAbsentValue)
{
    ASSERT_EQ(1, WriteNumber(SETTINGS_SCOPE_CURRENT_USER, TEXT("S"), TEXT("N"), 5));
    const DWORD failuresBefore = RefHost_SettingsReadFailures();
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(std::nullopt, ReadNumber(SETTINGS_SCOPE_CURRENT_USER, TEXT("S"), TEXT("MISSING")));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
    EXPECT_EQ(std::nullopt, ReadNumber(SETTINGS_SCOPE_CURRENT_USER, TEXT("NoSuchSection"), TEXT("N")));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
    EXPECT_EQ(failuresBefore, RefHost_SettingsReadFailures());

    // Another program replaces the file, and the read of the new one fails.
    ASSERT_EQ(1, WriteNumber(SETTINGS_SCOPE_CURRENT_USER, TEXT("S"), TEXT("N"), 6));
    RefHost_SetFileFaultHook([](void*, RefHostFileCall call, const WCHAR*) { return call == REFHOST_FILE_READ ? FALSE : TRUE; },
                             nullptr);
    WriteBytes(FileOf(SETTINGS_SCOPE_CURRENT_USER), "[S]\r\nN_DW=7\r\nOTHER_DW=1\r\n");
    EXPECT_EQ(std::nullopt, ReadNumber(SETTINGS_SCOPE_CURRENT_USER, TEXT("S"), TEXT("N")));
    EXPECT_EQ(static_cast<DWORD>(ERROR_READ_FAULT), GetLastError());
    EXPECT_EQ(failuresBefore + 1, RefHost_SettingsReadFailures());
    RefHost_SetFileFaultHook(nullptr, nullptr);
    EXPECT_EQ(std::optional<DWORD>(7), ReadNumber(SETTINGS_SCOPE_CURRENT_USER, TEXT("S"), TEXT("N")));
}

// A host that never sets the base folder reads no factory settings and every
// key then dispatches to nothing: the trace says so on the first read of
// them, once, and again only after a folder was set and forgotten.
TEST_F(SettingsStoreTest, AHostWithoutABaseFolderIsToldOnce)
{
    const auto told = [](const kmtest::TraceCapture& trace) {
        std::size_t count = 0;
        for (const kmtest::TraceCapture::Line& line : trace.Lines()) {
            count += line.text.find(TEXT("has set no base folder")) != WideString::npos ? 1u : 0u;
        }
        return count;
    };
    const WideString base = kmtest::ToWide(BaseFolder());
    kmtest::TraceCapture trace;
    CSiteManager::SetBasePath(base.c_str());
    CSiteManager::SetBasePath(nullptr);
    EXPECT_EQ(std::nullopt, ReadNumber(SETTINGS_SCOPE_CURRENT_USER, TEXT("S"), TEXT("N")));
    EXPECT_EQ(0u, told(trace)) << "the user's scope needs no base folder";
    EXPECT_EQ(std::nullopt, ReadNumber(SETTINGS_SCOPE_ALL_USERS, TEXT("S"), TEXT("N")));
    EXPECT_EQ(std::nullopt, ReadNumber(SETTINGS_SCOPE_ALL_USERS, TEXT("S"), TEXT("M")));
    EXPECT_EQ(1u, told(trace));
    CSiteManager::SetBasePath(base.c_str());
    CSiteManager::SetBasePath(TEXT(""));
    EXPECT_EQ(std::nullopt, ReadNumber(SETTINGS_SCOPE_ALL_USERS, TEXT("S"), TEXT("N")));
    EXPECT_EQ(2u, told(trace));
    CSiteManager::SetBasePath(base.c_str());
}

// The host's trace sink may itself read settings: each line the store sends
// goes out with the store free for that read, also the line of a write that
// gave up waiting for another program's lock.
TEST_F(SettingsStoreTest, TraceSinkThatReadsASettingDoesNotBlockTheStore)
{
    ASSERT_EQ(1, WriteNumber(kmtest::kUser, TEXT("S"), TEXT("N"), 7));
    struct Case {
        const char* what;
        bool lockTakenByAnother;
        LONG (*call)();  // the store's result; it sends one trace line
    };
    const Case cases[] = {
        {"a write that gave up waiting for the lock", true,
         [] { return WriteNumber(kmtest::kUser, TEXT("S"), TEXT("M"), 1); }},
        {"the first factory read of a host without a base folder", false,
         [] {
             CSiteManager::SetBasePath(nullptr);
             return ReadNumber(SETTINGS_SCOPE_ALL_USERS, TEXT("S"), TEXT("N")) ? LONG{1} : LONG{0};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<refhost::LockAttempt> other;
        if (c.lockTakenByAnother) {
            other = refhost::ExclusiveFileLock::TryAcquire(kmtest::ToWide(LockFileOf(kmtest::kUser)));
            ASSERT_TRUE(other->lock);
        }
        struct SinkReads {
            unsigned lines = 0;
            std::optional<DWORD> read;
        } sink;
        RefHost_SetTraceSink(
            [](void* context, UINT, UINT, const WCHAR*) {
                auto* reads = static_cast<SinkReads*>(context);
                ++reads->lines;
                reads->read = ReadNumber(kmtest::kUser, TEXT("S"), TEXT("N"));
            },
            &sink);
        std::packaged_task<LONG()> task(c.call);
        std::future<LONG> result = task.get_future();
        std::thread caller(std::move(task));
        if (result.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            // The caller is stuck on the store's own guard and can never be joined.
            std::fprintf(stderr, "%s: the trace sink's read deadlocked the store\n", c.what);
            std::_Exit(1);
        }
        caller.join();
        RefHost_SetTraceSink(nullptr, nullptr);
        EXPECT_EQ(0, result.get());
        EXPECT_EQ(1u, sink.lines);
        EXPECT_EQ(std::optional<DWORD>(7), sink.read);
    }
}

// A text longer than the buffer arrives cut and terminated; nothing is written
// past the buffer, whose end is watched by a guard area.
TEST_F(SettingsStoreTest, TextIsCutToTheBufferAndNeverWrittenPastIt)
{
    const WideString text = TEXT("ABCDEFGHIJ");
    ASSERT_EQ(1, WriteText(SETTINGS_SCOPE_ALL_USERS, TEXT("S"), TEXT("T"), text));
    // Sizes are in bytes and a WCHAR takes 2, the terminator included. Size 7 holds three whole
    // WCHARs, so "AB" and the terminator arrive; size 20 holds ten, one too few for the ten
    // letters; size 22 is the first that fits them all. Below 2 bytes not even the terminator fits
    // and the read fails.
    const struct {
        DWORD size;
        LONG result;
        const char* delivered;
    } cases[] = {
        {0, 0, nullptr}, {1, 0, nullptr},          {2, 1, ""},           {3, 1, ""},
        {7, 1, "AB"},   {20, 1, "ABCDEFGHI"},     {22, 1, "ABCDEFGHIJ"}, {100, 1, "ABCDEFGHIJ"},
    };
    constexpr unsigned char guard = 0xA5;
    for (const auto& row : cases) {
        SCOPED_TRACE("size " + std::to_string(row.size));
        // The 16 extra bytes are the guard area. They also keep the pointer non-null at size 0, so
        // that row is refused for its size and not for a missing buffer.
        std::vector<unsigned char> memory(row.size + 16, guard);
        EXPECT_EQ(row.result, CSiteManager::ReadSetting(SETTINGS_SCOPE_ALL_USERS, 0, nullptr, TEXT("S"), TEXT("T"),
                                                        SETTINGS_KIND_TEXT, memory.data(), row.size, nullptr, 0));
        for (std::size_t at = row.size; at < memory.size(); ++at) {
            ASSERT_EQ(guard, memory[at]) << "written past the buffer at " << at;
        }
        if (row.delivered) {
            // An odd last byte is left out by the division. The bytes are copied into real WCHARs
            // because the raw buffer is an array of bytes.
            std::vector<WCHAR> delivered(row.size / 2);
            std::memcpy(delivered.data(), memory.data(), delivered.size() * sizeof(WCHAR));
            EXPECT_EQ(kmtest::Widen(row.delivered),
                      kmtest::TerminatedText(delivered.data(), delivered.data() + delivered.size()));
        }
    }
}

// One write that must be refused. Section and name are plain pointers so that a row can pass null.
struct RefusedWrite {
    const char* label;
    const WCHAR* section;
    const WCHAR* name;
    DWORD kind;
    // Holds its own length, which lets a row carry a NUL in the middle: a pointer alone would end
    // that text after its first letter.
    WideString text;  // kind 1; kind 0 writes the number 1
    DWORD size;       // kind 0: the size given
    bool unsafeName;  // reads and deletions are refused too
};

// Runs every row in both scopes. None of the writes may succeed, so the file must still not exist
// after each row; a single accepted write would create it and show at once.
TEST_F(SettingsStoreTest, UnsafeInputIsRefusedAndNothingWritten)
{
    // Characters with a meaning in the file's syntax are refused in sections and names, as is
    // whatever code page 1252 cannot hold. A lossy conversion would turn U+0100 into 'A' and so
    // reach a different value. The rows marked false have a good section and name, and only their
    // data is bad.
    const std::vector<RefusedWrite> cases = {
        {"null section", nullptr, TEXT("N"), 1, TEXT("x"), 0, true},
        {"empty section", TEXT(""), TEXT("N"), 1, TEXT("x"), 0, true},
        {"'[' in section", TEXT("A[B"), TEXT("N"), 1, TEXT("x"), 0, true},
        {"']' in section", TEXT("A]B"), TEXT("N"), 1, TEXT("x"), 0, true},
        {"CR in section", TEXT("A\rB"), TEXT("N"), 1, TEXT("x"), 0, true},
        {"LF in section", TEXT("A\nB"), TEXT("N"), 1, TEXT("x"), 0, true},
        {"section beyond code page 1252", TEXT("S\u0100"), TEXT("N"), 1, TEXT("x"), 0, true},
        {"null name", TEXT("S"), nullptr, 1, TEXT("x"), 0, true},
        {"empty name", TEXT("S"), TEXT(""), 1, TEXT("x"), 0, true},
        {"'[' in name", TEXT("S"), TEXT("A[B"), 1, TEXT("x"), 0, true},
        {"']' in name", TEXT("S"), TEXT("A]B"), 1, TEXT("x"), 0, true},
        {"'=' in name", TEXT("S"), TEXT("A=B"), 1, TEXT("x"), 0, true},
        {"blank in name", TEXT("S"), TEXT("A B"), 1, TEXT("x"), 0, true},
        {"tab in name", TEXT("S"), TEXT("A\tB"), 1, TEXT("x"), 0, true},
        {"CR in name", TEXT("S"), TEXT("A\rB"), 1, TEXT("x"), 0, true},
        {"LF in name", TEXT("S"), TEXT("A\nB"), 1, TEXT("x"), 0, true},
        {"name beyond code page 1252 (best fit 'A')", TEXT("S"), TEXT("\u0100"), 1, TEXT("x"), 0, true},
        {"name beyond code page 1252 (CJK)", TEXT("S"), TEXT("N\u4E00"), 1, TEXT("x"), 0, true},
        {"CR in text", TEXT("S"), TEXT("N"), 1, TEXT("a\rb"), 0, false},
        {"LF in text", TEXT("S"), TEXT("N"), 1, TEXT("a\nb"), 0, false},
        {"NUL within the text's length", TEXT("S"), TEXT("N"), 1, WideString(TEXT("a\0b"), 3), 0, false},
        {"text beyond code page 1252", TEXT("S"), TEXT("N"), 1, TEXT("x\u0101"), 0, false},
        {"number of size 3", TEXT("S"), TEXT("N"), 0, TEXT(""), 3, false},
        {"number of size 8", TEXT("S"), TEXT("N"), 0, TEXT(""), 8, false},
    };
    for (const DWORD scope : kScopes) {
        for (const RefusedWrite& row : cases) {
            SCOPED_TRACE(std::string(row.label) + ", scope " + std::to_string(scope));
            // Two numbers, so that the row giving size 8 describes memory that really exists.
            const DWORD number[2] = {1, 1};
            const void* data = row.kind == SETTINGS_KIND_TEXT ? static_cast<const void*>(row.text.data()) : number;
            const DWORD size = row.kind == SETTINGS_KIND_TEXT ? static_cast<DWORD>(row.text.size()) : row.size;
            // A different error is set beforehand, so the check below passes only if this very
            // call reports ERROR_INVALID_PARAMETER.
            SetLastError(ERROR_TIMEOUT);
            EXPECT_EQ(0, CSiteManager::WriteSetting(scope, nullptr, row.section, row.name, row.kind, data, size));
            EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
            if (row.unsafeName) {
                // A deletion with a good name returns 1 even when there is no file, so the 0 here
                // comes from the name.
                EXPECT_EQ(0, CSiteManager::DeleteSetting(scope, nullptr, row.section, row.name, row.kind));
                WCHAR buffer[8] = {};
                EXPECT_EQ(0, CSiteManager::ReadSetting(scope, 0, nullptr, row.section, row.name, row.kind, buffer,
                                                       sizeof buffer, nullptr, 0));
            }
            EXPECT_FALSE(std::filesystem::exists(FileOf(scope)));
        }
        // A null data pointer is refused for both kinds, for a text even when the length given is
        // 0.
        EXPECT_EQ(0, CSiteManager::WriteSetting(scope, nullptr, TEXT("S"), TEXT("N"), 0, nullptr, 4));
        EXPECT_EQ(0, CSiteManager::WriteSetting(scope, nullptr, TEXT("S"), TEXT("N"), 1, nullptr, 0));
        EXPECT_FALSE(std::filesystem::exists(FileOf(scope)));
    }
}

// Written as it stands, the first text would end its own line after "x" and add a second [OTHER]
// heading with K_DW=1 beneath it. CR LF, LF alone and CR alone must each get the whole text
// refused, not cut or cleaned.
TEST_F(SettingsStoreTest, TextCannotSmuggleInALineSectionOrValue)
{
    const std::string before = "[S]\r\nA_DW=1\r\n\r\n[OTHER]\r\nK_DW=5\r\n";
    WriteBytes(UserFile(), before);
    for (const WideString& text : {WideString(TEXT("x\r\n[OTHER]\r\nK_DW=1")), WideString(TEXT("x\n[OTHER]")),
                                   WideString(TEXT("x\r[OTHER]\rK_DW=1"))}) {
        EXPECT_EQ(0, WriteText(SETTINGS_SCOPE_CURRENT_USER, TEXT("S"), TEXT("A"), text));
    }
    // Comparing the whole file also shows that A_DW survived: the refused text would have gone to
    // A_SZ beside it.
    EXPECT_EQ(before, ReadBytes(UserFile()));
    EXPECT_EQ(std::optional<DWORD>(5), ReadNumber(SETTINGS_SCOPE_CURRENT_USER, TEXT("OTHER"), TEXT("K")));
}

// A value is named only where a line begins, so whatever a text holds after a
// blank or a tab, "NAME=" included, stays part of it and names nothing.
TEST_F(SettingsStoreTest, TextThatLooksLikeAnotherValueIsPlainText)
{
    // All of these are ASCII, as AsciiBytes needs. The one with a leading blank must come back
    // with it, so reading may not trim texts.
    const WideString texts[] = {
        TEXT("x=y 00000070:00000001;"), TEXT("x B_SZ=evil"), TEXT("x\tB_SZ=evil"), TEXT(" B_SZ=evil"),
        TEXT("B_SZ=evil"),              TEXT("x B_DW=7"),    TEXT("Owner 00000041:00000001;"), TEXT("a=b"),
    };
    for (const WideString& text : texts) {
        SCOPED_TRACE(AsciiBytes(text));
        // Each row starts without a file, so the bytes compared at the end come from this row's
        // write alone.
        std::filesystem::remove(UserFile());
        ASSERT_EQ(1, WriteText(SETTINGS_SCOPE_CURRENT_USER, TEXT("S"), TEXT("A"), text));
        EXPECT_EQ(text, ReadText(SETTINGS_SCOPE_CURRENT_USER, TEXT("S"), TEXT("A")));
        EXPECT_EQ(std::nullopt, ReadText(SETTINGS_SCOPE_CURRENT_USER, TEXT("S"), TEXT("B")));
        EXPECT_EQ(std::nullopt, ReadNumber(SETTINGS_SCOPE_CURRENT_USER, TEXT("S"), TEXT("B")));
        EXPECT_EQ("[S]\r\nA_SZ=" + AsciiBytes(text) + "\r\n", ReadBytes(UserFile())) << "one line, one value";
    }
}

// The kind passed to DeleteSetting (1, a text) picks the N_SZ line alone. The line goes
// completely, while the heading and N_DW stay.
TEST_F(SettingsStoreTest, DeletingATextLeavesTheNumberOfThatName)
{
    ASSERT_EQ(1, WriteNumber(SETTINGS_SCOPE_CURRENT_USER, TEXT("S"), TEXT("N"), 3));
    ASSERT_EQ(1, WriteText(SETTINGS_SCOPE_CURRENT_USER, TEXT("S"), TEXT("N"), TEXT("list")));
    EXPECT_EQ(1, CSiteManager::DeleteSetting(SETTINGS_SCOPE_CURRENT_USER, nullptr, TEXT("S"), TEXT("N"), 1));
    EXPECT_EQ(std::nullopt, ReadText(SETTINGS_SCOPE_CURRENT_USER, TEXT("S"), TEXT("N")));
    EXPECT_EQ(std::optional<DWORD>(3), ReadNumber(SETTINGS_SCOPE_CURRENT_USER, TEXT("S"), TEXT("N")));
    EXPECT_EQ("[S]\r\nN_DW=3\r\n", ReadBytes(UserFile()));
}

// All three writes come before the first read, so if case were ignored in sections or names, a
// later write would have replaced an earlier number and 1 or 2 would be gone.
TEST_F(SettingsStoreTest, NamesDifferingOnlyInCaseAreDifferentValues)
{
    ASSERT_EQ(1, WriteNumber(SETTINGS_SCOPE_CURRENT_USER, TEXT("Sec"), TEXT("N"), 1));
    ASSERT_EQ(1, WriteNumber(SETTINGS_SCOPE_CURRENT_USER, TEXT("SEC"), TEXT("N"), 2));
    ASSERT_EQ(1, WriteNumber(SETTINGS_SCOPE_CURRENT_USER, TEXT("SEC"), TEXT("n"), 3));
    EXPECT_EQ(std::optional<DWORD>(1), ReadNumber(SETTINGS_SCOPE_CURRENT_USER, TEXT("Sec"), TEXT("N")));
    EXPECT_EQ(std::optional<DWORD>(2), ReadNumber(SETTINGS_SCOPE_CURRENT_USER, TEXT("SEC"), TEXT("N")));
    EXPECT_EQ(std::optional<DWORD>(3), ReadNumber(SETTINGS_SCOPE_CURRENT_USER, TEXT("SEC"), TEXT("n")));
}

}  // namespace

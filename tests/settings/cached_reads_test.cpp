// What the profile cache answers from the settings files, compared with the
// store where the file format leaves no room for doubt.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "tests/settings/profile_fixture.h"
#include "tests/support/terminated_text.h"

namespace kmtest {
namespace {

using CachedReadsTest = ProfileFixture;


// A request with the outcome it must give; a failed read is expected with number 0 and no text.
struct ExpectedRead {
    ReadRequest read;
    ReadOutcome outcome;
};

// The content of both settings files, written byte for byte, and the reads to try on them. An
// empty string writes an empty file, so nothing of the row before stays behind.
struct FileCase {
    const char* what;
    std::string userFile;
    std::string allUsersFile;
    std::vector<ExpectedRead> reads;
};

std::string Describe(const ReadRequest& read)
{
    return "scope " + std::to_string(read.scope) + " [" + read.section + "] " + read.name + " kind " +
           std::to_string(read.kind);
}

// Only files on which cache and store agree belong here, since each row is read both ways against
// one expected outcome. Names must match whole: SHIFTALT_DW stands before ALT_DW to catch a search
// that stops inside a longer name, and CTRL is not found although SHIFTCTRL is there. The kind is
// part of the stored name, so ALT as text (ALT_SZ) is missing beside ALT_DW. The scopes do not
// fill in for each other: SHIFTALT is in the user's file and still missing for all users.
const std::vector<FileCase>& FilesReadAlikeByCacheAndStore()
{
    static const std::vector<FileCase> cases = {
        {"key map sections",
         "[Keys]\r\nSHIFTALT_DW=1\r\nALT_DW=2\r\nSHIFTCTRL_DW=5\r\nList_SZ=41,1;42,2\r\n"
         "[Global]\r\nOwner_SZ=Mix[2]:12\r\nAfter_DW=7\r\n",
         "[Keys]\r\nALT_DW=3\r\nList_SZ=all users\r\n",
         {
             {{kUser, "Keys", "ALT", kNumber}, NumberOutcome(1, 2)},
             {{kUser, "Keys", "SHIFTALT", kNumber}, NumberOutcome(1, 1)},
             {{kUser, "Keys", "CTRL", kNumber}, NumberOutcome(0, 0)},
             {{kUser, "Keys", "SHIFTCTRL", kNumber}, NumberOutcome(1, 5)},
             {{kUser, "Keys", "ALT", kText}, TextOutcome(0, "")},
             {{kUser, "Keys", "List", kText}, TextOutcome(1, "41,1;42,2")},
             {{kUser, "Global", "Owner", kText}, TextOutcome(1, "Mix[2]:12")},
             {{kUser, "Global", "After", kNumber}, NumberOutcome(1, 7)},
             {{kUser, "Missing", "ALT", kNumber}, NumberOutcome(0, 0)},
             {{kAllUsers, "Keys", "ALT", kNumber}, NumberOutcome(1, 3)},
             {{kAllUsers, "Keys", "List", kText}, TextOutcome(1, "all users")},
             {{kAllUsers, "Keys", "SHIFTALT", kNumber}, NumberOutcome(0, 0)},
         }},
        {"LF-only lines",
         "[Keys]\nALT_DW=2\nList_SZ=a,b\n[Next]\nALT_DW=3\n",
         "[Keys]\nList_SZ=c\n",
         {
             {{kUser, "Keys", "ALT", kNumber}, NumberOutcome(1, 2)},
             {{kUser, "Keys", "List", kText}, TextOutcome(1, "a,b")},
             {{kUser, "Next", "ALT", kNumber}, NumberOutcome(1, 3)},
             {{kAllUsers, "Keys", "List", kText}, TextOutcome(1, "c")},
         }},
        {"names inside a line are no values",
         "[Keys]\r\n; NONE_DW=5 old\r\nX NONE_DW=6\r\nList_SZ=x ALT_SZ=evil\r\n\t SHIFT_DW=2\r\n",
         "",
         {
             {{kUser, "Keys", "NONE", kNumber}, NumberOutcome(0, 0)},
             {{kUser, "Keys", "ALT", kText}, TextOutcome(0, "")},
             {{kUser, "Keys", "List", kText}, TextOutcome(1, "x ALT_SZ=evil")},
             {{kUser, "Keys", "SHIFT", kNumber}, NumberOutcome(1, 2)},
         }},
        {"code page 1252 text",
         "[Keys]\r\nName_SZ=Caf\xE9 \x80\r\n",
         "",
         {
             {{kUser, "Keys", "Name", kText}, TextOutcome(1, "Caf\u00E9 \u20AC")},
             {{kAllUsers, "Keys", "Name", kText}, TextOutcome(0, "")},
         }},
    };
    return cases;
}

// Reads each file with the cache off, then on, and expects the same outcomes from both.
TEST_F(CachedReadsTest, CacheAndStoreGiveTheSameResultsForTheSameFiles)
{
    for (const FileCase& file : FilesReadAlikeByCacheAndStore()) {
        SCOPED_TRACE(file.what);
        WriteFile(kUser, file.userFile);
        WriteFile(kAllUsers, file.allUsersFile);
        for (const int cacheOn : {0, 1}) {
            SCOPED_TRACE(cacheOn ? "cache on" : "cache off");
            MapperCacheUserProfile(cacheOn);
            for (const ExpectedRead& row : file.reads) {
                SCOPED_TRACE(Describe(row.read));
                // AsDelivered is needed because the store may report success as any non-zero
                // result, while the rows expect 1.
                EXPECT_EQ(AsDelivered(Read(row.read)), row.outcome);
            }
            // Answers from memory must not depend on the reads before them.
            for (auto row = file.reads.rbegin(); row != file.reads.rend(); ++row) {
                SCOPED_TRACE("again, backwards: " + Describe(row->read));
                EXPECT_EQ(AsDelivered(Read(row->read)), row->outcome);
            }
        }
        // The next file is written with the cache off again, as the first one was, so its rows do
        // not start with this file in memory.
        MapperCacheUserProfile(0);
    }
}

TEST_F(CachedReadsTest, NumbersAreReadAsStoredHexadecimal)
{
    // Digits are upper case only, so ff stops at once and gives 0. Nine digits keep the last
    // eight: 123456789 becomes 0x23456789. Reading ends at the first other character, so 1A,2B
    // gives 0x1A, while a leading blank or 0x is skipped. An empty value still counts as
    // delivered, with 0. Last_DW has no line end, which covers a value that runs up to the end of
    // the file.
    WriteFile(kUser,
              "[Numbers]\r\nLower_DW=ff\r\nNine_DW=123456789\r\nPair_DW=1A,2B\r\nPrefixed_DW=0x1F\r\n"
              "Spaced_DW= 1F\r\nEmpty_DW=\r\nLast_DW=FFFFFFFF");
    MapperCacheUserProfile(1);
    const ExpectedRead cases[] = {
        {{kUser, "Numbers", "Lower", kNumber}, NumberOutcome(1, 0)},
        {{kUser, "Numbers", "Nine", kNumber}, NumberOutcome(1, 0x23456789)},
        {{kUser, "Numbers", "Pair", kNumber}, NumberOutcome(1, 0x1A)},
        {{kUser, "Numbers", "Prefixed", kNumber}, NumberOutcome(1, 0x1F)},
        {{kUser, "Numbers", "Spaced", kNumber}, NumberOutcome(1, 0x1F)},
        {{kUser, "Numbers", "Empty", kNumber}, NumberOutcome(1, 0)},
        {{kUser, "Numbers", "Last", kNumber}, NumberOutcome(1, 0xFFFFFFFF)},
    };
    for (const ExpectedRead& row : cases) {
        SCOPED_TRACE(Describe(row.read));
        // Compared without AsDelivered: the cache itself must report exactly 1.
        EXPECT_EQ(Read(row.read), row.outcome);
    }
}

// The cache reads the file as the store writes it: section names with case,
// blanks before '=' allowed and after it kept, markers and section ends only
// at the start of a line, the first section of a name only.
TEST_F(CachedReadsTest, CacheReadsTheFileByItsFormat)
{
    // Owner's value [Twice] stands before the real header; a reader that took it for the header
    // would reach [keys] next and miss A. B is only in the second [Twice], so it must not be
    // found.
    WriteFile(kUser,
              "[Keys]\r\nLead_SZ=  two blanks  \r\nPad_SZ  =padded\r\nOwner_SZ=[Twice]\r\n[keys]\r\nLower_DW=9\r\n"
              "[Twice]\r\nA_DW=1\r\n[Twice]\r\nA_DW=2\r\nB_DW=3\r\n");
    MapperCacheUserProfile(1);
    const ExpectedRead cases[] = {
        {{kUser, "Keys", "Lead", kText}, TextOutcome(1, "  two blanks  ")},
        {{kUser, "Keys", "Pad", kText}, TextOutcome(1, "padded")},
        {{kUser, "Keys", "Lower", kNumber}, NumberOutcome(0, 0)},
        {{kUser, "keys", "Lower", kNumber}, NumberOutcome(1, 9)},
        {{kUser, "KEYS", "Lead", kText}, TextOutcome(0, "")},
        {{kUser, "Keys", "Owner", kText}, TextOutcome(1, "[Twice]")},
        {{kUser, "Twice", "A", kNumber}, NumberOutcome(1, 1)},
        {{kUser, "Twice", "B", kNumber}, NumberOutcome(0, 0)},
    };
    for (const ExpectedRead& row : cases) {
        SCOPED_TRACE(Describe(row.read));
        EXPECT_EQ(Read(row.read), row.outcome);
    }
}

// The buffer size is in bytes, and a WCHAR takes two. Text is shortened to fit with its
// terminator, but a number is delivered whole or not at all.
TEST_F(CachedReadsTest, ValueLongerThanTheBufferIsCutWithinIt)
{
    WriteFile(kUser, "[Keys]\r\nList_SZ=abcdefghij\r\nA_DW=1F\r\n");
    MapperCacheUserProfile(1);
    // A character that none of the values contains, so each one still in the buffer marks a place
    // that was not written.
    constexpr WCHAR kGuard = 0xBEEF;
    struct Case {
        const char* what;
        DWORD kind;
        DWORD bufferSize;
        LONG result;
        std::size_t written;  // characters changed at the buffer's start
    };
    // Eight bytes hold four characters: abc and the terminator. One byte cannot hold even a
    // terminator, and three bytes are one short of a DWORD; both reads must fail and leave the
    // buffer alone.
    const Case cases[] = {
        {"text cut to three characters", kText, 8, 1, 4},
        {"text buffer too small for the terminator", kText, 1, 0, 0},
        {"number buffer too small", kNumber, 3, 0, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        // Larger than each size passed, so a write past the stated end lands on guards and not
        // outside the array.
        std::array<WCHAR, 8> buffer;
        buffer.fill(kGuard);
        const WCHAR* const name = row.kind == kText ? TEXT("List") : TEXT("A");
        EXPECT_EQ(XReadSetting(kUser, kKeyMapStoreFlags, nullptr, TEXT("Keys"), name, row.kind, buffer.data(),
                               row.bufferSize),
                  row.result);
        // The index of the first guard is the count of characters written; the check after it
        // makes sure that nothing was changed further on.
        const auto firstGuard = std::find(buffer.begin(), buffer.end(), kGuard);
        EXPECT_EQ(static_cast<std::size_t>(firstGuard - buffer.begin()), row.written);
        EXPECT_TRUE(std::all_of(firstGuard, buffer.end(), [](WCHAR ch) { return ch == kGuard; }));
        if (row.written > 0) {
            // A missing terminator gives an empty text here and so fails the comparison, without
            // reading past the array.
            EXPECT_EQ(Printable(kmtest::TerminatedText(buffer.data(), buffer.data() + buffer.size()).value_or(WideString())),
                      "abc");
        }
    }
}

}  // namespace
}  // namespace kmtest

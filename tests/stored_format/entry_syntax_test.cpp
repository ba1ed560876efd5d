// The stored entries: what is written, and which hand-edited texts still read
// as an entry. A list ends at the first text that is not one, so a parser that
// accepts too much or too little shifts or loses every later entry.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "stored_format/entry_syntax.h"
#include "tests/support/temp_folder.h"

namespace {

using stored_format::WideString;
using kmtest::Widen;

TEST(EntrySyntaxTest, WritesFixedWidthUpperCaseEntries)
{
    // Each number takes eight digits with leading zeros, so 0xabcdef becomes 00ABCDEF. Entries are
    // joined by their own ';' alone, and appending keeps what the string already holds.
    WideString module;
    stored_format::AppendModuleEntry(module, {0x1B, 5});
    stored_format::AppendModuleEntry(module, {0xFFFFFFFF, 0xabcdef});
    EXPECT_EQ(module, Widen("0000001B:00000005;FFFFFFFF:00ABCDEF;"));

    WideString global;
    stored_format::AppendGlobalEntry(global, Widen("M"), {0x70, 0x10});
    stored_format::AppendGlobalEntry(global, Widen("Mix[2]"), {0, 0});
    EXPECT_EQ(global, Widen("M 00000070:00000010;Mix[2] 00000000:00000000;"));
}

struct ModuleEntryCase {
    const char* text;
    bool parses;
    DWORD key;
    DWORD cmd;
};

TEST(EntrySyntaxTest, ReadsAModuleEntryOnlyWhereItFollowsTheLayout)
{
    // Lower-case digits are read although they are never written, and text after the entry is
    // allowed because a list goes on there. The row with seven key digits has 18 characters like a
    // valid entry, so checking the length alone would not refuse it.
    const ModuleEntryCase cases[] = {
        {"0000001B:0000012C;", true, 0x1B, 0x12C},
        {"0000001b:0000012c;", true, 0x1B, 0x12C},
        {"FFFFFFFF:00000000;00000041", true, 0xFFFFFFFF, 0},
        {"0000001B:0000012C", false, 0, 0},
        {"0000001B;0000012C;", false, 0, 0},
        {"000001B:0000012C;;", false, 0, 0},
        {"0000001G:0000012C;", false, 0, 0},
        {" 0000001B:0000012C;", false, 0, 0},
        {"+000001B:0000012C;", false, 0, 0},
        {"0000001B:0000012C,", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const ModuleEntryCase& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<stored_format::ParsedModuleEntry> entry = stored_format::ParseModuleEntry(Widen(c.text));
        // Fatal on purpose: the checks below read the entry, and the codes in a refused row are
        // only fillers.
        ASSERT_EQ(entry.has_value(), c.parses);
        if (entry) {
            EXPECT_EQ(entry->codes.key, c.key);
            EXPECT_EQ(entry->codes.cmd, c.cmd);
            // Eight digits, ':', eight digits and ';' make 18; a caller walking a list steps on by
            // this length, whatever follows.
            EXPECT_EQ(entry->length, 18u);
        }
    }
}

// The settings file's own bytes parse as the same text widened: every byte
// value in every place of either code, and codes of every digit in each place.
TEST(EntrySyntaxTest, ReadsTheFilesBytesAsTheWideTextOfThem)
{
    const auto parseBoth = [](const std::string& bytes) {
        WideString wide;
        for (const char ch : bytes) {
            wide.push_back(static_cast<WCHAR>(static_cast<unsigned char>(ch)));
        }
        const auto narrow = stored_format::ParseModuleEntry<char>(bytes);
        const auto widened = stored_format::ParseModuleEntry(wide);
        ASSERT_EQ(narrow.has_value(), widened.has_value());
        if (narrow) {
            EXPECT_EQ(narrow->codes.key, widened->codes.key);
            EXPECT_EQ(narrow->codes.cmd, widened->codes.cmd);
        }
    };
    const std::string base = "9aF0b1C2:8E3d4A5f;";
    for (std::size_t at = 0; at < base.size(); ++at) {
        for (int byte = 0; byte < 256; ++byte) {
            std::string text = base;
            text[at] = static_cast<char>(byte);
            SCOPED_TRACE(testing::Message() << "byte " << byte << " at " << at);
            parseBoth(text);
        }
    }
    const std::string digits = "0123456789abcdefABCDEF";
    for (std::size_t at = 0; at < 8; ++at) {
        for (const char digit : digits) {
            std::string text = "00000000:FFFFFFFF;";
            text[at] = digit;
            text[9 + at] = digit;
            SCOPED_TRACE(text);
            parseBoth(text);
        }
    }
    const auto entry = stored_format::ParseModuleEntry<char>(std::string_view("89ABCDEF:01234567;"));
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->codes.key, 0x89ABCDEFu);
    EXPECT_EQ(entry->codes.cmd, 0x01234567u);
}

struct GlobalEntryCase {
    std::string what;
    std::string text;
    bool parses;
    std::string owner;
};

TEST(EntrySyntaxTest, ReadsAGlobalEntryWithAnOwnerOfOneTo99Characters)
{
    const std::string name99(99, 'n');
    const std::string codes = " 00000070:00000010;";
    // The owner runs up to the first blank, so it may contain ';', '=' and brackets. With two
    // blanks the owner "M" is followed by a blank where the first digit should stand, and the
    // entry is refused.
    const GlobalEntryCase cases[] = {
        {"one character", "M" + codes, true, "M"},
        {"brackets and signs", "Mix[2];=" + codes + "X 00000001:00000002;", true, "Mix[2];="},
        {"99 characters", name99 + codes, true, name99},
        {"100 characters", name99 + "n" + codes, false, ""},
        {"100 characters without blank", std::string(150, 'n'), false, ""},
        {"no owner", codes, false, ""},
        {"tab instead of blank", "M\t00000070:00000010;", false, ""},
        {"two blanks", "M " + codes, false, ""},
        {"owner ends the text", "Mixer", false, ""},
        {"codes cut short", "M 00000070:0000001", false, ""},
    };
    for (const GlobalEntryCase& c : cases) {
        SCOPED_TRACE(c.what);
        const WideString text = Widen(c.text);
        const std::optional<stored_format::ParsedGlobalEntry> entry = stored_format::ParseGlobalEntry(text);
        ASSERT_EQ(entry.has_value(), c.parses);
        if (entry) {
            EXPECT_EQ(WideString(entry->owner), Widen(c.owner));
            EXPECT_EQ(entry->codes.key, 0x70u);
            EXPECT_EQ(entry->codes.cmd, 0x10u);
            // One blank and the 18 characters of the codes follow the owner. For "Mix[2];=" that
            // makes 8 + 19 = 27, and the second entry in that row's text is not counted.
            EXPECT_EQ(entry->length, c.owner.size() + 19);
        }
    }
}

}  // namespace

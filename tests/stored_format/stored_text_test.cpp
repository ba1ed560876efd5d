// The text of the settings files: converting a name to their code page for a
// lookup, and the names that the store takes.
#include "stored_format/stored_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "tests/support/temp_folder.h"

namespace stored_format {
namespace {

using kmtest::WideString;

// The longest value name that the settings reader looks up.
constexpr std::size_t kMaxValueNameBytes = 124;

struct NarrowCase {
    const char* what;
    WideString name;
    std::optional<std::string> bytes;  // nothing: the name is refused
};

TEST(NarrowNameTest, ConvertsExactlyToTheSettingsCodePageOrRefuses)
{
    const NarrowCase cases[] = {
        {"ASCII", TEXT("TopLayer"), "TopLayer"},
        {"empty", WideString(), ""},
        {"Latin-1 letter", TEXT("Caf\u00E9"), "Caf\xE9"},
        {"euro sign has its own byte", TEXT("\u20AC"), "\x80"},
        {"best fit only (A with macron)", TEXT("Sec\u0100"), std::nullopt},
        {"not in the code page", TEXT("\u4E00"), std::nullopt},
        {"outside the basic plane", TEXT("\U0001F600"), std::nullopt},
        {"at the value name limit", WideString(kMaxValueNameBytes, WCHAR('v')),
         std::string(kMaxValueNameBytes, 'v')},
        {"one past the value name limit", WideString(kMaxValueNameBytes + 1, WCHAR('v')), std::nullopt},
    };
    for (const NarrowCase& row : cases) {
        SCOPED_TRACE(row.what);
        NarrowName name;
        const bool converted = name.Assign(row.name.c_str(), kMaxValueNameBytes);
        ASSERT_EQ(converted, row.bytes.has_value());
        EXPECT_EQ(name.View(), row.bytes.value_or(""));
    }
}

TEST(NarrowNameTest, RefusesNullAndKeepsSuffixesWithinTheWorkBuffer)
{
    NarrowName name;
    EXPECT_FALSE(name.Assign(nullptr, kMaxValueNameBytes));

    const WideString longest(kMaxValueNameBytes, WCHAR('n'));
    ASSERT_TRUE(name.Assign(longest.c_str(), kMaxValueNameBytes));
    EXPECT_TRUE(name.Append("_DW"));
    EXPECT_EQ(name.View(), std::string(kMaxValueNameBytes, 'n') + "_DW");
    EXPECT_FALSE(name.Append("_SZ_"));
    EXPECT_EQ(name.View().size(), kMaxValueNameBytes + 3);
}

// The wide name of Latin-1 bytes: the same character for every byte.
kmtest::WideString FromLatin1(std::string_view bytes)
{
    kmtest::WideString wide;
    for (const char byte : bytes) {
        wide.push_back(static_cast<WCHAR>(static_cast<unsigned char>(byte)));
    }
    return wide;
}

struct NameCase {
    const char* what;
    std::string name;
    bool section;  // taken as a section name
    bool value;    // taken as a value name
};

// Which section and value names the store takes, for both of its callers: a
// wide name from the library, the file's own bytes in the tool.
TEST(StoredTextTest, TakesOnlyNamesThatCannotChangeTheMeaningOfALine)
{
    const NameCase cases[] = {
        {"plain", "KEYBOARD_Editor", true, true},
        {"empty", "", false, false},
        {"blank inside", "Ed itor", true, false},
        {"tab inside", "Ed\titor", true, false},
        {"equals sign", "A=B", true, false},
        {"opening bracket", "Ed[itor", false, false},
        {"closing bracket", "Ed]itor", false, false},
        {"CR", "Ed\ritor", false, false},
        {"LF", "Ed\nitor", false, false},
        {"Latin-1 letter", "\xC9" "dition", true, true},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string_view bytes(c.name);
        const kmtest::WideString wide = FromLatin1(c.name);
        EXPECT_EQ(IsStorableSectionName(bytes), c.section);
        EXPECT_EQ(IsStorableValueName(bytes), c.value);
        EXPECT_EQ(IsStorableSectionName(std::basic_string_view<WCHAR>(wide)), c.section);
        EXPECT_EQ(IsStorableValueName(std::basic_string_view<WCHAR>(wide)), c.value);
    }
}

}  // namespace
}  // namespace stored_format

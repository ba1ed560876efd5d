/*
 * Checks how NarrowName turns wide names into bytes of the settings code page. Assign either
 * converts the whole name within the given byte limit or refuses it, and Append then adds a suffix
 * such as _DW while there is room. View shows the bytes held so far.
 */
#include "settings/narrow_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "settings/settings_text.h"
#include "tests/support/temp_folder.h"

namespace kmsettings {
namespace {

using kmtest::WideString;

struct NarrowCase {
    const char* what;
    WideString name;
    std::optional<std::string> bytes;  // nothing: the name is refused
};

TEST(NarrowNameTest, ConvertsExactlyToTheSettingsCodePageOrRefuses)
{
    // A best-fit conversion would turn the A with macron into a plain A, and the name would then
    // mean another entry, SecA; so it is refused.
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
        // A refused name must leave the view empty, not a part of it.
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
    // The suffix _DW fits even after the longest name, but four more bytes do not. The refused
    // Append leaves the text as it was, which the size check below confirms.
    EXPECT_FALSE(name.Append("_SZ_"));
    EXPECT_EQ(name.View().size(), kMaxValueNameBytes + 3);
}

}  // namespace
}  // namespace kmsettings

// The import's reader of JSON: what it refuses that the library would take
// silently or report in its own words, with where in the file it is, and a
// file read no further than one byte past its limit.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"
#include "tools/keymap/bounded_json.h"

namespace {

using keymap_tool::ParseStrictJson;

std::string Nested(std::size_t depth)
{
    return std::string(depth, '[') + std::string(depth, ']');
}

// A list of zeros: one value more than it has zeros.
std::string Zeros(std::size_t count)
{
    std::string text = "[";
    for (std::size_t index = 0; index < count; ++index) {
        text += index == 0 ? "0" : ",0";
    }
    return text + "]";
}

TEST(StrictJson, RefusesWhatAKeyMapFileNeverHoldsAndNamesWhere)
{
    struct Case {
        const char* name;
        std::string text;
        const char* code;  // nullptr: accepted
        std::string where;
    };
    const Case cases[] = {
        {"a member twice", R"({"keyMaps": [{"command": 5, "command": 6}]})", "duplicate-member", "/keyMaps/0/command"},
        {"twice after others", R"({"a": 1, "b": {"c": 2}, "a": 3})", "duplicate-member", "/a"},
        {"one name in two objects", R"([{"command": 5}, {"command": 6}])", nullptr, ""},
        {"a name that needs escaping", R"({"a/b~": {"x": 1, "x": 2}})", "duplicate-member", "/a~1b~0/x"},
        {"too large for any type", R"({"keyMaps": [7, 1e400]})", "number-out-of-range", "/keyMaps/1"},
        {"negative", R"([0, 1, -5])", "number-out-of-range", "/2"},
        {"minus zero", R"([-0])", "number-out-of-range", "/0"},
        {"fraction", R"({"command": 1.5})", "number-out-of-range", "/command"},
        {"exponent", R"({"command": 1e2})", "number-out-of-range", "/command"},
        {"past 32 bits", R"({"command": 4294967296})", "number-out-of-range", "/command"},
        {"past 64 bits", R"({"command": 18446744073709551616})", "number-out-of-range", "/command"},
        {"the largest number", R"({"command": 4294967295})", nullptr, ""},
        {"nested as deep as allowed", Nested(keymap_tool::kMaxJsonDepth), nullptr, ""},
        {"nested deeper", Nested(keymap_tool::kMaxJsonDepth + 1), "too-deep",
         "/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0"},
        {"as many values as allowed", Zeros(keymap_tool::kMaxJsonValues - 1), nullptr, ""},
        {"one value more", Zeros(keymap_tool::kMaxJsonValues), "too-many-values",
         "/" + std::to_string(keymap_tool::kMaxJsonValues - 1)},
        {"text after the document", R"({} {})", "malformed-json", "byte 4"},
        {"cut short", R"({"keyMaps": [)", "malformed-json", "byte 14"},
    };
    for (const Case& c : cases) {
        const keymap_tool::StrictJson parsed = ParseStrictJson(c.text);
        if (c.code == nullptr) {
            EXPECT_FALSE(parsed.problem) << c.name << ": " << parsed.problem->code;
            EXPECT_FALSE(parsed.document.is_null()) << c.name;
            continue;
        }
        ASSERT_TRUE(parsed.problem) << c.name;
        EXPECT_STREQ(parsed.problem->code, c.code) << c.name;
        EXPECT_EQ(parsed.problem->where, c.where) << c.name;
        EXPECT_TRUE(parsed.document.is_null()) << c.name;
    }
}

TEST(StrictJson, KeepsTheDocumentItAccepts)
{
    const keymap_tool::StrictJson parsed = ParseStrictJson(R"({"a": [1, {"b": "x\u0000y"}], "c": true, "d": null})");
    ASSERT_FALSE(parsed.problem);
    EXPECT_EQ(parsed.document, nlohmann::json::parse(R"({"a": [1, {"b": "x\u0000y"}], "c": true, "d": null})"));
    EXPECT_EQ(parsed.document["a"][1]["b"].get<std::string>(), std::string("x\0y", 3));
}

TEST(BoundedRead, ReadsAFileOfTheLimitAndRefusesOneByteMore)
{
    const kmtest::TempFolder temp;
    const std::filesystem::path file = temp.Path() / "keys.json";
    kmtest::WriteFileBytes(file, std::string(100, ' '));
    const keymap_tool::BoundedRead whole = keymap_tool::ReadBoundedFile(file, 100);
    ASSERT_TRUE(whole.bytes);
    EXPECT_EQ(whole.bytes->size(), 100u);
    const keymap_tool::BoundedRead over = keymap_tool::ReadBoundedFile(file, 99);
    EXPECT_FALSE(over.bytes);
    EXPECT_STREQ(over.code, "too-large");
    const keymap_tool::BoundedRead missing = keymap_tool::ReadBoundedFile(temp.Path() / "none.json", 100);
    EXPECT_FALSE(missing.bytes);
    EXPECT_STREQ(missing.code, "cannot-read");
}

}  // namespace

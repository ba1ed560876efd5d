#include "settings/settings_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>
#include <string_view>

namespace settings {
namespace {

// Makes line ends visible in failure messages, where a raw CR or LF would break up the generated
// text that has to be reproduced.
std::string Escaped(std::string_view text)
{
    std::string escaped;
    for (const char ch : text) {
        if (ch == '\r') {
            escaped += "\\r";
        } else if (ch == '\n') {
            escaped += "\\n";
        } else {
            escaped.push_back(ch);
        }
    }
    return escaped;
}

struct LookupCase {
    const char* what;
    std::string_view text;
    std::string_view section;
    std::string_view name;
    // Nothing means that the lookup fails; an empty view means that the value is there but has no
    // characters, as in "V_SZ=".
    std::optional<std::string_view> value;
};

TEST(SettingsTextTest, FindsValuesAsTheForwardSearchOfTheFileFormat)
{
    // A hit on the name counts only if blanks or tabs alone stand between it and the line start,
    // and blanks alone between it and '='. For ALT_DW in "SHIFTALT_DW=1" the first hit lies inside
    // the longer name, so the search must go on to the next line and answer 2, not give up or
    // answer 1.
    const LookupCase cases[] = {
        {"value right after the marker", "[S]V_DW=1", "S", "V_DW", "1"},
        {"CR LF lines", "[T]\r\nV_DW=0\r\n[S]\r\nV_DW=5\r\n", "S", "V_DW", "5"},
        {"LF-only lines", "[T]\nV_DW=0\n[S]\nV_DW=5\n", "S", "V_DW", "5"},
        {"value runs to the end of the text", "[S]\r\nV_SZ=ab", "S", "V_SZ", "ab"},
        {"value ends at LF", "[S]\nV_SZ=ab\nW_SZ=c", "S", "V_SZ", "ab"},
        {"empty value", "[S]\r\nV_SZ=\r\n", "S", "V_SZ", ""},
        {"blanks after '=' belong to the value", "[S]\r\nV_SZ=  x  \r\n", "S", "V_SZ", "  x  "},
        {"blanks before '='", "[S]\r\nV_DW   =4\r\n", "S", "V_DW", "4"},
        {"'=' inside the value", "[S]\r\nV_SZ=a=b\r\n", "S", "V_SZ", "a=b"},
        {"name after a tab", "[S]\r\n\tV_DW=4\r\n", "S", "V_DW", "4"},
        {"name after blanks and tabs", "[S]\r\n \t V_DW=4\r\n", "S", "V_DW", "4"},
        {"name after a lone CR", "[S]\r\nA_DW=1\rV_DW=4\r\n", "S", "V_DW", "4"},
        {"name in a comment", "[S]\r\n; V_DW=5 old\r\n", "S", "V_DW", std::nullopt},
        {"name after text on its line", "[S]\r\nX V_DW=5\r\n", "S", "V_DW", std::nullopt},
        {"name inside another value's text", "[S]\r\nO_SZ=x V_SZ=evil\r\nV_SZ=good\r\n", "S", "V_SZ", "good"},
        {"longer name ending in the name stands before it", "[S]\r\nSHIFTALT_DW=1\r\nALT_DW=2\r\n", "S",
         "ALT_DW", "2"},
        {"name only inside a longer name", "[S]\r\nSHIFTCTRL_DW=5\r\n", "S", "CTRL_DW", std::nullopt},
        {"name only as prefix of a longer name", "[S]\r\nALT_DWX=1\r\n", "S", "ALT_DW", std::nullopt},
        {"name without '=' then a real line", "[S]\r\nV_DW x\r\nV_DW=3\r\n", "S", "V_DW", "3"},
        {"first of two lines of the name", "[S]\r\nV_DW=1\r\nV_DW=2\r\n", "S", "V_DW", "1"},
        {"value of the next section", "[S]\r\nA_DW=1\r\n[T]\r\nV_DW=2\r\n", "S", "V_DW", std::nullopt},
        {"section names match with case", "[keys]\r\nV_DW=1\r\n", "Keys", "V_DW", std::nullopt},
        {"section absent", "[S]\r\nV_DW=1\r\n", "T", "V_DW", std::nullopt},
        {"marker not at a line start", "x[S]\r\nV_DW=1\r\n", "S", "V_DW", std::nullopt},
        {"marker inside a value is no section", "[A]\r\nX_SZ=[B]\r\n[B]\r\nV_DW=2\r\n", "B", "V_DW", "2"},
        {"'[' inside a value keeps the body open", "[G]\r\nO_SZ=Mix[2]:5\r\nV_DW=7\r\n", "G", "V_DW", "7"},
        {"first of two sections of the name", "[S]\r\nV_DW=1\r\n[S]\r\nV_DW=2\r\n", "S", "V_DW", "1"},
        {"second section of the name is not searched", "[S]\r\nV_DW=1\r\n[S]\r\nW_DW=3\r\n", "S", "W_DW",
         std::nullopt},
        {"section name holding ']'", "[A]B]\r\nV_DW=1\r\n", "A]B", "V_DW", "1"},
        {"shorter marker on the same line", "[A]B]\r\nV_DW=1\r\n", "A", "V_DW", "1"},
        {"empty section name", "[]\r\nV_DW=1\r\n", "", "V_DW", "1"},
    };
    for (const LookupCase& row : cases) {
        SCOPED_TRACE(row.what);
        const SettingsText text(row.text);
        EXPECT_EQ(text.FindValue(row.section, row.name), row.value);
    }
}

TEST(SettingsTextTest, SectionNamesUpToTheLimitAreIndexed)
{
    // Exactly at the limit, so a bound that is off by one would lose this section.
    const std::string longest(kMaxSectionNameBytes, 'L');
    const std::string text = "[" + longest + "]\r\nV_DW=1\r\n";
    EXPECT_EQ(SettingsText(text).FindValue(longest, "V_DW"), "1");
}

// Values are views into the file's own text, found alike on every lookup.
TEST(SettingsTextTest, AnswersWithViewsIntoTheTextItself)
{
    const std::string text = "[S]\r\nA_DW=1\r\nB_SZ=x[y]\r\n[T]\nC_SZ=z\n";
    const SettingsText settings(text);
    // The second pass repeats the lookups on the same object, so an answer that changed its state
    // would show.
    for (int pass = 0; pass < 2; ++pass) {
        // Each expected value carries the line end that follows it, which makes it unique in the
        // text: "1\r" is found at offset 10, right after "A_DW=". The size check takes that one
        // character off again, so it also proves that neither CR nor LF belongs to the value.
        for (const auto& [section, name, value] :
             {std::tuple{"S", "A_DW", "1\r"}, std::tuple{"S", "B_SZ", "x[y]\r"}, std::tuple{"T", "C_SZ", "z\n"}}) {
            SCOPED_TRACE(name);
            const std::optional<std::string_view> found = settings.FindValue(section, name);
            ASSERT_TRUE(found.has_value());
            EXPECT_EQ(found->data(), text.data() + text.find(value));
            EXPECT_EQ(found->size(), std::string_view(value).size() - 1);
        }
    }
}

// The plain forward search from the start of the text that the index must
// answer exactly like.
std::optional<std::string_view> ForwardSearch(std::string_view text, std::string_view section,
                                              std::string_view name)
{
    const std::string marker = "[" + std::string(section) + "]";
    std::size_t at = text.find(marker);
    // A marker counts only at the start of the text or right after LF. In "X_SZ=[B]\r\n[B]" the
    // first hit follows '=' and is passed over. The test for zero must come before the look at the
    // preceding character.
    while (at != std::string_view::npos && at != 0 && text[at - 1] != '\n') {
        at = text.find(marker, at + 1);
    }
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t begin = at + marker.size();
    // Only '[' right after LF ends the body, so a bracket inside a value does not.
    const std::size_t nextSection = text.find("\n[", begin);
    // The LF stays in the body and the bracket does not. For section S in "[S]\nA=1\n[T]" the body
    // runs from 3 up to 8 and is "\nA=1\n".
    const std::size_t end = nextSection == std::string_view::npos ? text.size() : nextSection + 1;
    return FindValueInBody(text.substr(begin, end - begin), name);
}

TEST(SettingsTextTest, IndexAnswersLikeTheForwardSearchOnGeneratedTexts)
{
    // Characters listed twice are drawn twice as often, so that brackets, '=', blanks and line
    // ends meet often enough to form sections and value lines in short texts.
    static constexpr std::string_view kAlphabet = "[[]]AB==\r\n\n  ";
    // Names with brackets or line breaks give markers that contain other markers or run over two
    // lines, where an index and a search could most easily disagree.
    const std::string_view sections[] = {"", "A", "B", "AB", "A]B", "A\nB", "[A", "A\r\n[B"};
    const std::string_view names[] = {"A", "B", "AB", "A B"};
    // The seed is fixed, so a failure comes back on the next run with the same library.
    std::mt19937 random(20240611u);
    std::uniform_int_distribution<std::size_t> length(0, 48);
    // Both ends of the distribution are included, hence the minus one.
    std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
    int mismatches = 0;
    // The first text with a mismatch ends the loop, but only after all its 32 pairs of section and
    // name were tried, so the report covers that text completely.
    for (int round = 0; round < 4000 && mismatches == 0; ++round) {
        std::string text(length(random), ' ');
        for (char& ch : text) {
            ch = kAlphabet[pick(random)];
        }
        const SettingsText settings(text);
        for (const std::string_view section : sections) {
            for (const std::string_view name : names) {
                const auto expected = ForwardSearch(text, section, name);
                const auto found = settings.FindValue(section, name);
                // Both views must be the same bytes of the same text, not only equal content.
                if (found != expected || (found && found->data() != expected->data())) {
                    ++mismatches;
                    ADD_FAILURE() << "text \"" << Escaped(text) << "\" section \"" << Escaped(section)
                                  << "\" name \"" << name << "\"";
                }
            }
        }
    }
}

// A file of thousands of sections fills the index's slots far beyond the
// few of a short text, with names that share their first bytes and lengths,
// names repeated later in the file and names that run over a line: each is
// found at its first marker, and names of no section are not.
TEST(SettingsTextTest, IndexOfThousandsOfSectionsAnswersLikeTheForwardSearch)
{
    std::string text;
    for (int module = 0; module < 3000; ++module) {
        const std::string name = "KEYBOARD_Module" + std::to_string(module % 2500);
        text += "[" + name + "]\r\nNONE_DW=" + std::to_string(module) + "\r\n";
        if (module % 500 == 0) {
            text += "[" + name + "\n[X" + std::to_string(module) + "]\r\nNONE_DW=x\r\n";
        }
    }
    const SettingsText settings(text);
    std::vector<std::string> lookups;
    for (int module = 0; module < 2600; module += 7) {
        lookups.push_back("KEYBOARD_Module" + std::to_string(module));
        lookups.push_back("X" + std::to_string(module));
    }
    lookups.push_back("KEYBOARD_Module0\n[X0");
    lookups.push_back("KEYBOARD_Module");
    lookups.push_back("");
    for (const std::string& section : lookups) {
        SCOPED_TRACE(Escaped(section));
        const auto expected = ForwardSearch(text, section, "NONE_DW");
        const auto found = settings.FindValue(section, "NONE_DW");
        EXPECT_EQ(found, expected);
        if (found && expected) {
            EXPECT_EQ(found->data(), expected->data());
        }
    }
    EXPECT_EQ(settings.FindValue("KEYBOARD_Module7", "NONE_DW"), "7");
    EXPECT_EQ(settings.FindValue("KEYBOARD_Module0\n[X0", "NONE_DW"), "x");
}

// A key map reads all its values of a section through one index of the
// section's lines; it must answer exactly as the search of each value does,
// for bodies of any shape and for names it does not index.
TEST(SettingsTextTest, BodyIndexAnswersLikeTheSearchOfEachValue)
{
    static constexpr std::string_view kAlphabet = "AB==  \t\r\n\n[x";
    const std::string_view names[] = {"A", "B", "AB", "A B", "A=B", " A", "\tB", "BA"};
    std::mt19937 random(20261218u);
    std::uniform_int_distribution<std::size_t> length(0, 64);
    std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
    int mismatches = 0;
    for (int round = 0; round < 6000 && mismatches == 0; ++round) {
        std::string body(length(random), ' ');
        for (char& ch : body) {
            ch = kAlphabet[pick(random)];
        }
        BodyIndex index(body);
        for (const std::string_view name : names) {
            const auto expected = FindValueInBody(body, name);
            const auto found = index.Find(name);
            if (found != expected || (found && found->data() != expected->data())) {
                ++mismatches;
                ADD_FAILURE() << "body \"" << Escaped(body) << "\" name \"" << Escaped(name) << "\"";
            }
        }
    }
    // More value lines than a key map's section holds: still the same answers.
    std::string many;
    for (int line = 0; line < 60; ++line) {
        many += "V" + std::to_string(line) + "_DW=" + std::to_string(line) + "\r\n";
    }
    EXPECT_EQ(BodyIndex(many).Find("V59_DW"), FindValueInBody(many, "V59_DW"));
    EXPECT_EQ(BodyIndex(many).Find("V59_DW"), "59");
    // One index asked in turn for lines before, beyond and again before the
    // most it holds, and for a name of no line.
    many += "V1_DW=again\r\n";
    BodyIndex manyIndex(many);
    for (const std::string_view name : {"V1_DW", "V3_DW", "V45_DW", "V2_DW", "V1_DW", "V60_DW", "V39_DW"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(manyIndex.Find(name), FindValueInBody(many, name));
    }
    EXPECT_EQ(manyIndex.Find("V1_DW"), "1");

    // Names of eight bytes and more that begin alike, of one length or not:
    // each finds its own line, the first of its name.
    const std::string table = "SHIFTALT_DW=1\r\nSHIFTALT_SZ=a\r\nSHIFTCTRL_DW=2\r\nSHIFTCTRLALT_DW=3\r\n"
                              "SHIFTALT=4\r\nSHIFTAL=5\r\nSHIFTCTRL_DW=6\r\n";
    BodyIndex tableIndex(table);
    for (const std::string_view name : {"SHIFTALT_DW", "SHIFTALT_SZ", "SHIFTCTRL_DW", "SHIFTCTRLALT_DW", "SHIFTALT",
                                        "SHIFTAL", "SHIFTALT_D", "SHIFTCTRLALT_SZ", "SHIFTA", "SHIFTALT_DWX"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(tableIndex.Find(name), FindValueInBody(table, name));
    }
    EXPECT_EQ(tableIndex.Find("SHIFTCTRL_DW"), "2");
}

}  // namespace
}  // namespace settings

#include "refhost/settings/ini_document.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using namespace std::string_literals;
using refhost::settings::IniDocument;

struct FindCase {
    const char* label;
    std::string text;
    std::string section;
    std::string key;
    // Nothing means that no line matched, which is not the same as an empty value: "A_SZ=" gives
    // "".
    std::optional<std::string> expected;
};

TEST(IniDocumentTest, FindsFirstValueOfKeyInFirstSectionOfName)
{
    // The row with a NUL byte needs the s suffix on its strings. From a plain literal a
    // std::string ends at the first NUL, so "a\0b" would shrink to "a" and the row would test
    // nothing.
    const std::vector<FindCase> cases = {
        {"plain", "[S]\r\nA_DW=1\r\n", "S", "A_DW", "1"},
        {"blanks before equals", "[S]\r\nA_DW  =1\r\n", "S", "A_DW", "1"},
        {"blanks after equals stay", "[S]\r\nA_SZ= x \r\n", "S", "A_SZ", " x "},
        {"indented by blank and tab", "[S]\r\n \tA_DW=1\r\n", "S", "A_DW", "1"},
        {"key is whole, not a tail", "[S]\r\nSHIFTALT_DW=1\r\nALT_DW=2\r\n", "S", "ALT_DW", "2"},
        {"kind suffix belongs to the key", "[S]\r\nA_SZ=x\r\n", "S", "A_DW", std::nullopt},
        {"section case matters", "[s]\r\nA_DW=1\r\n", "S", "A_DW", std::nullopt},
        {"first section of a name", "[S]\r\nA_DW=1\r\n[S]\r\nA_DW=2\r\n", "S", "A_DW", "1"},
        {"later section of that name not searched", "[S]\r\n[T]\r\n[S]\r\nA_DW=2\r\n", "S", "A_DW", std::nullopt},
        {"first line of a key", "[S]\r\nA_DW=1\r\nA_DW=2\r\n", "S", "A_DW", "1"},
        {"value of the next section", "[S]\r\n[T]\r\nA_DW=1\r\n", "S", "A_DW", std::nullopt},
        {"value before any section", "A_DW=1\r\n[S]\r\n", "S", "A_DW", std::nullopt},
        {"header with trailing text", "[S] ; note\r\nA_DW=1\r\n", "S", "A_DW", "1"},
        {"'[' line without ']' ends the section", "[S]\r\n[broken\r\nA_DW=1\r\n", "S", "A_DW", std::nullopt},
        {"indented '[' does not end the section", "[S]\r\n [T]\r\nA_DW=1\r\n", "S", "A_DW", "1"},
        {"'[' inside a text value", "[S]\r\nA_SZ=[x]\r\nB_DW=1\r\n", "S", "B_DW", "1"},
        {"'=' inside a value", "[S]\r\nA_SZ=a=b\r\n", "S", "A_SZ", "a=b"},
        {"empty value", "[S]\r\nA_SZ=\r\n", "S", "A_SZ", ""},
        {"LF line ends", "[S]\nA_DW=1\nB_DW=2\n", "S", "B_DW", "2"},
        {"CR line ends", "[S]\rA_DW=1\rB_DW=2\r", "S", "B_DW", "2"},
        {"no final line end", "[S]\r\nA_DW=1", "S", "A_DW", "1"},
        {"line without '='", "[S]\r\nA_DW\r\nA_DW=3\r\n", "S", "A_DW", "3"},
        {"NUL byte inside a value", "[S]\r\nA_SZ=a\0b\r\n"s, "S", "A_SZ", "a\0b"s},
        {"stray bytes", "[S]\r\n\xFF\x01\x80?\r\nA_DW=1\r\n", "S", "A_DW", "1"},
        {"very long line", "[S]\r\n" + std::string(100000, 'x') + "\r\nA_DW=1\r\n", "S", "A_DW", "1"},
        {"empty text", "", "S", "A_DW", std::nullopt},
    };
    for (const FindCase& row : cases) {
        SCOPED_TRACE(row.label);
        const IniDocument document(row.text);
        EXPECT_EQ(row.expected, document.FindValue(row.section, row.key));
    }
}

// Serves both the setting and the deleting test. Rows for deleting leave value empty and do not
// use it; for them a missing after means that the section has no line of the key.
struct EditCase {
    const char* label;
    std::string before;
    std::string section;
    std::string key;
    std::string value;
    std::optional<std::string> after;  // nothing: the text holds the value already
};

TEST(IniDocumentTest, SettingChangesOnlyTheOneLine)
{
    // A new line goes after the last line of the section that is not empty: B_DW=2 lands between
    // A_DW=1 and the blank line, so the gap before [T] stays. Written lines end in CR LF whatever
    // their neighbours use. A new section gets one empty line before it, unless the text is empty
    // or already ends in one. After "A_DW=1\r" only LF is added to complete the line, then CR LF
    // for the empty one.
    const std::vector<EditCase> cases = {
        {"in place, others kept", "; c\r\n[S]\r\nA_DW=1\r\nB_DW=2\r\n[T]\r\nA_DW=1\r\n", "S", "A_DW", "5",
         "; c\r\n[S]\r\nA_DW=5\r\nB_DW=2\r\n[T]\r\nA_DW=1\r\n"},
        {"changed line rewritten whole", "[S]\r\n  A_DW = 1\nB_DW=2\n", "S", "A_DW", "2",
         "[S]\r\nA_DW=2\r\nB_DW=2\n"},
        {"new value after the section's last line", "[S]\r\nA_DW=1\r\n\r\n[T]\r\n", "S", "B_DW", "2",
         "[S]\r\nA_DW=1\r\nB_DW=2\r\n\r\n[T]\r\n"},
        {"new value in an empty section", "[S]\r\n[T]\r\n", "S", "B_DW", "2", "[S]\r\nB_DW=2\r\n[T]\r\n"},
        {"new value after a header without line end", "[S]", "S", "B_DW", "2", "[S]\r\nB_DW=2\r\n"},
        {"new value after a last line without line end", "[S]\r\nA_DW=1", "S", "B_DW", "2",
         "[S]\r\nA_DW=1\r\nB_DW=2\r\n"},
        {"new section into an empty text", "", "S", "A_DW", "1", "[S]\r\nA_DW=1\r\n"},
        {"new section after an empty line", "[T]\r\nA_DW=1\r\n", "S", "A_DW", "1",
         "[T]\r\nA_DW=1\r\n\r\n[S]\r\nA_DW=1\r\n"},
        {"new section: last line gets CR LF", "[T]\r\nA_DW=1", "S", "A_DW", "1",
         "[T]\r\nA_DW=1\r\n\r\n[S]\r\nA_DW=1\r\n"},
        {"new section: lone CR completed", "[T]\r\nA_DW=1\r", "S", "A_DW", "1",
         "[T]\r\nA_DW=1\r\n\r\n[S]\r\nA_DW=1\r\n"},
        {"new section: text ending in an empty line", "[T]\r\n\r\n", "S", "A_DW", "1", "[T]\r\n\r\n[S]\r\nA_DW=1\r\n"},
        {"new section: LF-only lines kept", "[T]\nA_DW=1\n", "S", "A_DW", "1", "[T]\nA_DW=1\n\r\n[S]\r\nA_DW=1\r\n"},
        {"first of two sections of a name", "[S]\r\n[S]\r\nA_DW=1\r\n", "S", "A_DW", "2",
         "[S]\r\nA_DW=2\r\n[S]\r\nA_DW=1\r\n"},
        {"'[' line without ']' is no section", "[S\r\nA_DW=1\r\n", "S", "A_DW", "2",
         "[S\r\nA_DW=1\r\n\r\n[S]\r\nA_DW=2\r\n"},
        {"same value", "[S]\r\nA_DW=1\r\n", "S", "A_DW", "1", std::nullopt},
        {"same value without final line end", "[S]\r\nA_DW=1", "S", "A_DW", "1", std::nullopt},
    };
    for (const EditCase& row : cases) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(row.after, IniDocument(row.before).WithValue(row.section, row.key, row.value));
    }
}

TEST(IniDocumentTest, DeletingRemovesEveryLineOfTheKeyInTheSection)
{
    // Lines are matched as in a lookup, so " A_DW =3" goes together with "A_DW=1". If only the
    // first went, the next lookup would find 3 and the deleted value would seem to come back. A
    // line goes with its own line end; the one before it stays.
    const std::vector<EditCase> cases = {
        {"one line", "[S]\r\nA_DW=1\r\nA_SZ=x\r\n[T]\r\nA_DW=1\r\n", "S", "A_DW", "",
         "[S]\r\nA_SZ=x\r\n[T]\r\nA_DW=1\r\n"},
        {"every line of the key", "[S]\r\nA_DW=1\r\nB_DW=2\r\n A_DW =3\r\n", "S", "A_DW", "", "[S]\r\nB_DW=2\r\n"},
        {"last line without line end", "[S]\r\nB_DW=2\r\nA_DW=1", "S", "A_DW", "", "[S]\r\nB_DW=2\r\n"},
        {"missing key", "[S]\r\nB_DW=2\r\n", "S", "A_DW", "", std::nullopt},
        {"key only in another section", "[T]\r\nA_DW=2\r\n[S]\r\n", "S", "A_DW", "", std::nullopt},
        {"missing section", "[T]\r\nA_DW=2\r\n", "S", "A_DW", "", std::nullopt},
    };
    for (const EditCase& row : cases) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(row.after, IniDocument(row.before).WithoutValue(row.section, row.key));
    }
}

// A file cut at any byte is read as far as it goes, and a change of one value
// leaves every other value that the cut file holds as it was.
TEST(IniDocumentTest, FileCutAtEveryByteIsReadAndChangedSafely)
{
    const std::string full =
        "; settings\r\n[KEYBOARD_Editor]\r\nNONE_DW=2\r\nNONE_SZ=0000001B:00000005;00000041:0000012C;\r\n"
        "\r\n[Other]\r\nSHIFT_DW = 1F\r\nNAME_SZ=caf\xE9\r\n";
    // The last pair occurs in no cut of the text, so setting it takes the path that adds a
    // section, and removing it the path that changes nothing.
    const std::vector<std::pair<std::string, std::string>> keys = {
        {"KEYBOARD_Editor", "NONE_DW"}, {"KEYBOARD_Editor", "NONE_SZ"}, {"Other", "SHIFT_DW"},
        {"Other", "NAME_SZ"},           {"NEW", "X_DW"},
    };
    const IniDocument whole(full);
    for (std::size_t cut = 0; cut <= full.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        const std::string text = full.substr(0, cut);
        const IniDocument document(text);
        for (const auto& [section, key] : keys) {
            const std::optional<std::string_view> value = document.FindValue(section, key);
            if (value) {
                // A find result of 0 means that the value is a prefix of the whole one, and an
                // empty value passes too. Cut after "NONE_SZ=0000001B", the document gives
                // "0000001B", which is found at 0 in the full list.
                EXPECT_EQ(0u, whole.FindValue(section, key)->find(*value)) << key << " is no prefix of its value";
            }
            // Where an edit has nothing to change it returns nothing, as when a key beyond the cut
            // is removed. The unchanged text then takes its place, so that the checks below look
            // at the outcome in either case.
            const IniDocument set(document.WithValue(section, key, "77").value_or(text));
            const IniDocument removed(document.WithoutValue(section, key).value_or(text));
            EXPECT_EQ(std::optional<std::string_view>("77"), set.FindValue(section, key)) << key;
            EXPECT_EQ(std::nullopt, removed.FindValue(section, key)) << key;
            // The expected values come from the cut document, not from the whole one: a key that
            // the cut has lost must stay missing after the edit, and a shortened value must stay
            // as short as it was.
            for (const auto& [otherSection, otherKey] : keys) {
                if (otherSection != section || otherKey != key) {
                    EXPECT_EQ(document.FindValue(otherSection, otherKey), set.FindValue(otherSection, otherKey));
                    EXPECT_EQ(document.FindValue(otherSection, otherKey), removed.FindValue(otherSection, otherKey));
                }
            }
        }
        // The result can be dereferenced because no cut holds this key, so there is a change to
        // make at every length, 0 included.
        EXPECT_EQ(text, document.WithValue("NEW", "X_DW", "1")->substr(0, cut)) << "a new section only appends";
    }
}

// The lookup rule of the header, walked line by line from the top: the
// offset of the value in text, or nothing.
std::optional<std::size_t> WalkedValue(std::string_view text, std::string_view section, std::string_view key)
{
    // Turns true at the first header of the name and stays so, since the next line that starts
    // with '[' ends the walk.
    bool inSection = false;
    bool sectionSeen = false;
    std::size_t position = 0;
    while (position < text.size()) {
        std::size_t end = position;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') {
            ++end;
        }
        const std::string_view line = text.substr(position, end - position);
        // CR LF counts as one line end, a lone CR or LF as one each. At the end of the text
        // substr(end, 2) is empty rather than an error, because end equals the size; position then
        // becomes size + 1 and the loop stops.
        position = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
        if (!line.empty() && line.front() == '[') {
            if (inSection) {
                return std::nullopt;  // only the first section of the name counts
            }
            // The name ends at the first ']', so "[A]B]" names "A", and "[]" names the empty
            // string. The line starts with '[', so close is at least 1 when found and close - 1
            // cannot wrap around.
            const std::size_t close = line.find(']');
            inSection = !sectionSeen && close != line.npos && line.substr(1, close - 1) == section;
            sectionSeen = sectionSeen || inSection;
            continue;
        }
        // For " A=3" keyBegin is 1 and equals is 2, which leaves the key "A". For "=6" both are 0:
        // the key is empty, yet the line counts and answers a lookup of "".
        const std::size_t keyBegin = line.find_first_not_of(" \t");
        const std::size_t equals = line.find('=');
        if (!inSection || keyBegin == line.npos || equals == line.npos || equals < keyBegin) {
            continue;
        }
        std::string_view lineKey = line.substr(keyBegin, equals - keyBegin);
        // Only blanks are dropped here, while tabs are skipped in front of the key as well. So
        // "\tA=7" has the key "A", but "A\t=8" has the key "A\t".
        while (!lineKey.empty() && lineKey.back() == ' ') {
            lineKey.remove_suffix(1);
        }
        if (lineKey == key) {
            // line is a view into text, so the distance between the data pointers is the offset of
            // the line. In "[A]\r\nB =2" the line starts at 5 and '=' is its character 2, which
            // puts the value at 5 + 2 + 1 = 8.
            return static_cast<std::size_t>(line.data() - text.data()) + equals + 1;
        }
    }
    return std::nullopt;
}

// Random texts of two kinds: short ones of the bytes that matter, and long
// ones of whole lines, whose sections are long enough to be indexed.
std::string GeneratedText(std::mt19937& random, bool longText)
{
    std::string text;
    if (!longText) {
        // A character listed twice is drawn twice as often: '[' has 2 chances in 13, a tab has 1.
        static constexpr std::string_view kAlphabet = "[[]]AB==\r\n\n \t";
        std::uniform_int_distribution<std::size_t> length(0, 48);
        std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
        for (std::size_t count = length(random); count > 0; --count) {
            text += kAlphabet[pick(random)];
        }
        return text;
    }
    static const std::string_view kLines[] = {"[A]", "[B]", "[A", " [A]", "[]", "[A]B]", "A=1",  "B =2", " A=3",
                                              "AB=4", "A B=5", "=6", "",   "junk", "\tA=7", "A\t=8", "B=9",  "A =10"};
    // CR LF is listed three times and so ends half of the lines. The empty end joins a line to the
    // next one: "A=1" and "B =2" become the single line "A=1B =2", whose value is "1B =2".
    static const std::string_view kEnds[] = {"\r\n", "\r\n", "\r\n", "\n", "\r", ""};
    std::uniform_int_distribution<std::size_t> lines(0, 120);
    std::uniform_int_distribution<std::size_t> pickLine(0, std::size(kLines) - 1);
    std::uniform_int_distribution<std::size_t> pickEnd(0, std::size(kEnds) - 1);
    std::uniform_int_distribution<int> header(0, 19);
    for (std::size_t count = lines(random); count > 0; --count) {
        // Headers are rare, so that sections run long.
        const std::string_view line = kLines[pickLine(random)];
        text.append(line.front() != '[' || header(random) == 0 ? line : "A=0").append(kEnds[pickEnd(random)]);
    }
    return text;
}

TEST(IniDocumentTest, IndexAnswersLikeALineByLineWalkOnGeneratedTexts)
{
    // Some names can match no header: "A]B", because a name stops at the first ']', and "A\nB",
    // because a line stops at LF. The name "[A" can come from "[[A]", and "" from "[]".
    const std::string_view sections[] = {"", "A", "B", "AB", "A]B", "[A", "A\nB"};
    // "\tA" must never be found, since tabs in front of a key are skipped, but "A\t" can be.
    const std::string_view keys[] = {"A", "B", "AB", "A B", "", "A\t", "\tA"};
    // The fixed seed gives the same texts on each run with one standard library. Another library
    // may give others, because the standard fixes the output of mt19937 but not that of
    // uniform_int_distribution.
    std::mt19937 random(20240611u);
    int mismatches = 0;
    // Odd rounds use the long texts. The rounds end after the first one with a lookup mismatch, so
    // the output is not flooded.
    for (int round = 0; round < 2000 && mismatches == 0; ++round) {
        const std::string text = GeneratedText(random, round % 2 == 1);
        const IniDocument document(text);
        for (const std::string_view section : sections) {
            for (const std::string_view key : keys) {
                const std::optional<std::size_t> expected = WalkedValue(text, section, key);
                const std::optional<std::string_view> found = document.FindValue(section, key);
                // Offsets tell apart what contents cannot: with two lines "A=1" a view of the
                // second would have equal contents but the wrong place. They also require the view
                // to point into the document's own text.
                const std::optional<std::size_t> offset =
                    found ? std::optional(static_cast<std::size_t>(found->data() - document.Text().data()))
                          : std::nullopt;
                // The same bytes of the same text, up to the line end.
                if (offset != expected || (found && found->find_first_of("\r\n") != found->npos)) {
                    ++mismatches;
                    ADD_FAILURE() << "text \"" << ::testing::PrintToString(text) << "\" section \""
                                  << ::testing::PrintToString(std::string(section)) << "\" key \""
                                  << ::testing::PrintToString(std::string(key)) << "\"";
                }
                // A change is found by the same walk in the changed text.
                if (section.find_first_of("[]\r\n") == section.npos && !section.empty() &&
                    key.find_first_of("[]= \t\r\n") == key.npos && !key.empty()) {
                    const std::string set = document.WithValue(section, key, "v").value_or(text);
                    const std::optional<std::size_t> value = WalkedValue(set, section, key);
                    // Three characters are compared, so that the end of the value is checked too:
                    // if "A=10" became "A=v0", the value would start with "v" but not with "v" and
                    // CR LF. A missing value fails before it is dereferenced.
                    EXPECT_TRUE(value && set.compare(*value, 3, "v\r\n") == 0) << ::testing::PrintToString(text);
                    const std::string removed = document.WithoutValue(section, key).value_or(text);
                    EXPECT_EQ(std::nullopt, WalkedValue(removed, section, key)) << ::testing::PrintToString(text);
                }
            }
        }
    }
}

// An edited document carries most of its lines over from the one it was made
// from: after a series of changes it must answer every lookup, and build every
// further change, as the same text parsed anew. The short texts join and split
// lines where a lone CR meets an LF at the edges of a change. Each change is
// built in the memory of the document before last, as the store builds them.
TEST(IniDocumentTest, EditedDocumentAnswersLikeItsTextParsedAgain)
{
    const std::string_view sections[] = {"", "A", "B", "AB", "A]B", "[A", "N"};
    const std::string_view keys[] = {"A", "B", "AB", "A B", "", "\tA"};
    const std::string_view editedSections[] = {"A", "B", "N"};
    const std::string_view editedKeys[] = {"A", "B", "AB"};
    const std::string_view values[] = {"v", "", "longer value", "\r", "1\n"};
    const auto offsetIn = [](const IniDocument& document, std::string_view section, std::string_view key) {
        const std::optional<std::string_view> found = document.FindValue(section, key);
        return found ? std::optional(std::pair(static_cast<std::size_t>(found->data() - document.Text().data()),
                                               found->size()))
                     : std::nullopt;
    };
    std::mt19937 random(20270103u);
    std::uniform_int_distribution<std::size_t> pickSection(0, std::size(editedSections) - 1);
    std::uniform_int_distribution<std::size_t> pickKey(0, std::size(editedKeys) - 1);
    std::uniform_int_distribution<std::size_t> pickValue(0, std::size(values) - 1);
    std::uniform_int_distribution<int> removal(0, 2);
    int mismatches = 0;
    for (int round = 0; round < 600 && mismatches == 0; ++round) {
        const std::string start = GeneratedText(random, round % 2 == 1);
        IniDocument document(start);
        IniDocument::Storage spare;
        for (int step = 0; step < 12 && mismatches == 0; ++step) {
            const std::string_view section = editedSections[pickSection(random)];
            const std::string_view key = editedKeys[pickKey(random)];
            std::optional<IniDocument> edited = removal(random) == 0
                                                    ? document.WithValueRemoved(section, key, spare)
                                                    : document.WithValueSet(section, key, values[pickValue(random)], spare);
            if (!edited) {
                continue;
            }
            const IniDocument parsed(edited->Text());
            for (const std::string_view lookedUp : sections) {
                for (const std::string_view lookedUpKey : keys) {
                    if (offsetIn(*edited, lookedUp, lookedUpKey) != offsetIn(parsed, lookedUp, lookedUpKey)) {
                        ++mismatches;
                    }
                }
            }
            for (const std::string_view next : editedSections) {
                if (edited->WithValue(next, "Z", "z") != parsed.WithValue(next, "Z", "z") ||
                    edited->WithoutValue(next, "A") != parsed.WithoutValue(next, "A")) {
                    ++mismatches;
                }
            }
            if (mismatches != 0) {
                ADD_FAILURE() << "from \"" << ::testing::PrintToString(start) << "\" to \""
                              << ::testing::PrintToString(edited->Text()) << "\"";
            }
            IniDocument::Storage replaced = std::move(document).TakeStorage();
            document = std::move(*edited);
            spare = std::move(replaced);
        }
    }
}

}  // namespace

// The keymap tool run as a process over a generated settings folder of a
// hundred modules: what it lists, shows and reports as conflicts must be what
// the generator wrote, assignment for assignment.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/process_runner.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/generated_settings.h"
#include "tests/tools/keymap_json.h"
#include "tools/keymap/key_names.h"

namespace {

constexpr int kModules = 100;  // the settings store reads slowly under Wine
// Indexed by modifier index, so the order must stay that of ChordOfIndex: entry 4 is Ctrl+Shift.
// The names are the keys of the counts that list reports.
constexpr const char* kCombinationNames[] = {"none",       "Shift",     "Ctrl",     "Alt",
                                             "Ctrl+Shift", "Shift+Alt", "Ctrl+Alt", "Ctrl+Shift+Alt"};

// What differs between the two families, so that one loop body can test both. The option is a list
// so that the keyboard's empty one adds nothing to a command line.
struct FamilyCase {
    const char* name;    // as the tool's reports spell it
    std::vector<std::string> option;  // what selects it on the command line
    bool jog;
};

const FamilyCase kKeyboard{"KEYBOARD", {}, false};
const FamilyCase kJog{"JOG", {"--jog"}, true};

std::string Hex4(unsigned value)
{
    char text[16];
    // At least four digits, in capitals, as the conflict sentences spell commands: 2306 gives
    // 0x0902. Wider values are not cut, and 16 characters hold even the 10 of a 32-bit value.
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

std::string KeyName(const FamilyCase& family, const kmtest::GeneratedEntry& entry)
{
    // The names come from the tool's own code, so a wrong spelling would be wrong on both sides
    // here; key_names_test.cpp checks the spelling.
    const keymap_tool::KeyChord chord = keymap_tool::ChordOfIndex(entry.modifier, entry.key);
    return family.jog ? keymap_tool::JogKeyName(chord) : keymap_tool::KeyboardKeyName(chord);
}

// Reports the first rows that differ rather than both documents whole.
void ExpectSameRows(const nlohmann::json& found, const nlohmann::json& expected)
{
    // ASSERT leaves this helper only; the calling test goes on.
    ASSERT_TRUE(found.is_array());
    EXPECT_EQ(found.size(), expected.size());
    int reported = 0;
    // Rows are compared up to the shorter length, since the size check above lets the run
    // continue, and the report stops after five differences.
    for (std::size_t row = 0; row < std::min(found.size(), expected.size()) && reported < 5; ++row) {
        if (found[row] != expected[row]) {
            ADD_FAILURE() << "row " << row << ": " << found[row].dump() << "\n  expected " << expected[row].dump();
            ++reported;
        }
    }
}

// A key map's entries in the order that the tool reports them.
std::vector<kmtest::GeneratedEntry> InReportOrder(std::vector<kmtest::GeneratedEntry> entries)
{
    // Modifier first, then key: Shift+Z (1, 0x5A) comes before Ctrl+A (2, 0x41). The parameter is
    // a copy, so the shared generated data keeps its order.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return std::pair(a.modifier, a.key) < std::pair(b.modifier, b.key);
    });
    return entries;
}

// The folder is generated once and shared by the tests, which therefore may only read it: an edit
// in one would change what the next finds.
class KeymapToolOnGeneratedSettings : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_temp = new kmtest::TempFolder();
        s_settings = new kmtest::GeneratedSettings(
            kmtest::WriteGeneratedSettings(s_temp->Path() / "settings", "tester", kModules));
    }

    static void TearDownTestSuite()
    {
        delete s_settings;
        delete s_temp;
        s_settings = nullptr;
        s_temp = nullptr;
    }

    // The options that choose folder and user go first and --json last, so callers pass just the
    // command and its arguments. A failed run is reported, yet its output is still parsed.
    static nlohmann::json Json(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), {"--settings", (s_temp->Path() / "settings").string(), "--user", "tester"});
        arguments.push_back("--json");
        const kmtest::ProcessResult result = kmtest::RunProgram(KM_KEYMAP_FILE_NAME, arguments);
        EXPECT_EQ(result.status, 0) << result.err;
        return kmtest::JsonResult(result.out);
    }

    static const std::vector<kmtest::GeneratedKeyMap>& KeyMaps(const FamilyCase& family)
    {
        return family.jog ? s_settings->jog : s_settings->keyboard;
    }

    static kmtest::TempFolder* s_temp;
    static kmtest::GeneratedSettings* s_settings;
};

kmtest::TempFolder* KeymapToolOnGeneratedSettings::s_temp = nullptr;
kmtest::GeneratedSettings* KeymapToolOnGeneratedSettings::s_settings = nullptr;

TEST_F(KeymapToolOnGeneratedSettings, ListGivesEveryKeyMapWithItsCountsPerCombination)
{
    for (const FamilyCase& family : {kKeyboard, kJog}) {
        SCOPED_TRACE(family.name);
        const std::vector<kmtest::GeneratedKeyMap>& keyMaps = KeyMaps(family);
        nlohmann::json expected = nlohmann::json::array();
        std::size_t assignments = 0;
        for (std::size_t index = 0; index < keyMaps.size(); ++index) {
            const kmtest::GeneratedKeyMap& keyMap = keyMaps[index];
            const bool layer = keyMap.name == "TopLayer";
            // Only combinations with an entry get a count, so one without assignments is missing
            // from counts rather than 0.
            std::map<unsigned, int> byModifier;
            for (const kmtest::GeneratedEntry& entry : keyMap.loaded) {
                ++byModifier[entry.modifier];
            }
            nlohmann::json counts = nlohmann::json::object();
            for (const auto& [modifier, count] : byModifier) {
                counts[kCombinationNames[modifier]] = count;
            }
            // A module's id is its place in the list counted from 1, while the top layer has id 0
            // and a flag of its own.
            expected.push_back({{"name", keyMap.name}, {"title", layer ? "Global Shortcuts" : keyMap.name},
                                {"flags", layer ? 0x10000 : 0}, {"id", layer ? 0 : index + 1}, {"counts", counts}});
            assignments += keyMap.loaded.size();
        }
        std::vector<std::string> arguments = {"list"};
        arguments.insert(arguments.end(), family.option.begin(), family.option.end());
        const nlohmann::json listed = Json(arguments);
        ASSERT_TRUE(listed.is_array());
        std::size_t listedAssignments = 0;
        for (const nlohmann::json& keyMap : listed) {
            for (const auto& [combination, count] : keyMap["counts"].items()) {
                listedAssignments += count.get<std::size_t>();
            }
        }
        // Totals are compared as well: they tell of lost assignments even when the row report
        // stops at five.
        EXPECT_EQ(listedAssignments, assignments);
        ExpectSameRows(listed, expected);
    }
}

// A module with both sections, one of the factory's alone, one of the
// user's alone, and both top layers with their owners.
TEST_F(KeymapToolOnGeneratedSettings, ShowGivesEveryAssignmentWithItsOrigin)
{
    struct Case {
        const FamilyCase& family;
        std::size_t keyMap;  // index into the generated key maps
    };
    const std::vector<Case> cases = {
        {kKeyboard, 0}, {kKeyboard, 2}, {kKeyboard, 49}, {kKeyboard, kModules}, {kJog, kModules / 4},
    };
    for (const Case& c : cases) {
        const kmtest::GeneratedKeyMap& keyMap = KeyMaps(c.family)[c.keyMap];
        SCOPED_TRACE(std::string(c.family.name) + " " + keyMap.name);
        ASSERT_FALSE(keyMap.loaded.empty());
        const bool layer = keyMap.name == "TopLayer";
        nlohmann::json expected = nlohmann::json::array();
        for (const kmtest::GeneratedEntry& entry : InReportOrder(keyMap.loaded)) {
            nlohmann::json shown = {{"key", KeyName(c.family, entry)},
                                    {"command", entry.cmd},
                                    {"origin", entry.factory ? "factory" : "user"}};
            if (layer) {
                shown["owner"] = entry.owner;
            }
            expected.push_back(shown);
        }
        // After the loaded entries, the factory's keys that the user's lists
        // replaced: the same keys as diff reports removed or new in the
        // factory, in its order, with the factory's command and no command of
        // their own.
        std::vector<std::string> diff = {"diff"};
        diff.insert(diff.end(), c.family.option.begin(), c.family.option.end());
        diff.push_back(keyMap.name);
        for (const nlohmann::json& d : Json(diff)) {
            if (d["change"] == "removed" || d["change"] == "new-in-factory") {
                nlohmann::json shown = {{"key", d["key"]}, {"command", nullptr}, {"factory_command", d["factory_command"]},
                                        {"origin", d["change"]}};
                if (layer) {
                    shown["factory_owner"] = d["factory_owner"];
                }
                expected.push_back(shown);
            }
        }
        std::vector<std::string> arguments = {"show"};
        arguments.insert(arguments.end(), c.family.option.begin(), c.family.option.end());
        arguments.push_back(keyMap.name);
        ExpectSameRows(Json(arguments), expected);
    }
}

TEST_F(KeymapToolOnGeneratedSettings, ConflictsNameEveryKeyThatTheTopLayerTakes)
{
    // One report covers both families, keyboard before jog, and the loops must build the rows in
    // that order.
    nlohmann::json expected = nlohmann::json::array();
    for (const FamilyCase& family : {kKeyboard, kJog}) {
        const std::vector<kmtest::GeneratedKeyMap>& keyMaps = KeyMaps(family);
        // Keyed by modifier and key together, since a layer's Ctrl+S takes Ctrl+S and not S.
        std::map<std::pair<unsigned, unsigned>, kmtest::GeneratedEntry> layer;
        for (const kmtest::GeneratedEntry& entry : keyMaps.back().loaded) {
            layer.emplace(std::pair(entry.modifier, entry.key), entry);
        }
        // The last key map is the layer itself and is left out.
        for (std::size_t index = 0; index + 1 < keyMaps.size(); ++index) {
            for (const kmtest::GeneratedEntry& entry : InReportOrder(keyMaps[index].loaded)) {
                const auto taken = layer.find({entry.modifier, entry.key});
                if (taken != layer.end()) {
                    const std::string& module = keyMaps[index].name;
                    expected.push_back({{"family", family.name},
                                        {"module", module},
                                        {"key", KeyName(family, entry)},
                                        {"problem", "the top layer's " + taken->second.owner + " " +
                                                        Hex4(taken->second.cmd) + " fires before " + module +
                                                        "'s own " + Hex4(entry.cmd)}});
                }
            }
        }
    }
    // Without this, two empty lists would pass as equal.
    ASSERT_GT(expected.size(), 100u);  // the generator's top layers shadow many keys
    ExpectSameRows(Json({"conflicts"}), expected);
}

// Every 50th module has only the user's sections: check reports each one, and
// lists the factory's modules with the first of them only, so that a folder
// of many modules gets no list per finding.
TEST_F(KeymapToolOnGeneratedSettings, CheckNamesTheKnownModulesOnceForAllUnknownSections)
{
    const kmtest::ProcessResult result = kmtest::RunProgram(
        KM_KEYMAP_FILE_NAME, {"--settings", (s_temp->Path() / "settings").string(), "--user", "tester", "check"});
    EXPECT_EQ(result.status, 1) << result.err;
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < result.out.size();) {
        const std::size_t end = result.out.find('\n', at);
        lines.push_back(result.out.substr(at, end - at));
        at = end == std::string::npos ? result.out.size() : end + 1;
    }
    ASSERT_EQ(lines.size(), 2u) << result.out;
    EXPECT_TRUE(lines[0].starts_with("user file, [KEYBOARD_Module000049] line ")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("user file, [KEYBOARD_Module000099] line ")) << lines[1];
    // A module far from both in spelling appears in the one list alone.
    std::size_t mentions = 0;
    for (std::size_t at = result.out.find("Module000021"); at != std::string::npos;
         at = result.out.find("Module000021", at + 1)) {
        ++mentions;
    }
    EXPECT_EQ(mentions, 1u);
    EXPECT_NE(lines[0].find("Module000000, Module000001, "), std::string::npos);
    EXPECT_NE(lines[1].find("(listed with the first such section); did you mean 'Module000009' or 'Module000019' or "),
              std::string::npos) << lines[1];
}

}  // namespace

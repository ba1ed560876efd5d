// The keymap tool run as a process over a settings folder that 'keymap init'
// lays out, as a user runs it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/process_runner.h"
#include "tests/tools/keymap_fixture.h"
#include "tests/tools/held_lock_file.h"
#include "tests/tools/keymap_json.h"
#include "tests/tools/scoped_environment.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Fixture for the tests that start from a settings folder already laid out. A test drives the tool
// through its command line: Run hands back status, output and standard error together, Ok the
// output text alone. Where arguments cannot produce a state, the test writes the bytes of UserFile
// or FactoryFile itself. One run's edits reach the next through those files, so the order of runs
// within a test matters. Expected texts include the padding between columns, so a change of a
// column's width breaks many of them at once.
class KeymapTool : public kmtest::KeymapFixture {};

// Every file and folder below the folder, with each file's bytes.
std::map<std::string, std::string> TreeOf(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().lexically_relative(folder).generic_string();
        tree[name] = entry.is_directory() ? std::string("(folder)") : kmtest::ReadFileBytes(entry.path());
    }
    return tree;
}

// The body calls init just once and expects a refusal, which works because the folder has its
// settings before the body starts.
TEST_F(KeymapTool, InitLaysOutTheFactoryFileAndRefusesAFolderThatHasOne)
{
    // The factory's file lies under "All users"; a user's own file lies under Users and the user's
    // name, as the last test of this file spells out.
    EXPECT_TRUE(std::filesystem::is_regular_file(Folder() / "All users" / "Settings" / "Settings.ini"));
    const kmtest::ProcessResult again = Run({"init"});
    EXPECT_EQ(again.status, 1);
    EXPECT_THAT(again.err, HasSubstr("already holds settings"));
}

// The tool and the key mapper it loads come from one release, and say so.
TEST_F(KeymapTool, VersionNamesTheToolsAndTheKeyMappersVersionAlike)
{
    // KM_VERSION must be a string literal, since it is joined to its neighbours at compile time.
    // The text stops at the opening parenthesis, so what the key mapper adds behind its version
    // stays unchecked.
    const std::string out = Ok({"--version"});
    EXPECT_THAT(out, StartsWith("keymap " KM_VERSION "\nkey mapper " KM_VERSION " ("));
}

TEST_F(KeymapTool, ListGivesEveryKeyMapOfEachFamilyWithItsCounts)
{
    const std::string keyboard = Ok({"list"});
    EXPECT_THAT(keyboard, HasSubstr("Timeline     title \"Timeline\", flags 0x00000, id 3: none 4, Shift 1, Ctrl 1, "
                                    "Ctrl+Shift 1"));
    EXPECT_THAT(keyboard, HasSubstr("TopLayer     title \"Global Shortcuts\", flags 0x10000, id 0: none 1, Ctrl 1"));
    // Ids are counted within a family. Browser has no jog map, so Timeline is id 3 among the
    // keyboard maps and id 2 here.
    const std::string jog = Ok({"list", "--jog"});
    EXPECT_THAT(jog, HasSubstr("Timeline     title \"Timeline\", flags 0x00000, id 2: none 3, Shift 2, Ctrl 1"));
    EXPECT_THAT(jog, Not(HasSubstr("Browser")));
}

TEST_F(KeymapTool, SetIsSavedShownAsTheUsersAndFiresUntilUnset)
{
    // The key is typed in lower case with Shift first, and from then on appears as Ctrl+Shift+F5:
    // the tool accepts any case and either order of these modifiers but prints one fixed form.
    Ok({"set", "Timeline", "shift+ctrl+f5", "0x150"});
    const std::string shown = Ok({"show", "Timeline"});
    EXPECT_THAT(shown, HasSubstr("Ctrl+Shift+F5      0x0150  user"));
    // Origin is told for each assignment, not for the whole key map, so Space stays the factory's
    // after the edit.
    EXPECT_THAT(shown, HasSubstr("Space              0x0101  factory"));
    EXPECT_THAT(Ok({"press", "Timeline", "Ctrl+Shift+F5"}), HasSubstr("fired Timeline command 0x0150"));

    Ok({"unset", "Timeline", "Ctrl+Shift+F5"});
    // A removed key is listed as "removed" only if the factory assigns it. The factory's Timeline
    // has no F5, so after unset no line may mention it.
    EXPECT_THAT(Ok({"show", "Timeline"}), Not(HasSubstr("F5")));
    EXPECT_THAT(Ok({"press", "Timeline", "Ctrl+Shift+F5"}), HasSubstr("Ctrl+Shift+F5 fired nothing"));
}

// An entry of the top layer fires a command of some other module, so it carries that module as its
// owner. Pressing F2 in Mixer therefore fires Help's command, although neither Mixer nor the layer
// is Help.
TEST_F(KeymapTool, SetOnALayerNamesTheOwner)
{
    Ok({"set", "TopLayer", "F2", "0x0902", "--owner", "Help"});
    EXPECT_THAT(Ok({"show", "TopLayer"}), HasSubstr("F2                 0x0902  owner Help  user"));
    EXPECT_THAT(Ok({"press", "Mixer", "F2"}), HasSubstr("fired Help command 0x0902 (via top layer)"));
}

// An edit that cannot read what it would save over is refused.
TEST_F(KeymapTool, EditsThatCannotReadTheUsersFileAreRefused)
{
    std::filesystem::remove(UserFile());
    std::filesystem::create_directories(UserFile());  // a folder where the file belongs
    const kmtest::ProcessResult set = Run({"set", "Browser", "F5", "0x0303"});
    EXPECT_EQ(set.status, 1);
    EXPECT_THAT(set.err, HasSubstr("cannot read the user's settings file"));
    EXPECT_TRUE(std::filesystem::is_directory(UserFile()));
}

// An edit that exits non-zero leaves every file as it was and makes none:
// one refused before it writes, one whose load could not read the file, and
// one whose save failed after its first write (the store's file layer fails
// the call that KEYMAP_FAIL_FILE_CALLS names), for a user with changed keys
// and for a user who has no folder yet.
TEST_F(KeymapTool, ARefusedEditLeavesTheSettingsByteForByte)
{
    Ok({"set", "Browser", "Enter", "0x0305"});
    Ok({"unset", "Timeline", "Shift+Z"});
    struct Case {
        std::string faults;  // KEYMAP_FAIL_FILE_CALLS
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"", {"unset", "Browser", "F9"}, "Browser has no assignment of F9"},
        {"", {"--user", "newcomer", "unset", "Browser", "F9"}, "Browser has no assignment of F9"},
        {"", {"unset", "Timeline", "Shift+Z"}, "Shift+Z in Timeline is removed already"},
        {"read:1", {"set", "Browser", "F5", "0x0303"}, "cannot read the user's settings file"},
        {"replace:1", {"unset", "Browser", "Enter"}, "cannot save KEYBOARD Browser"},
        {"replace:2", {"set", "Browser", "F5", "0x0303"}, "cannot save KEYBOARD Browser"},
        {"replace:2", {"--user", "newcomer", "set", "Browser", "F5", "0x0303"}, "cannot save KEYBOARD Browser"},
        {"replace:3", {"reset"}, "cannot save every KEYBOARD key map"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults + " " + c.arguments[0] + " " + c.arguments.back());
        const std::map<std::string, std::string> before = TreeOf(Folder());
        const kmtest::ScopedEnvironment faults("KEYMAP_FAIL_FILE_CALLS", c.faults);
        const kmtest::ProcessResult refused = Run(c.arguments);
        EXPECT_EQ(refused.status, 1);
        EXPECT_THAT(refused.err, HasSubstr(c.message));
        EXPECT_EQ(TreeOf(Folder()), before);
    }
    EXPECT_THAT(Ok({"press", "Browser", "Enter"}), HasSubstr("fired Browser command 0x0305"));
}

// Taking a key away sticks: a factory key keeps a removal entry (command 0),
// so neither the key nor, for the last key of a combination, the factory's
// list comes back on the reload of the edit or in the next run; a user's own
// last key leaves the factory's other keys of its combination away too.
TEST_F(KeymapTool, UnsetKeepsTheKeyAwayAcrossSaveReloadAndRestart)
{
    // Mixer's own list without modifiers, copied before the factory had M and S.
    kmtest::WriteFileBytes(UserFile(), "[KEYBOARD_Mixer]\r\nNONE_DW=1\r\nNONE_SZ=00000046:00000250;\r\n");
    Ok({"set", "Browser", "Enter", "0x0305"});
    struct Case {
        std::vector<std::string> unset;  // module and key, then --jog when it is one
        std::vector<std::string> stillFire;  // keys of the module that keep their command
        std::vector<std::string> fireNothing;
    };
    const std::vector<Case> cases = {
        {{"Timeline", "Shift+Z"}, {"Ctrl+Z", "Ctrl+Shift+Z", "Space"}, {"Shift+Z"}},  // the combination's only key
        {{"Browser", "Alt+Enter"}, {"Enter"}, {"Alt+Enter"}},
        {{"Browser", "Enter"}, {}, {"Enter"}},  // the user's own command for a factory key
        {{"Mixer", "F"}, {"Ctrl+R"}, {"F", "M", "S"}},
        {{"Timeline", "Ctrl+Jog 0x03", "--jog"}, {"Jog 0x03"}, {"Ctrl+Jog 0x03"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unset[0] + " " + c.unset[1]);
        std::vector<std::string> unset = {"unset"};
        unset.insert(unset.end(), c.unset.begin(), c.unset.end());
        EXPECT_EQ(Ok(unset), c.unset[1] + " in " + c.unset[0] + " is no longer assigned\n");
        const std::vector<std::string> jog(c.unset.begin() + 2, c.unset.end());
        auto press = [&](const std::string& key) {
            std::vector<std::string> arguments = {"press", c.unset[0], key};
            arguments.insert(arguments.end(), jog.begin(), jog.end());
            return Ok(arguments);
        };
        for (const std::string& key : c.fireNothing) {
            EXPECT_THAT(press(key), HasSubstr(key + " fired nothing"));
        }
        for (const std::string& key : c.stillFire) {
            EXPECT_THAT(press(key), HasSubstr("fired " + c.unset[0] + " command"));
        }
    }
    // What the user sees afterwards: the removed keys, and the copy's missing factory keys as before.
    EXPECT_THAT(Ok({"show", "Timeline"}), HasSubstr("Shift+Z            removed (the factory's 0x0110)\n"));
    EXPECT_THAT(Ok({"show", "Mixer"}), HasSubstr("M                  new in the factory, not in your copy (the factory's 0x0201)\n"));
    EXPECT_THAT(Ok({"list"}), HasSubstr("Timeline     title \"Timeline\", flags 0x00000, id 3: none 4, Ctrl 1, Ctrl+Shift 1\n"));
    // A key set again replaces its removal entry.
    EXPECT_EQ(Ok({"set", "Timeline", "Shift+Z", "0x0150"}), "Shift+Z in Timeline now fires 0x0150 (before: removed)\n");
    EXPECT_THAT(Ok({"press", "Timeline", "Shift+Z"}), HasSubstr("fired Timeline command 0x0150"));
}

// Each edit loads every key map, changes one and saves from what it loaded;
// only the settings hold over the whole of it keeps edits that run at the
// same time from saving over each other's changes.
TEST_F(KeymapTool, EditsRunAtTheSameTimeLoseNoAssignment)
{
    // The writers share one section of one file but never the same key, so an assignment that is
    // missing at the end was overwritten by a save and not by a rival set of that key. Four
    // writers with 12 keys each give 48 assignments.
    const std::vector<std::string> modifiers = {"", "Shift+", "Ctrl+", "Alt+"};  // one writer each
    constexpr int kKeysPerWriter = 12;
    std::vector<nlohmann::json> expected;
    // Each round starts one process per modifier and collects all their results before the next
    // round begins, so the runs compete within a round, and later rounds must also preserve what
    // the earlier ones saved.
    for (int key = 1; key <= kKeysPerWriter; ++key) {
        std::vector<std::vector<std::string>> together;
        for (std::size_t writer = 0; writer < modifiers.size(); ++writer) {
            const std::string name = modifiers[writer] + "F" + std::to_string(key);
            // Gives each assignment its own number: writer 2 with key 5 makes 0x0A00 + 0x20 + 5 =
            // 0x0A25. The numbers stay distinct while the key number is at most 16; key 17 of one
            // writer would equal key 1 of the next.
            const int cmd = 0x0A00 + static_cast<int>(writer) * 0x10 + key;
            // to_string writes the command in decimal, 2597 for 0x0A25, so this also relies on the
            // tool reading decimal numbers beside the 0x form.
            together.push_back(WithFolder({"set", "Timeline", name, std::to_string(cmd)}));
            // A braced list of pairs that begin with a string becomes a JSON object, which can
            // later be compared as a whole with an element of the tool's output.
            expected.push_back({{"key", name}, {"command", cmd}, {"origin", "user"}});
        }
        for (const kmtest::ProcessResult& result : kmtest::RunProgramsTogether(KM_KEYMAP_FILE_NAME, together)) {
            EXPECT_EQ(result.status, 0) << result.err;
            EXPECT_EQ(result.err, "");  // no other program wrote between a load and its save
        }
    }
    // Read once after the last round, so a loss in any round shows up, including an early
    // assignment dropped by a late save.
    const nlohmann::json shown = kmtest::JsonResult(Ok({"show", "Timeline", "--json"}));
    int missing = 0;
    for (const nlohmann::json& assignment : expected) {
        // The comparison covers key, command and origin together; an assignment that survived with
        // another command counts as lost too.
        if (std::find(shown.begin(), shown.end(), assignment) == shown.end()) {
            ADD_FAILURE() << "lost: " << assignment.dump();
            ++missing;
        }
    }
    // Each loss has already been reported by name; this adds the total out of 48, which tells a
    // single slip from a lock that does not work at all.
    EXPECT_EQ(missing, 0) << "of " << expected.size();
}

// The store gives up after waiting 10 seconds for another program's lock;
// the edit is then refused, names the lock file and leaves the file alone.
TEST_F(KeymapTool, AnEditRefusesSettingsThatAnotherProgramKeepsLocked)
{
    Ok({"set", "Mixer", "F3", "0x10"});
    const std::string before = kmtest::ReadFileBytes(UserFile());
    const std::filesystem::path lockFile = UserFile().string() + ".lock";
    {
        const kmtest::HeldLockFile held(lockFile);
        ASSERT_TRUE(held.Held());
        // An edit of one key map and edits of every key map alike wait once,
        // not once per key map: run side by side, they end within one wait.
        const auto start = std::chrono::steady_clock::now();
        const std::vector<kmtest::ProcessResult> results = kmtest::RunProgramsTogether(
            KM_KEYMAP_FILE_NAME, {WithFolder({"set", "Mixer", "F4", "0x11"}), WithFolder({"reset"}),
                                  WithFolder({"reset", "--jog", "--follow-factory"})});
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_GE(waited, std::chrono::seconds(9));
        EXPECT_LT(waited, std::chrono::seconds(19));
        for (const kmtest::ProcessResult& locked : results) {
            EXPECT_EQ(locked.status, 1);
            EXPECT_THAT(locked.err, HasSubstr("the settings are locked by another program, which holds " +
                                              lockFile.string()));
            EXPECT_EQ(locked.out, "");
        }
        EXPECT_EQ(kmtest::ReadFileBytes(UserFile()), before);
        // Reading needs no hold.
        EXPECT_THAT(Ok({"show", "Mixer"}), HasSubstr("F3                 0x0010  user"));
    }
    Ok({"set", "Mixer", "F4", "0x11"});
    EXPECT_THAT(Ok({"show", "Mixer"}), HasSubstr("F4                 0x0011  user"));
}

// Jog codes are not confined to the range of virtual keys.
TEST_F(KeymapTool, ShowAndListFindJogCodesAboveTheVirtualKeys)
{
    // 0x1234 is beyond 0xFF, where virtual key codes end. A tool that found assignments by asking
    // for each virtual key in turn would miss it.
    Ok({"set", "--jog", "Mixer", "Shift+Jog 0x1234", "0x10"});
    EXPECT_THAT(Ok({"show", "--jog", "Mixer"}), HasSubstr("Shift+Jog 0x1234   0x0010  user"));
    // The line break at the end of the expected text matters: it shows that Shift 1 is the last
    // count, so the new entry was added to the Shift list and to no other.
    EXPECT_THAT(Ok({"list", "--jog"}), HasSubstr("id 1: none 3, Shift 1\n"));
}

// The tool asks the key maps for the keys that the stored lists name, so it
// must read the files as the settings store does, whatever the shape of
// their lines: a section header with a note after it, lines ended by a lone
// CR or LF, blanks around a name; a second section of a name and lines before
// the first section are not read.
TEST_F(KeymapTool, ShowFindsTheAssignmentsOfLinesOfEveryShapeThatTheStoreReads)
{
    kmtest::WriteFileBytes(UserFile(), "NONE_DW=1\r\n"
                                       "[KEYBOARD_Mixer] ; the user's own\r\n"
                                       "  NONE_DW = 2\r"
                                       "NONE_SZ=00000046:00000250;00000047:00000251;\n"
                                       "[KEYBOARD_Mixer]\r\n"
                                       "CTRL_DW=1\r\n"
                                       "CTRL_SZ=00000048:00000252;\r\n"
                                       "[JOG_Mixer]\r"
                                       "SHIFT_DW=1\r"
                                       "SHIFT_SZ=00001234:00000253;\r");
    // The user's list without a modifier replaces the factory's: with no
    // removal entries, its missing keys are the factory's news.
    EXPECT_EQ(Ok({"show", "Mixer"}), "F                  0x0250  user\n"
                                     "G                  0x0251  user\n"
                                     "Ctrl+R             0x0203  factory\n"
                                     "M                  new in the factory, not in your copy (the factory's 0x0201)\n"
                                     "S                  new in the factory, not in your copy (the factory's 0x0202)\n");
    EXPECT_THAT(Ok({"press", "Mixer", "G"}), HasSubstr("fired Mixer command 0x0251"));
    EXPECT_THAT(Ok({"press", "Mixer", "Ctrl+H"}), HasSubstr("fired nothing"));
    EXPECT_EQ(Ok({"show", "--jog", "Mixer"}), "Jog 0x01           0x0211  factory\n"
                                              "Jog 0x02           0x0212  factory\n"
                                              "Jog 0x03           0x0201  factory\n"
                                              "Shift+Jog 0x1234   0x0253  user\n");
}

// A module's name is UTF-8 on the command line and in the output, wide text
// to the managers and code page 1252 in the settings files' section names.
TEST_F(KeymapTool, ModuleNamesOutsideAsciiGoFromTheFilesToTheOutputAndBack)
{
    // The section is appended to the factory's own bytes, and the leading line break ends a last
    // line that may lack one. A hex escape takes in all hex digits that follow it, so \xE9 may be
    // followed by l but not by a letter from a to f.
    kmtest::WriteFileBytes(FactoryFile(), kmtest::ReadFileBytes(FactoryFile()) +
                                              "\r\n[KEYBOARD_FACTORY_M\xE9lange]\r\n"  // 0xE9: e acute in 1252
                                              "NONE_DW=1\r\nNONE_SZ=00000020:00000401;\r\n");
    // The expected name must be UTF-8, which this escape yields only when the compiler's execution
    // character set is UTF-8.
    const std::string name = "M\u00e9lange";
    // The new section is last in the file yet gets id 3, the number Timeline has in the untouched
    // factory settings, so ids do not follow the order in the file. The padding counts bytes: the
    // name has 7 letters but 8 bytes, and so gets five blanks like the 8 bytes of Timeline.
    EXPECT_THAT(Ok({"list"}), HasSubstr(name + "     title \"" + name + "\", flags 0x00000, id 3: none 1"));
    EXPECT_THAT(Ok({"show", name}), HasSubstr("Space              0x0401  factory"));
    Ok({"set", name, "F3", "0x10"});
    // In the file the letter must be the single byte E9; the two UTF-8 bytes C3 A9 would make a
    // section of another name.
    EXPECT_THAT(kmtest::ReadFileBytes(UserFile()), HasSubstr("[KEYBOARD_M\xE9lange]\r\n"));
    EXPECT_THAT(Ok({"show", name}), HasSubstr("F3                 0x0010  user"));
    EXPECT_THAT(Ok({"press", name, "F3"}), HasSubstr("F3 fired " + name + " command 0x0010 (via " + name + ")"));
    const nlohmann::json listed = kmtest::JsonResult(Ok({"list", "--json"}));
    EXPECT_NE(std::find_if(listed.begin(), listed.end(), [&](const nlohmann::json& m) { return m["name"] == name; }),
              listed.end())
        << listed.dump();

    // No section of a file can hold a name that code page 1252 lacks letters of.
    const kmtest::ProcessResult japanese = Run({"show", "\u65e5\u672c"});
    EXPECT_EQ(japanese.status, 1);
    EXPECT_THAT(japanese.err, HasSubstr("no module can be named '\u65e5\u672c': the settings files hold names in "
                                        "code page 1252"));
    // The owner is written into the layer's list in the same file, so it is bound to the same code
    // page as a module's name.
    const kmtest::ProcessResult owner = Run({"set", "TopLayer", "F2", "0x902", "--owner", "\u65e5\u672c"});
    EXPECT_EQ(owner.status, 1);
    EXPECT_THAT(owner.err, HasSubstr("no module can be named '\u65e5\u672c'"));
}

// One set of edits read back by the lookups: where a key is assigned and
// what wins in each module (the top layer first), which keys fire a command,
// and how the user's lists differ from the factory's.
TEST_F(KeymapTool, FindWhichAndDiffReadTheEditsAcrossKeyMaps)
{
    Ok({"set", "Mixer", "F1", "0x250"});
    Ok({"unset", "Mixer", "M"});
    Ok({"set", "Timeline", "Space", "0x150"});
    Ok({"set", "TopLayer", "F2", "0x902", "--owner", "Mixer"});

    struct Case {
        std::vector<std::string> arguments;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{"find", "F1"}, "F1 is assigned in these key maps:\n"
                         "  TopLayer     fires Help 0x0901\n"
                         "  Mixer        fires Mixer 0x0250\n"
                         "in each module:\n"
                         "  Browser      Help 0x0901 from TopLayer\n"
                         "  Mixer        Help 0x0901 from TopLayer\n"
                         "  Timeline     Help 0x0901 from TopLayer\n"},
        {{"find", "alt+enter"}, "Alt+Enter is assigned in these key maps:\n"
                                "  Browser      fires Browser 0x0302\n"
                                "in each module:\n"
                                "  Browser      Browser 0x0302 from Browser\n"
                                "  Mixer        nothing\n"
                                "  Timeline     nothing\n"},
        {{"find", "M"}, "M is assigned in no key map\n"
                        "  Mixer        removed (the factory's Mixer 0x0201)\n"
                        "in each module:\n"
                        "  Browser      nothing\n"
                        "  Mixer        nothing\n"
                        "  Timeline     nothing\n"},
        {{"find", "--jog", "Ctrl+Jog 0x03"}, "Ctrl+Jog 0x03 is assigned in these key maps:\n"
                                             "  Timeline     fires Timeline 0x0126\n"
                                             "in each module:\n"
                                             "  Mixer        nothing\n"
                                             "  Timeline     Timeline 0x0126 from Timeline\n"},
        {{"which", "Mixer", "0x250"}, "F1                 from Mixer, but TopLayer's Help 0x0901 fires first\n"},
        {{"which", "Mixer", "0x902"}, "F2                 from TopLayer\n"},
        {{"which", "Timeline", "0x0111"}, "Ctrl+Z             from Timeline\n"},
        {{"which", "--jog", "Timeline", "0x105"}, "Jog 0x10           from TopLayer\n"},
        {{"which", "Mixer", "0x201"}, "no key fires Mixer 0x0201\n"
                                      "M                  fires nothing in Mixer: removed\n"},
        {{"diff"}, "Mixer        removed  M                  Mixer 0x0201\n"
                   "Mixer        added    F1                 Mixer 0x0250\n"
                   "Timeline     changed  Space              Timeline 0x0101 -> Timeline 0x0150\n"
                   "TopLayer     added    F2                 Mixer 0x0902\n"},
        {{"diff", "Browser"}, "the user's assignments are the factory's\n"},
        {{"diff", "--jog"}, "the user's assignments are the factory's\n"},
        {{"show", "Mixer"}, "S                  0x0202  factory\n"
                            "F1                 0x0250  user\n"
                            "Ctrl+R             0x0203  factory\n"
                            "M                  removed (the factory's 0x0201)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front() + " " + c.arguments.back());
        EXPECT_EQ(Ok(c.arguments), c.expected);
    }

    const nlohmann::json found = kmtest::JsonResult(Ok({"find", "--json", "F1"}));
    EXPECT_EQ(found["assigned"], nlohmann::json::parse(R"([{"keymap":"TopLayer","command":2305,"owner":"Help"},
                                                          {"keymap":"Mixer","command":592,"owner":"Mixer"}])"));
    EXPECT_EQ(found["modules"][1], nlohmann::json::parse(
                                       R"({"module":"Mixer","fires":{"keymap":"TopLayer","command":2305,"owner":"Help"}})"));
    const nlohmann::json which = kmtest::JsonResult(Ok({"which", "--json", "Mixer", "0x250"}));
    EXPECT_EQ(which["keys"][0]["taken_by"]["owner"], "Help");
    const nlohmann::json diff = kmtest::JsonResult(Ok({"diff", "--json", "Timeline"}));
    EXPECT_EQ(diff, nlohmann::json::parse(R"([{"keymap":"Timeline","change":"changed","key":"Space","command":336,
                                              "owner":"Timeline","factory_command":257,"factory_owner":"Timeline"}])"));
    const nlohmann::json shown = kmtest::JsonResult(Ok({"show", "--json", "--removed", "Mixer"}));
    EXPECT_EQ(shown.back(), nlohmann::json::parse(R"({"key":"M","command":null,"factory_command":513,"origin":"removed"})"));
}

// A factory key that fires nothing is one of two things, and every reader
// tells which, never as a key with a command: removed (a removal entry,
// command 0, in the user's list) or new in the factory, not in the user's
// copy (the user's own list lacks it).
TEST_F(KeymapTool, ReadersTellRemovedFromNewInTheFactory)
{
    kmtest::WriteFileBytes(UserFile(), "[KEYBOARD_Mixer]\r\nNONE_DW=1\r\nNONE_SZ=00000046:00000250;\r\n"
                                       "[KEYBOARD_Timeline]\r\nSHIFT_DW=1\r\nSHIFT_SZ=0000005A:00000000;\r\n"
                                       "[KEYBOARD_TopLayer]\r\nNONE_DW=1\r\nNONE_SZ=Help 00000070:00000000;\r\n");
    struct Case {
        std::vector<std::string> arguments;
        std::string expected;  // a part of the output
    };
    const std::vector<Case> cases = {
        {{"show", "Timeline"}, "Shift+Z            removed (the factory's 0x0110)\n"},
        {{"show", "Mixer"}, "M                  new in the factory, not in your copy (the factory's 0x0201)\n"},
        {{"show", "TopLayer"}, "F1                 removed (the factory's 0x0901  owner Help)\n"},
        {{"diff"}, "Mixer        new      M                  Mixer 0x0201, new in the factory, not in your copy\n"
                   "Mixer        new      S                  Mixer 0x0202, new in the factory, not in your copy\n"
                   "Timeline     removed  Shift+Z            Timeline 0x0110\n"
                   "TopLayer     removed  F1                 Help 0x0901\n"},
        {{"find", "Shift+Z"}, "Shift+Z is assigned in no key map\n"
                              "  Timeline     removed (the factory's Timeline 0x0110)\n"},
        {{"find", "F1"}, "  TopLayer     removed (the factory's Help 0x0901)\n"},
        {{"find", "M"}, "  Mixer        new in the factory, not in your copy (the factory's Mixer 0x0201)\n"},
        {{"which", "Timeline", "0x110"}, "no key fires Timeline 0x0110\n"
                                         "Shift+Z            fires nothing in Timeline: removed\n"},
        {{"which", "Mixer", "0x202"}, "S                  fires nothing in Mixer: new in the factory, not in your copy\n"},
        {{"render", "Timeline", "--modifiers", "Shift"},
         "<title>Shift+Z: nothing (the user removed the factory&#39;s 0x0110 Zoom to fit)</title>"},
        {{"render", "Mixer"}, "<title>M: nothing (new in the factory, not in your copy: the factory&#39;s 0x0201 Mute)</title>"},
        {{"render", "Mixer"}, "<g class=\"key src-new-in-factory\""},
        {{"conflicts"}, "no conflicts\n"},
        {{"check"}, "both settings files are sound\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front() + " " + c.arguments.back());
        EXPECT_THAT(Ok(c.arguments), HasSubstr(c.expected));
    }
    EXPECT_EQ(kmtest::JsonResult(Ok({"show", "--json", "Timeline"})).back(),
              nlohmann::json::parse(R"({"key":"Shift+Z","command":null,"factory_command":272,"origin":"removed"})"));
    const nlohmann::json diff = kmtest::JsonResult(Ok({"diff", "--json", "Mixer"}));
    EXPECT_EQ(diff[1], nlohmann::json::parse(R"({"keymap":"Mixer","change":"new-in-factory","key":"M",
                                                "factory_command":513,"factory_owner":"Mixer"})"));
    const nlohmann::json found = kmtest::JsonResult(Ok({"find", "--json", "F1"}));
    EXPECT_EQ(found["fires_nothing"], nlohmann::json::parse(R"([{"keymap":"TopLayer","origin":"removed",
                                                              "factory_command":2305,"factory_owner":"Help"}])"));
    EXPECT_EQ(kmtest::JsonResult(Ok({"which", "--json", "Timeline", "0x110"}))["keys"][0]["origin"], "removed");
}

// A careful set: it tells what the key fired before, warns on its output
// when the top layer takes the key first (still done, status 0), refuses an
// owner on a module's own entry and an owner that names no module unless
// --force keeps it.
TEST_F(KeymapTool, SetTellsWhatTheKeyDidAndWarnsOfWhatComesFirst)
{
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string out;
        std::string err;  // what standard error holds
    };
    // The cases run in order on the same settings and some depend on earlier ones. F1 in Timeline
    // must come before the layer's F1 is given to Project, or the warning would name another
    // command. The forced F3 reports "before: nothing", which also shows that the refused attempt
    // just before it saved nothing. Project needs no --force: it is no module, but the factory's
    // layers already use it as an owner.
    const std::vector<Case> cases = {
        {{"set", "Mixer", "Escape", "0x250"}, 0, "Esc in Mixer now fires 0x0250 (before: nothing)\n", ""},
        {{"set", "Mixer", "m", "0x251"}, 0, "M in Mixer now fires 0x0251 (before: 0x0201)\n", ""},
        {{"set", "Timeline", "F1", "0x150"}, 0,
         "F1 in Timeline now fires 0x0150 (before: nothing)\n"
         "warning: the top layer's Help 0x0901 takes F1 first, so 0x0150 fires only while the top layer is off\n",
         ""},
        {{"set", "TopLayer", "F1", "0x902", "--owner", "Project"}, 0,
         "F1 in TopLayer now fires 0x0902 (before: Help 0x0901)\n", ""},
        {{"set", "Mixer", "F3", "0x1", "--owner", "Help"}, 2, "",
         "--owner belongs to a layer's entry; Mixer's own entries fire its own commands, so leave --owner out"},
        {{"set", "TopLayer", "F3", "0x1", "--owner", "Mixr"}, 1, "",
         "the owner 'Mixr' names no module of the KEYBOARD settings and no owner of the factory's layers "
         "(Browser, Mixer, Timeline, Help, Project); add --force to keep it; did you mean 'Mixer'?"},
        {{"set", "TopLayer", "F3", "0x1", "--owner", "Mixr", "--force"}, 0,
         "F3 in TopLayer now fires 0x0001 (before: nothing)\n", "warning: the owner 'Mixr' names no module"},
        {{"set", "--jog", "TopLayer", "Jog 0x11", "0x2", "--owner", "Mixer"}, 0,
         "Jog 0x11 in TopLayer now fires 0x0002 (before: nothing)\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[1] + " " + c.arguments.back());
        const kmtest::ProcessResult result = Run(c.arguments);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        // An empty expectation needs its own comparison, since a search for an empty text succeeds
        // in any output and would let stray warnings pass.
        if (c.err.empty()) {
            EXPECT_EQ(result.err, "");
        } else {
            EXPECT_THAT(result.err, HasSubstr(c.err));
        }
    }
    // Reads the forced owner back, so that --force is seen to store the unknown name and not
    // merely to silence the refusal.
    EXPECT_THAT(Ok({"show", "TopLayer"}), HasSubstr("F3                 0x0001  owner Mixr  user"));
}

// Unknown names get the closest known ones; check names the user's sections
// that no module of the factory has, and a user without a folder.
TEST_F(KeymapTool, TyposGetTheClosestNames)
{
    // The expected pieces start and end with a line break and so match whole lines: "F24" must
    // stand without an alias, and "/" cannot be found inside some other line.
    const std::string keys = Ok({"keys"});
    for (const char* line : {"\nEsc  also Escape\n", "\nEnter  also Return\n", "\nDelete  also Del\n",
                             "\nPageUp  also PgUp\n", "\nPageDown  also PgDn\n", "\nInsert  also Ins\n",
                             "\nF24\n", "\n/\n"}) {
        EXPECT_THAT(keys, HasSubstr(line));
    }
    const nlohmann::json listed = kmtest::JsonResult(Ok({"keys", "--json"}));
    EXPECT_NE(std::find(listed.begin(), listed.end(), nlohmann::json::parse(R"({"name":"Insert","aliases":["Ins"]})")),
              listed.end());

    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string message;
    };
    // Suggestions keep to what was typed: 'Ctrl+Ecs' gets its modifier back in 'Ctrl+Esc', and
    // 'PgUo' gets the alias 'PgUp' rather than the main name PageUp. An unknown module ends with
    // status 1, a key that cannot be read with 2.
    const std::vector<Case> cases = {
        {{"show", "mixr"}, 1, "known: Browser, Mixer, Timeline; did you mean 'Mixer'?"},
        {{"which", "Timline", "0x101"}, 1, "did you mean 'Timeline'?"},
        {{"set", "Mixer", "Ctrl+Ecs", "0x1"}, 2, "did you mean 'Ctrl+Esc'? ('keymap keys' lists the names)"},
        {{"find", "PgUo"}, 2, "did you mean 'PgUp'?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front() + " " + c.arguments[1]);
        const kmtest::ProcessResult result = Run(c.arguments);
        EXPECT_EQ(result.status, c.status);
        EXPECT_THAT(result.err, HasSubstr(c.message));
    }

    kmtest::WriteFileBytes(UserFile(), "[KEYBOARD_Mixr]\r\nNONE_DW=1\r\nNONE_SZ=00000046:00000250;\r\n"
                                       "[KEYBOARD_TopLayer]\r\n[JOG_Browser]\r\n[JOG_Mixer]\r\n");
    const kmtest::ProcessResult checked = Run({"check"});
    EXPECT_EQ(checked.status, 1);
    EXPECT_EQ(checked.out, "user file, [KEYBOARD_Mixr] line 1: [KEYBOARD_Mixr] names no module of the factory's "
                           "KEYBOARD sections (Browser, Mixer, Timeline); did you mean 'Mixer'?\n"
                           "user file, [JOG_Browser] line 5: [JOG_Browser] names no module of the factory's JOG "
                           "sections (Mixer, Timeline)\n");
    // The user of the other runs has a folder, so the note must not appear for them; the next run
    // shows it for one who has none.
    EXPECT_EQ(Run({"check"}).err.find("has no folder"), std::string::npos);
    const kmtest::ProcessResult nobody = Run({"--user", "nobody", "check"});
    // A user without a folder is no damage. The misnamed sections written above belong to another
    // user and do not count here.
    EXPECT_EQ(nobody.status, 0);
    EXPECT_THAT(nobody.err, HasSubstr("note: the user 'nobody' has no folder yet"));
}

// The settings files are code page 1252; what check quotes of them reaches
// the terminal and the JSON document as UTF-8.
TEST_F(KeymapTool, CheckQuotesTheSettingsInUtf8)
{
    kmtest::WriteFileBytes(UserFile(), "[KEYBOARD_Edit\xE9r]\r\nNONE_DW=1\r\nNONE_SZ=00000046:00000250;\r\n");
    // The byte E9 of the file has to arrive as the two bytes C3 A9. The r after the escape is no
    // hex digit, so the escape ends where it should.
    const std::string section = "KEYBOARD_Edit\xC3\xA9r";
    const kmtest::ProcessResult checked = Run({"check"});
    EXPECT_EQ(checked.status, 1);
    EXPECT_THAT(checked.out, HasSubstr("user file, [" + section + "] line 1: [" + section + "] names no module"));
    const kmtest::ProcessResult json = Run({"check", "--json"});
    EXPECT_EQ(json.status, 1) << json.err;
    // With false as the last argument a text that does not parse gives a discarded value instead
    // of an exception, and the next line turns that into a failure showing the output. The parser
    // refuses invalid UTF-8, so a raw E9 byte would be caught here.
    const nlohmann::json document = nlohmann::json::parse(json.out, nullptr, false);
    ASSERT_TRUE(document.is_object()) << json.out;
    EXPECT_EQ(document["error"].value("code", ""), "damaged-settings");
    ASSERT_EQ(document["result"].size(), 1u) << json.out;
    EXPECT_EQ(document["result"][0].value("section", ""), section);
}

// reset writes the factory's assignments into the user's lists, which then
// keep them when the factory changes later; --follow-factory removes the
// user's lists, so that the factory's later changes reach the user.
TEST_F(KeymapTool, ResetFollowFactoryLetsLaterFactoryChangesThrough)
{
    // Three edits, one for each form of reset below: a single module, a single module that follows
    // the factory, and a whole family without naming a module.
    Ok({"set", "Mixer", "M", "0x299"});
    Ok({"set", "Timeline", "M", "0x199"});
    Ok({"set", "--jog", "Mixer", "Jog 0x05", "0x213"});
    EXPECT_EQ(Ok({"reset", "Mixer"}), "Mixer restored to the factory assignments\n");
    EXPECT_EQ(Ok({"reset", "Timeline", "--follow-factory"}),
              "Timeline now follows the factory's assignments: the user's lists are removed\n");
    EXPECT_EQ(Ok({"reset", "--jog", "--follow-factory"}),
              "every key map now follows the factory's assignments: the user's lists are removed\n");
    // Both ways of resetting look alike to diff at this point; they differ only in what the user's
    // file holds and in what happens once the factory's file changes.
    EXPECT_EQ(Ok({"diff"}), "the user's assignments are the factory's\n");
    EXPECT_EQ(Ok({"diff", "--jog"}), "the user's assignments are the factory's\n");
    const std::string user = kmtest::ReadFileBytes(UserFile());
    // The plain reset leaves Mixer with a written list, while Timeline's header must not be
    // followed by one. This is the difference on which the rest of the test rests.
    EXPECT_THAT(user, HasSubstr("[KEYBOARD_Mixer]\r\nNONE_SZ="));
    EXPECT_THAT(user, Not(HasSubstr("[KEYBOARD_Timeline]\r\nNONE")));

    // The factory changes: M mutes no more but solos, in both modules.
    std::string factory = kmtest::ReadFileBytes(FactoryFile());
    // Entries have the form KEY:COMMAND; in hexadecimal. 4D is M, which goes from 0x0201 to 0x0205
    // in Mixer; the Timeline entry is 4C, so there it is L that goes from 0x0104 to 0x0105.
    const std::string mixer = "0000004D:00000201;";
    const std::string timeline = "0000004C:00000104;";
    // Stops the test if the factory's text no longer has this entry; replace would throw when
    // given the position that find returns for no match.
    ASSERT_NE(factory.find(mixer), std::string::npos);
    factory.replace(factory.find(mixer), mixer.size(), "0000004D:00000205;");
    factory.replace(factory.find(timeline), timeline.size(), "0000004C:00000105;");
    kmtest::WriteFileBytes(FactoryFile(), factory);
    // Mixer keeps 0x0201 from its written list, and its origin now reads "user" because it differs
    // from the changed factory. Timeline has no list of its own, so L shows the new 0x0105 as the
    // factory's.
    EXPECT_THAT(Ok({"show", "Mixer"}), HasSubstr("M                  0x0201  user"));
    EXPECT_THAT(Ok({"show", "Timeline"}), HasSubstr("L                  0x0105  factory"));
}

TEST_F(KeymapTool, ResetRestoresTheFactoryAssignments)
{
    // One edit takes a factory key away and the other adds a key the factory lacks, so reset has
    // to work in both directions.
    Ok({"unset", "Mixer", "M"});
    Ok({"set", "--jog", "Mixer", "Jog 0x05", "0x213"});
    Ok({"reset", "Mixer"});
    // The reset of Mixer above covers the keyboard map only. The jog edit needs this second one,
    // which names no module and so covers the family.
    Ok({"reset", "--jog"});
    EXPECT_THAT(Ok({"show", "Mixer"}), HasSubstr("M                  0x0201  factory"));
    EXPECT_THAT(Ok({"show", "--jog", "Mixer"}), Not(HasSubstr("Jog 0x05")));
}

TEST_F(KeymapTool, JsonOutputParsesBackToWhatTheTextSays)
{
    Ok({"set", "Mixer", "Ctrl+Shift+F5", "0x0250"});
    const nlohmann::json listed = kmtest::JsonResult(Ok({"list", "--json"}));
    // Browser, Mixer, Timeline and TopLayer, in this order; the fixed indices 1 and 3 below rely
    // on it, hence the hard stop on another size.
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(listed[1]["name"], "Mixer");
    // A combination without assignments is left out rather than given as 0, so Shift and Alt must
    // be absent here. The order of the names does not matter to the comparison.
    EXPECT_EQ(listed[1]["counts"], nlohmann::json({{"none", 2}, {"Ctrl", 1}, {"Ctrl+Shift", 1}}));
    EXPECT_EQ(listed[3]["flags"], 0x10000);

    const nlohmann::json shown = kmtest::JsonResult(Ok({"show", "Mixer", "--json"}));
    const nlohmann::json user = {{"key", "Ctrl+Shift+F5"}, {"command", 0x250}, {"origin", "user"}};
    EXPECT_NE(std::find(shown.begin(), shown.end(), user), shown.end()) << shown.dump();
    const nlohmann::json layer = kmtest::JsonResult(Ok({"show", "--jog", "TopLayer", "--json"}));
    // An entry of a layer has an owner field, while the module's own entry above compares equal
    // without one. 261 is 0x0105.
    EXPECT_EQ(layer, nlohmann::json::parse(R"([{"key":"Jog 0x10","command":261,"origin":"factory","owner":"Timeline"}])"));

    const nlohmann::json pressed = kmtest::JsonResult(Ok({"press", "--json", "Mixer", "Ctrl+S"}));
    EXPECT_EQ(pressed, nlohmann::json::parse(
                           R"({"key":"Ctrl+S","fired":[{"module":"Project","command":2049,"via":"top layer","toggle":1}]})"));
    // A key that fires nothing still gives the field as an empty array, so a script can loop over
    // it without testing for it first.
    EXPECT_EQ(kmtest::JsonResult(Ok({"press", "--json", "Mixer", "F12"}))["fired"], nlohmann::json::array());
}

TEST_F(KeymapTool, CheckReportsEveryDamageWithSectionAndLine)
{
    // Checks the untouched settings first, so that the six findings below can only come from the
    // text written next.
    EXPECT_THAT(Ok({"check"}), HasSubstr("both settings files are sound"));
    {
        // The inner block closes the stream, and so writes everything out, before the tool reads
        // the file. Binary mode keeps each line end as written, where text mode on Windows would
        // turn CR LF into CR CR LF. The numbers beside the lines are the ones the findings must
        // name.
        std::ofstream user(UserFile(), std::ios::binary | std::ios::trunc);
        user << "[KEYBOARD_Mixer]\r\n"                              // 1
                "NONE_DW=3\r\n"                                     // 2
                "NONE_SZ=0000004D:00000201;00000053:00000202;\r\n"  // 3
                "CTRL_DW=1\r\n"                                     // 4
                "CTRL_SZ=52:203;\r\n"                               // 5
                "SHIFT_DW=x\r\n"                                    // 6
                "this line is nothing\r\n"                          // 7
                "[KEYBOARD_TopLayer]\r\n"                           // 8
                "NONE_DW=1\r\n"                                     // 9
                "NONE_SZ=00000070:00000901;\r\n"                    // 10
                "[JOG_Mixer\r\n";                                   // 11
    }
    const kmtest::ProcessResult result = Run({"check"});
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.err, HasSubstr("6 problems found"));
    const std::vector<std::string> expected = {
        "user file, [KEYBOARD_Mixer] line 2: NONE_DW says 3 but NONE_SZ holds 2",
        "user file, [KEYBOARD_Mixer] line 5: CTRL_SZ is damaged: entry 1 '52:203' does not follow",
        "user file, [KEYBOARD_Mixer] line 6: SHIFT_DW 'x' is not a count",
        "user file, [KEYBOARD_Mixer] line 7: 'this line is nothing' is no NAME=VALUE line",
        "user file, [KEYBOARD_TopLayer] line 10: NONE_SZ is damaged: entry 1 '00000070:00000901' does not follow "
        "'OWNER KEY:COMMAND;'",
        "user file, [JOG_Mixer] line 11: the section name '[JOG_Mixer' is refused",
    };
    for (const std::string& line : expected) {
        EXPECT_THAT(result.out, HasSubstr(line));
    }
    // Damaged settings make a result and an error in one document.
    const nlohmann::json checked = nlohmann::json::parse(Run({"check", "--json"}).out);
    EXPECT_EQ(checked["error"]["code"], "damaged-settings");
    EXPECT_EQ(checked["error"]["status"], 1);
    const nlohmann::json& findings = checked["result"];
    ASSERT_EQ(findings.size(), 6u);
    EXPECT_EQ(findings[0]["line"], 2);
    // The section is given without brackets even though its header never closes, while the problem
    // text quotes the header as it stands.
    EXPECT_EQ(findings[5], nlohmann::json::parse(
                               R"({"file":"user","section":"JOG_Mixer","line":11,"code":"refused-section-name",
                                   "problem":"the section name '[JOG_Mixer' is refused by the store"})"));
}

// Counts are stored in hexadecimal, and the first line of a name is the one read.
TEST_F(KeymapTool, CheckReadsCountsAsTheStoreWritesThem)
{
    std::string twelve;
    // Builds entries for the twelve keys 0x41 to 0x4C, that is A to L. Twelve is written C in
    // hexadecimal, so a decimal reading of the count would fail.
    for (int key = 0x41; key < 0x41 + 12; ++key) {
        // Writes the key as two hex digits: for 0x4C the upper half gives 4 and the lower C,
        // making 0000004C:00000101;. The first digit is wrapped in a string because adding a char
        // to a literal would move its pointer instead of joining text.
        twelve += "000000" + std::string(1, "0123456789ABCDEF"[key >> 4]) + "0123456789ABCDEF"[key & 0xF] +
                  ":00000101;";
    }
    kmtest::WriteFileBytes(UserFile(), "[KEYBOARD_Timeline]\r\n"                     // 1
                                       "NONE_DW=C\r\n"                               // 2
                                       "NONE_SZ=" + twelve + "\r\n"                  // 3
                                       "CTRL_DW=5\r\n"                               // 4
                                       "CTRL_DW=1\r\n"                               // 5
                                       "CTRL_SZ=0000005A:00000111;\r\n");            // 6
    const kmtest::ProcessResult result = Run({"check"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "user file, [KEYBOARD_Timeline] line 4: CTRL_DW says 5 but CTRL_SZ holds 1\n");
}

// An owner ends at a blank, tab, CR or LF when the key mapper reads a layer's
// list, so an owner holding a tab cuts the list short there: damage.
TEST_F(KeymapTool, CheckReadsALayersOwnersAsTheKeyMapperDoes)
{
    // The owner ends as M at the tab, and X stands where the key should begin. The finding quotes
    // the entry with its tab unchanged.
    kmtest::WriteFileBytes(UserFile(), "[KEYBOARD_TopLayer]\r\n"
                                       "NONE_DW=1\r\n"
                                       "NONE_SZ=M\tX 00000070:00000901;\r\n");
    const kmtest::ProcessResult result = Run({"check"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "user file, [KEYBOARD_TopLayer] line 3: NONE_SZ is damaged: entry 1 'M\tX "
                          "00000070:00000901' does not follow 'OWNER KEY:COMMAND;' with 8 hexadecimal digits each\n");
}

// Damage that the store and the key mapper's profile cache read differently:
// what a host sees would then hang on whether it switched the cache on.
TEST_F(KeymapTool, CheckReportsTextsThatReadDifferentlyWithTheProfileCache)
{
    struct Case {
        const char* what;
        std::string user;
        std::vector<std::string> findings;  // empty: the files are sound
    };
    const std::string mixer = "NONE_DW=1\r\nNONE_SZ=0000004D:00000201;\r\n";
    const std::vector<Case> cases = {
        {"a NUL byte",
         "[KEYBOARD_Mixer]\r\n" + mixer + "; note" + std::string(1, '\0') + "\r\n[KEYBOARD_Timeline]\r\n" + mixer +
             "[JOG_Mixer]\r\n",
         {"user file, [KEYBOARD_Mixer] line 4: a NUL byte: with the profile cache on the key mapper reads nothing "
          "after it (the rest of [KEYBOARD_Mixer] and the sections [KEYBOARD_Timeline], [JOG_Mixer] vanish), while "
          "the store reads on"}},
        {"lines ended by a lone CR",
         "[KEYBOARD_Mixer]\rNONE_DW=1\rNONE_SZ=0000004D:00000201;\r[KEYBOARD_Timeline]\r" + mixer,
         {"user file, [KEYBOARD_Timeline] line 4: the line before ends with a lone CR: the store starts "
          "[KEYBOARD_Timeline] here, the profile cache starts sections only after LF"}},
        {"a value on the header line",
         "[KEYBOARD_Mixer]NONE_DW=1\r\nNONE_SZ=0000004D:00000201;\r\n",
         {"user file, [KEYBOARD_Mixer] line 1: 'NONE_DW=1' stands on the section's header line: the profile cache "
          "reads it as a value of [KEYBOARD_Mixer], the store reads no value there",
          "user file, [KEYBOARD_Mixer] line 1: NONE_DW says 0 but NONE_SZ holds 1"}},
        {"lines ended by a lone LF, which both read alike",
         "[KEYBOARD_Mixer]\nNONE_DW=1\nNONE_SZ=0000004D:00000201;\n[KEYBOARD_Timeline]\nNONE_DW=0\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Replaces the whole file, so no case sees the damage of the one before it.
        kmtest::WriteFileBytes(UserFile(), c.user);
        const kmtest::ProcessResult result = Run({"check"});
        if (c.findings.empty()) {
            EXPECT_EQ(result.status, 0) << result.out;
            EXPECT_EQ(result.out, "both settings files are sound\n");
            continue;
        }
        EXPECT_EQ(result.status, 1);
        // The summary keeps the plural for a single finding, "1 problems found", and this
        // expectation relies on it.
        EXPECT_THAT(result.err, HasSubstr(std::to_string(c.findings.size()) + " problems found")) << result.out;
        for (const std::string& finding : c.findings) {
            EXPECT_THAT(result.out, HasSubstr(finding));
        }
    }
}

// The commands that read load the key maps from the profile cache, which
// reads these texts otherwise than the store; there they read through the
// store, as an edit does and as the tool's own reading of the files goes, so
// that show tells what the edits start from.
TEST_F(KeymapTool, ReadingCommandsReadThroughTheStoreWhereTheProfileCacheReadsOtherwise)
{
    struct Case {
        const char* what;
        std::string user;
        const char* module;
        const char* shown;  // as the store reads the file
    };
    const std::string mixer = "NONE_DW=1\r\nNONE_SZ=0000004D:00000201;\r\n";
    const Case cases[] = {
        {"a NUL byte", "[KEYBOARD_Mixer]\r\n" + mixer + "; note" + std::string(1, '\0') + "\r\n[KEYBOARD_Timeline]\r\n" + mixer,
         "Timeline", "0x0201  user"},
        {"lines ended by a lone CR", "[KEYBOARD_Mixer]\rNONE_DW=1\rNONE_SZ=0000004D:00000201;\r[KEYBOARD_Timeline]\r" + mixer,
         "Timeline", "0x0201  user"},
        {"a value on the header line", "[KEYBOARD_Mixer]NONE_DW=1\r\nNONE_SZ=0000004D:00000201;\r\n", "Mixer",
         "0x0202  factory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kmtest::WriteFileBytes(UserFile(), c.user);
        EXPECT_THAT(Ok({"show", c.module}), HasSubstr(c.shown));
    }
}

TEST_F(KeymapTool, ConflictsNameShadowedKeysAndKeysListedTwice)
{
    // The factory's settings must be free of conflicts, otherwise the two counted at the end would
    // not be those made here.
    EXPECT_EQ(Ok({"conflicts"}), "no conflicts\n");
    Ok({"set", "Mixer", "F1", "0x250"});
    {
        // Appends, because the file already holds the F1 set just before, which is one of the two
        // conflicts expected. The list is written by hand so that it can name key 1 twice; its
        // count of 2 fits, so the repeat is the only thing wrong with it.
        std::ofstream user(UserFile(), std::ios::app | std::ios::binary);
        user << "\r\n[JOG_Timeline]\r\nSHIFT_DW=2\r\nSHIFT_SZ=00000001:00000124;00000001:00000125;\r\n";
    }
    const std::string found = Ok({"conflicts"});
    EXPECT_THAT(found, HasSubstr("KEYBOARD Mixer F1: the top layer's Help 0x0901 fires before Mixer's own 0x0250"));
    EXPECT_THAT(found, HasSubstr("JOG Timeline Shift+Jog 0x01: named twice in the list SHIFT_SZ"));
    // The text checks above would pass with further conflicts in the output; the size shows that
    // there are exactly two.
    EXPECT_EQ(kmtest::JsonResult(Ok({"conflicts", "--json"})).size(), 2u);
}

// A user's section without a count for a combination leaves that one to the
// factory's list, repeated keys and all.
TEST_F(KeymapTool, ConflictsLookAtTheListsTheKeyMapperLoads)
{
    std::string factory = kmtest::ReadFileBytes(FactoryFile());
    // Gives Enter a second command in the factory's Alt list and raises the count to 2 along with
    // it, so that the list stays well formed.
    const std::string alt = "ALT_DW=1\r\nALT_SZ=0000000D:00000302;";
    ASSERT_NE(factory.find(alt), std::string::npos);
    factory.replace(factory.find(alt), alt.size(), "ALT_DW=2\r\nALT_SZ=0000000D:00000302;0000000D:00000303;");
    kmtest::WriteFileBytes(FactoryFile(), factory);
    // The user's section for Browser has only a list without modifier, so the Alt list comes from
    // the factory. Looking at the user's file alone would miss the repeated key.
    kmtest::WriteFileBytes(UserFile(), "[KEYBOARD_Browser]\r\nNONE_DW=1\r\nNONE_SZ=0000000D:00000301;\r\n");
    EXPECT_THAT(Ok({"conflicts"}), HasSubstr("KEYBOARD Browser Alt+Enter: named twice in the list ALT_SZ"));
}

TEST_F(KeymapTool, TraceShowsTheLibrarysLinesOnStandardError)
{
    // The quiet run comes first as the measure: without --trace nothing may reach standard error,
    // or the later match would prove little.
    EXPECT_EQ(Run({"list"}).err, "");
    const kmtest::ProcessResult traced = Run({"--trace", "list"});
    EXPECT_EQ(traced.status, 0);
    // The expected text runs on into the start of the next line, so it also checks that a trace
    // line ends with a line break and that another follows directly.
    EXPECT_THAT(traced.err, HasSubstr("trace [10/2] Register Module Mixer\ntrace ["));
}

TEST_F(KeymapTool, HelpNamesEveryCommandAndEachCommandsOptions)
{
    const std::string help = Ok({"--help"});
    // The line break and two blanks before the name, and the blank after it, tie the match to the
    // start of a help line; otherwise "set" would be found inside "unset" or "reset".
    for (const char* command : {"init", "list", "show", "set", "unset", "reset", "press", "conflicts", "check", "demo"}) {
        EXPECT_THAT(help, HasSubstr(std::string("\n  ") + command + " ")) << command;
    }
    const std::string setHelp = Ok({"set", "--help"});
    EXPECT_THAT(setHelp, HasSubstr("MODULE KEY COMMAND"));
    EXPECT_THAT(setHelp, HasSubstr("--owner MODULE"));
    EXPECT_THAT(setHelp, Not(HasSubstr("--json")));
    for (const char* command : {"find", "which", "diff", "keys", "export", "import", "restore-backup", "completion"}) {
        EXPECT_THAT(help, HasSubstr(std::string("\n  ") + command + " ")) << command;
    }
    EXPECT_THAT(setHelp, HasSubstr("--force"));
    const std::string resetHelp = Ok({"reset", "--help"});
    EXPECT_THAT(resetHelp, HasSubstr("write the factory assignments into the user's lists"));
    EXPECT_THAT(resetHelp, HasSubstr("--follow-factory"));
}

TEST_F(KeymapTool, PressFiresWhatTheFactorySettingsAssign)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string expected;
    };
    // Modifiers have to match exactly: Space is assigned in Timeline, yet Shift+Space fires
    // nothing. A press without a module reaches the top layer alone. A raw jog code may carry the
    // modifier in its high bits: 0x20000003 is read as Ctrl with code 3 and reported as Ctrl+Jog
    // 0x03.
    const std::vector<Case> cases = {
        {{"press", "Timeline", "Space"}, "Space fired Timeline command 0x0101 (via Timeline), toggle 1"},
        {{"press", "Timeline", "Ctrl+Shift+Z"}, "fired Timeline command 0x0112"},
        {{"press", "Mixer", "Ctrl+S"}, "Ctrl+S fired Project command 0x0801 (via top layer)"},
        {{"press", "Ctrl+S"}, "fired Project command 0x0801 (via top layer)"},
        {{"press", "Browser", "Alt+Enter"}, "fired Browser command 0x0302"},
        {{"press", "Timeline", "Shift+Space"}, "Shift+Space fired nothing"},
        {{"press", "--jog", "Timeline", "Jog 0x01"}, "Jog 0x01 fired Timeline command 0x0121"},
        {{"press", "--jog", "Timeline", "Shift+Jog 0x01"}, "fired Timeline command 0x0124"},
        {{"press", "--jog", "Timeline", "Jog 0x20000003"}, "Ctrl+Jog 0x03 fired Timeline command 0x0126"},
        {{"press", "--jog", "Mixer", "Jog 0x10"}, "fired Timeline command 0x0105"},
        {{"press", "--jog", "Mixer", "Ctrl+Jog 0x01"}, "fired nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        EXPECT_THAT(Ok(c.arguments), HasSubstr(c.expected));
    }
}

TEST_F(KeymapTool, ErrorsNameTheProblemAndTheFixWithTheirStatus)
{
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string message;
    };
    // Status 1 is for arguments that can be read but do not fit the settings, such as F9, which
    // Mixer does not assign; status 2 is for a command line that is wrong in itself. 0x10000 is
    // one more than 16 bits hold. A user's name becomes a folder name under Users, so '..' and
    // 'a/b' are refused before any path is built from them.
    const std::vector<Case> cases = {
        {{"show", "Edtor"}, 1, "no module 'Edtor' in KEYBOARD sections; known: Browser, Mixer, Timeline"},
        {{"show", "--jog", "Browser"}, 1, "no module 'Browser' in JOG sections; known: Mixer, Timeline"},
        {{"unset", "Mixer", "F9"}, 1, "Mixer has no assignment of F9; see 'keymap show Mixer'"},
        {{"set", "TopLayer", "F2", "0x902"}, 1, "needs --owner MODULE"},
        {{"set", "Mixer", "Ctrl+Nope", "0x1"}, 2, "cannot read the key 'Ctrl+Nope'"},
        {{"set", "Mixer", "F3", "12x"}, 2, "cannot read the command number '12x'"},
        {{"set", "Mixer", "F3", "0x10000"}, 2, "out of range"},
        {{"set", "--jog", "Mixer", "F3", "0x1"}, 2, "write it like 'Shift+Jog 0x01'"},
        {{"show"}, 2, "wrong number of arguments for 'show': it takes MODULE; see 'keymap show --help'"},
        {{"list", "Mixer"}, 2, "wrong number of arguments for 'list': it takes no arguments"},
        {{"frobnicate"}, 2, "unknown command 'frobnicate'; see 'keymap --help'"},
        {{"--trace"}, 2, "no command given; see 'keymap --help'"},
        {{"list", "--colour"}, 2, "unknown option --colour; see 'keymap list --help'"},
        {{"conflicts", "--jog"}, 2, "unknown option --jog"},
        {{"set", "Mixer", "F3", "0x1", "--owner"}, 2, "--owner: 1 required MODULE missing"},
        {{"list", "--user"}, 2, "--user: 1 required NAME missing"},
        {{"list", "--user", ".."}, 2, "the user name '..' is not a plain folder name"},
        {{"list", "--user", "a/b"}, 2, "the user name 'a/b' is not a plain folder name"},
        {{"completion", "zsh"}, 2, "no completion for the shell 'zsh'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front() + " " + c.arguments.back());
        const kmtest::ProcessResult result = Run(c.arguments);
        EXPECT_EQ(result.status, c.status);
        EXPECT_THAT(result.err, HasSubstr(c.message));
        // A refused run leaves standard output empty, so a script that pipes it on receives no
        // half result.
        EXPECT_EQ(result.out, "");
    }
}

// With --json a refusal is a document too: the code for scripts beside the
// sentence, which still goes to standard error for people.
TEST_F(KeymapTool, JsonRunsThatFailGiveTheErrorsCodeAndMessage)
{
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string code;
        std::string command;
    };
    // Arguments of the wrong number and unknown options share the code "usage", while a value that
    // cannot be read has a code of its own. The command's name is given even when its arguments
    // fail.
    const std::vector<Case> cases = {
        {{"show", "--json", "Edtor"}, 1, "unknown-module", "show"},
        {{"press", "--json", "Mixer", "Ctrl+Nope"}, 2, "bad-key", "press"},
        {{"which", "--json", "Mixer", "12x"}, 2, "bad-command", "which"},
        {{"find", "--json"}, 2, "usage", "find"},
        {{"list", "--json", "--colour"}, 2, "usage", "list"},
        {{"export", "--json"}, 2, "usage", "export"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front() + " " + c.arguments.back());
        const kmtest::ProcessResult result = Run(c.arguments);
        EXPECT_EQ(result.status, c.status);
        const nlohmann::json document = nlohmann::json::parse(result.out, nullptr, false);
        EXPECT_EQ(document.value("format", ""), "keymap-result/1") << result.out;
        EXPECT_EQ(document.value("command", ""), c.command);
        // A refusal has an error and no result at all, unlike check on damaged settings, which
        // gives both.
        EXPECT_FALSE(document.contains("result"));
        EXPECT_EQ(document["error"]["code"], c.code);
        EXPECT_EQ(document["error"]["status"], c.status);
        // Standard error must be the same sentence with the program's name before it and nothing
        // more, so the two channels cannot drift apart.
        EXPECT_EQ("keymap: " + document["error"].value("message", "") + "\n", result.err);
    }
}

// A plain test without the fixture, since the fixture's folder is already laid out and this
// refusal needs one that is not. The name "none" is never created inside the temporary folder.
TEST(KeymapToolWithoutSettings, RefusesAFolderThatInitDidNotLayOut)
{
    const kmtest::TempFolder temp;
    const kmtest::ProcessResult result =
        kmtest::RunProgram(KM_KEYMAP_FILE_NAME, {"--settings", (temp.Path() / "none").string(), "list"});
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.err, HasSubstr("run 'keymap init' or name the folder with --settings"));
}

// Folder and user names that no single code page holds reach the files
// intact, from the command line to the settings store and back to the output.
TEST(KeymapToolWithoutSettings, TakesFolderAndUserNamesInAnyScript)
{
    const kmtest::TempFolder temp;
    // The path is taken as UTF-8 and copied unit by unit into an ordinary string, because the tool
    // expects UTF-8 arguments. The path's own string() would go through the system's code page on
    // Windows and could not hold the Cyrillic letter there.
    const std::u8string base = temp.Path().u8string();
    const std::string folder = std::string(base.begin(), base.end()) + "/J\u00fcrgen \u0416";
    const std::vector<std::string> where = {"--settings", folder, "--user", "\u017dofie"};
    // Takes the command by value, so the options for folder and user can be put in front without
    // touching the caller's list.
    auto run = [&](std::vector<std::string> command) {
        command.insert(command.begin(), where.begin(), where.end());
        return kmtest::RunProgram(KM_KEYMAP_FILE_NAME, command);
    };
    const kmtest::ProcessResult init = run({"init"});
    // The later runs need the folder that init makes, so a failure here ends the test and shows
    // the tool's own message.
    ASSERT_EQ(init.status, 0) << init.err;
    EXPECT_THAT(init.out, HasSubstr("J\u00fcrgen \u0416"));
    ASSERT_EQ(run({"set", "Mixer", "F3", "0x10"}).status, 0);
    // Looks for the file under names built from u8 literals, independently of the tool. A name
    // garbled the same way on writing and on reading would satisfy the runs but not this check.
    EXPECT_TRUE(std::filesystem::is_regular_file(temp.Path() / u8"J\u00fcrgen \u0416" / "Users" / u8"\u017dofie" /
                                                 "Settings" / "Settings.ini"));
    EXPECT_THAT(run({"show", "Mixer"}).out, HasSubstr("F3                 0x0010  user"));
}

}  // namespace

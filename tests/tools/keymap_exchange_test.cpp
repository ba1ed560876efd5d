// Moving key maps between users: export, import and restore-backup run as
// processes over a settings folder that 'keymap init' lays out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/process_runner.h"
#include "tests/tools/keymap_fixture.h"
#include "tests/tools/keymap_json.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Adds to the fixture the two paths these tests keep coming back to: a file to import, and the
// backup that an import leaves beside the user's settings file.
class KeymapExchange : public kmtest::KeymapFixture {
protected:
    std::filesystem::path Write(const std::string& name, const std::string& text) const
    {
        const std::filesystem::path file = Temp() / name;
        kmtest::WriteFileBytes(file, text);
        return file;
    }

    std::filesystem::path Backup(const std::string& user = "tester") const
    {
        std::filesystem::path file = UserFile(user);
        // += appends to the file name itself and gives Settings.ini.backup; /= would name an entry
        // below Settings.ini.
        file += ".backup";
        return file;
    }
};

// A file of one key map with one assignment; the fields replace the sound ones.
std::string OneAssignment(const std::string& keyMap, const std::string& fields)
{
    // Both arguments are pasted into the JSON as they are, without escaping, so fields must be
    // finished members parted by commas and keyMap must hold no quote or backslash.
    return R"({"format": "keymap/1", "family": "keyboard", "keyMaps": [{"name": ")" + keyMap +
           R"(", "layer": false, "assignments": [{)" + fields + "}]}]}";
}

// Each row is a file with at least one fault. The import must name the faults by their place in
// the file and leave the settings as they were with no backup made, so checking has to be finished
// before anything is written.
TEST_F(KeymapExchange, ImportRefusesABadFileWholeWritingNothing)
{
    Ok({"set", "Timeline", "F5", "0x0150"});
    const std::string before = kmtest::ReadFileBytes(UserFile());
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> problems;  // each listed with where it is in the file
        std::vector<std::string> codes;     // the problems' codes in the JSON result
    };
    // A faultless assignment for rows whose fault lies elsewhere: 117 is 0x75, the virtual key of
    // F6, so key and code agree.
    const std::string sound = R"("modifiers": "Ctrl", "key": "F6", "code": 117, "command": 600)";
    // Faults can depend on more than one assignment. Mixer with only Ctrl+F6 is refused because a
    // combination without user keys falls back to the factory's list, so the unmodified factory
    // keys would return although the file leaves them out. F6 without modifiers and f6 with empty
    // modifiers are the same key, so that pair is a duplicate. The last row mixes five faults to
    // show that the first does not stop the search.
    const std::vector<Case> cases = {
        {"malformed", R"({"format": "keymap/1", "keyMaps": [)", {"byte ", "malformed JSON"}, {"malformed-json"}},
        {"later version", R"({"format": "keymap/2", "family": "keyboard", "keyMaps": []})",
         {"/format: the format \"keymap/2\" is not keymap/1"}, {"unknown-format"}},
        {"no format", R"({"family": "keyboard", "keyMaps": []})", {"/format: no \"format\""}, {"no-format"}},
        {"family", R"({"format": "keymap/1", "family": "mouse", "keyMaps": []})", {"/family: "}, {"bad-family"}},
        {"unknown module", OneAssignment("Mixr", sound),
         {"/keyMaps/0/name: no key map 'Mixr'", "did you mean 'Mixer'"}, {"unknown-keymap"}},
        {"bad key", OneAssignment("Timeline", R"("modifiers": "Ctrl", "key": "Ecs", "command": 600)"),
         {"/keyMaps/0/assignments/0/key: cannot read the key 'Ctrl+Ecs'", "did you mean 'Ctrl+Esc'"}, {"bad-key"}},
        {"code of another key", OneAssignment("Timeline", R"("key": "F6", "code": 118, "command": 600)"),
         {"/keyMaps/0/assignments/0/code: the code 118 is not the key F6 (117)"}, {"code-mismatch"}},
        {"command", OneAssignment("Timeline", R"("key": "F6", "command": 70000)"),
         {"/keyMaps/0/assignments/0/command: "}, {"bad-command"}},
        {"owner on a module", OneAssignment("Timeline", sound + R"(, "owner": "Help")"),
         {"/keyMaps/0/assignments/0/owner: Timeline's own entries fire its own commands"}, {"owner-not-allowed"}},
        {"owner the store cannot hold", OneAssignment("TopLayer", sound + R"(, "owner": "帮助")"),
         {"/keyMaps/0/assignments/0/owner: the settings files cannot hold the owner '帮助'"}, {"unstorable-owner"}},
        {"layer entry without owner", OneAssignment("TopLayer", sound),
         {"/keyMaps/0/assignments/0/owner: a layer's entry needs the \"owner\""}, {"no-owner"}},
        {"factory combination left empty", OneAssignment("Mixer", sound),
         {"/keyMaps/0/assignments: Mixer has no key under the modifiers 'none', whose factory list would then come "
          "back"},
         {"empty-combination"}},
        {"duplicate key",
         R"({"format": "keymap/1", "family": "keyboard", "keyMaps": [{"name": "Timeline", "assignments": [
            {"key": "F6", "command": 600}, {"modifiers": "", "key": "f6", "command": 601}]}]})",
         {"/keyMaps/0/assignments/1: F6 comes twice in Timeline"}, {"duplicate-key"}},
        {"every problem at once",
         R"({"format": "keymap/1", "family": "keyboard", "keyMaps": [
            {"name": "Timeline", "assignments": [{"key": "F6", "command": 600}]},
            {"name": "Mixr", "assignments": []},
            {"name": "Timeline", "assignments": [{"key": "Nope", "command": 0}]}]})",
         {"/keyMaps/2/assignments: Timeline has no key under the modifiers 'none'",
          "/keyMaps/1/name: no key map 'Mixr'", "/keyMaps/2/name: the key map Timeline comes twice",
          "/keyMaps/2/assignments/0/key: ", "/keyMaps/2/assignments/0/command: "},
         {"empty-combination", "unknown-keymap", "duplicate-keymap", "bad-key", "bad-command"}},
    };
    for (const Case& c : cases) {
        const std::filesystem::path file = Write("bad.json", c.text);
        // Each file once with --json, whose result lists the problems with
        // their codes while the sentences go to standard error as ever; a dry
        // run without it refuses alike, and once is enough to show that.
        for (const char* option : {"--json", "--dry-run"}) {
            // Comparing addresses finds the last row, which works only because c is a reference
            // into cases; a copy would never match, and the dry run would be left out for every
            // row.
            if (std::string(option) == "--dry-run" && &c != &cases.back()) {
                continue;
            }
            const kmtest::ProcessResult result = Run({"import", file.string(), option});
            EXPECT_EQ(result.status, 1) << c.name << option;
            EXPECT_THAT(result.err, HasSubstr("nothing imported")) << c.name;
            for (const std::string& problem : c.problems) {
                EXPECT_THAT(result.err, HasSubstr(problem)) << c.name;
            }
            EXPECT_EQ(kmtest::ReadFileBytes(UserFile()), before) << c.name;
            EXPECT_FALSE(std::filesystem::exists(Backup())) << c.name;
            if (std::string(option) == "--json") {
                // Parsed directly, since JsonResult counts a document with an error member as a
                // failure.
                const nlohmann::json error = nlohmann::json::parse(result.out)["error"];
                EXPECT_EQ(error["code"], "invalid-file") << c.name;
                std::vector<std::string> codes;
                for (const nlohmann::json& problem : error["problems"]) {
                    codes.push_back(problem["code"]);
                }
                // A superset is enough because a row may raise more problems than the one it is
                // about: a Timeline file with only a Ctrl key can also leave the combination
                // 'none' empty.
                EXPECT_THAT(codes, ::testing::IsSupersetOf(c.codes)) << c.name;
            }
        }
    }
}

// Export, then import on a user who has no settings of his own yet: every key
// map shows alike, the layers' owners and the factory keys taken away included.
TEST_F(KeymapExchange, RoundTripGivesAFreshUserTheSameKeyMaps)
{
    // Each edit covers something an export could lose: a decimal command (517 is 0x0205), an added
    // key, a factory key taken away, an owner in a layer, and a jog key that carries Shift.
    Ok({"set", "Timeline", "Ctrl+Shift+F5", "517"});
    Ok({"set", "Timeline", "Home", "0x0120"});
    Ok({"unset", "Timeline", "Space"});
    Ok({"set", "TopLayer", "F2", "0x0902", "--owner", "Help"});
    Ok({"set", "Timeline", "Shift+Jog 0x05", "0x0140", "--jog"});

    const nlohmann::json changes = nlohmann::json::parse(Ok({"export", "--changes"}));
    EXPECT_EQ(changes["format"], "keymap/1");
    EXPECT_EQ(changes["family"], "keyboard");
    // The jog edit is absent: without --jog the export holds the keyboard family alone, where
    // Timeline and TopLayer are all that changed.
    ASSERT_EQ(changes["keyMaps"].size(), 2u);
    EXPECT_EQ(changes["keyMaps"][0]["name"], "Timeline");
    EXPECT_EQ(changes["keyMaps"][1]["name"], "TopLayer");
    EXPECT_EQ(changes["keyMaps"][1]["layer"], true);
    // dump() writes members in alphabetical order without spaces, so this text fixes the whole
    // object; 116 is 0x74, the virtual key of F5.
    EXPECT_THAT(changes["keyMaps"][0]["assignments"].dump(),
                HasSubstr(R"({"code":116,"command":517,"key":"F5","modifiers":"Ctrl+Shift"})"));
    EXPECT_THAT(changes["keyMaps"][1]["assignments"].dump(),
                HasSubstr(R"({"code":113,"command":2306,"key":"F2","modifiers":"","owner":"Help"})"));

    // The empty string stands for the keyboard, which has no option of its own; *family != 0 asks
    // whether there is one to pass.
    for (const char* family : {"", "--jog"}) {
        const std::filesystem::path file = Write(*family != 0 ? "jog.json" : "keyboard.json", "");
        std::vector<std::string> exporting = {"export", "--output", file.string()};
        // WithFolder already puts --user tester in front, so this relies on the later --user
        // winning. No --jog is passed to the import: the family comes from the file.
        std::vector<std::string> imported = {"--user", "fresh", "import", file.string()};
        if (*family != 0) {
            exporting.push_back(family);
        }
        EXPECT_THAT(Ok(exporting), HasSubstr("exported "));
        EXPECT_THAT(Ok(imported), HasSubstr("'keymap restore-backup' puts them back"));
        const nlohmann::json exported = nlohmann::json::parse(kmtest::ReadFileBytes(file));
        if (*family == 0) {
            // The same export again, told as JSON: what went where.
            exporting.push_back("--json");
            const nlohmann::json told = kmtest::JsonResult(Ok(exporting));
            EXPECT_EQ(told["action"], "exported");
            EXPECT_EQ(told["file"], file.string());
            nlohmann::json written = nlohmann::json::array();
            for (const nlohmann::json& keyMap : exported["keyMaps"]) {
                written.push_back({{"name", keyMap["name"]}, {"assignments", keyMap["assignments"].size()}});
            }
            EXPECT_EQ(told["keymaps"], written);
            // The second export goes over the first, and the file must still parse to the same
            // document afterwards.
            EXPECT_EQ(nlohmann::json::parse(kmtest::ReadFileBytes(file)), exported);
        }
        for (const nlohmann::json& keyMap : exported["keyMaps"]) {
            std::vector<std::string> show = {"show", keyMap["name"].get<std::string>(), "--json", "--removed"};
            if (*family != 0) {
                show.push_back(family);
            }
            std::vector<std::string> freshShow = show;
            freshShow.insert(freshShow.begin(), {"--user", "fresh"});
            // The two outputs are compared as whole text, origins included, so a key that came
            // back as the factory's instead of the user's would fail here.
            EXPECT_EQ(Ok(freshShow), Ok(show)) << keyMap["name"];
        }
    }
    // The loop shows only that both users agree; these lines check that the removal and the owner
    // really arrived. F2 pressed in Mixer fires the top layer's entry for Help.
    EXPECT_THAT(Ok({"--user", "fresh", "show", "Timeline", "--removed"}), HasSubstr("Space"));
    EXPECT_THAT(Ok({"--user", "fresh", "press", "Mixer", "F2"}), HasSubstr("fired Help command 0x0902"));
}

// Follows one backup from its absence, through the import that makes it, to the restore that uses
// it up.
TEST_F(KeymapExchange, RestoreBackupPutsBackTheSettingsBeforeTheImport)
{
    const kmtest::ProcessResult none = Run({"restore-backup", "--json"});
    EXPECT_EQ(none.status, 1);
    EXPECT_THAT(none.err, HasSubstr("no backup"));
    EXPECT_EQ(nlohmann::json::parse(none.out)["error"]["code"], "no-backup");

    Ok({"set", "Mixer", "F7", "0x0207"});
    const std::string before = kmtest::ReadFileBytes(UserFile());
    // Mixer as exported, with Alt+F8 in place of F7.
    nlohmann::json exported = nlohmann::json::parse(Ok({"export", "Mixer"}));
    nlohmann::json& assignments = exported["keyMaps"][0]["assignments"];
    assignments.erase(std::remove_if(assignments.begin(), assignments.end(),
                                     [](const nlohmann::json& a) { return a["key"] == "F7"; }),
                      assignments.end());
    // No code is given, so the import has to take the key from its name. One entry out and one in
    // keep Mixer at the 4 assignments that the reports below name.
    assignments.push_back({{"modifiers", "Alt"}, {"key", "F8"}, {"command", 520}});
    const std::filesystem::path file = Write("mixer.json", exported.dump());

    // A dry run checks and tells, and writes nothing.
    EXPECT_THAT(Ok({"import", file.string(), "--dry-run"}), HasSubstr("would import Mixer: 4 assignments"));
    EXPECT_EQ(kmtest::ReadFileBytes(UserFile()), before);
    EXPECT_FALSE(std::filesystem::exists(Backup()));
    // The path goes through dump() so that backslashes in a Windows path are escaped; pasted raw
    // they would spoil the JSON. The backup is null because a dry run makes none.
    EXPECT_EQ(kmtest::JsonResult(Ok({"import", file.string(), "--dry-run", "--json"})),
              nlohmann::json::parse(R"({"action": "would import", "family": "keyboard", "file": )" +
                                    nlohmann::json(file.string()).dump() +
                                    R"(, "backup": null, "keymaps": [{"name": "Mixer", "assignments": 4}]})"));

    const nlohmann::json imported = kmtest::JsonResult(Ok({"import", file.string(), "--json"}));
    EXPECT_EQ(imported["action"], "imported");
    // Compared as paths, so a different slash on Windows does not count as a difference.
    EXPECT_EQ(std::filesystem::path(imported["backup"].get<std::string>()), Backup());
    EXPECT_EQ(kmtest::ReadFileBytes(Backup()), before);
    const std::string shown = Ok({"show", "Mixer"});
    EXPECT_THAT(shown, HasSubstr("Alt+F8"));
    // The same text must be found again after the restore, so a change in the table's layout
    // cannot make this check pass unnoticed.
    EXPECT_THAT(shown, Not(HasSubstr("F7 ")));

    EXPECT_THAT(Ok({"restore-backup"}), HasSubstr("put back"));
    EXPECT_EQ(kmtest::ReadFileBytes(UserFile()), before);
    EXPECT_FALSE(std::filesystem::exists(UserFile().string() + ".tmp"));
    EXPECT_THAT(Ok({"show", "Mixer"}), HasSubstr("F7 "));
    EXPECT_EQ(Run({"restore-backup"}).status, 1);  // used up

    // A user without settings of his own gets them back as none.
    Ok({"--user", "fresh", "import", file.string()});
    EXPECT_THAT(Ok({"--user", "fresh", "show", "Mixer"}), HasSubstr("Alt+F8"));
    Ok({"--user", "fresh", "restore-backup"});
    EXPECT_THAT(Ok({"--user", "fresh", "show", "Mixer"}), Not(HasSubstr("Alt+F8")));
}

}  // namespace

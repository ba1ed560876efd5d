// Moving key maps between users: export, import and restore-backup run as
// processes over a settings folder that 'keymap init' lays out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/tools/held_lock_file.h"
#include "tests/tools/scoped_environment.h"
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

std::string ManyUnknownKeyMaps(std::size_t count)
{
    nlohmann::json keyMaps = nlohmann::json::array();
    for (std::size_t index = 0; index < count; ++index) {
        keyMaps.push_back({{"name", "Mixr"}, {"assignments", nlohmann::json::array()}});
    }
    return nlohmann::json{{"format", "keymap/1"}, {"family", "keyboard"}, {"keyMaps", keyMaps}}.dump();
}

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
    const std::string sound = R"("modifiers": "Ctrl", "key": "F6", "code": 117, "command": 600)";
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
        {"member named twice", OneAssignment("Timeline", R"("key": "F6", "command": 5, "command": 6)"),
         {"/keyMaps/0/assignments/0/command: the member \"command\" comes twice"}, {"duplicate-member"}},
        {"number too large for any type", OneAssignment("Timeline", R"("key": "F6", "command": 1e400)"),
         {"/keyMaps/0/assignments/0/command: numbers in a key map file are whole numbers"}, {"number-out-of-range"}},
        {"negative", OneAssignment("Timeline", R"("key": "F6", "command": -600)"),
         {"/keyMaps/0/assignments/0/command: "}, {"number-out-of-range"}},
        {"fraction", OneAssignment("Timeline", R"("key": "F6", "command": 600.5)"),
         {"/keyMaps/0/assignments/0/command: "}, {"number-out-of-range"}},
        {"past 32 bits", OneAssignment("Timeline", R"("key": "F6", "code": 4294967413, "command": 600)"),
         {"/keyMaps/0/assignments/0/code: "}, {"number-out-of-range"}},
        {"over 16 MB", std::string(16 * 1024 * 1024 + 1, ' '), {"/: the file holds more than 16 MB"}, {"too-large"}},
        {"removal with a command", OneAssignment("Timeline", R"("key": "Space", "removed": true, "command": 257)"),
         {"/keyMaps/0/assignments/0: a removal (\"removed\": true) takes the factory's key away"},
         {"removal-with-command"}},
        {"problems past the first hundred", ManyUnknownKeyMaps(150),
         {"/keyMaps/99/name: no key map 'Mixr'", "/: and 50 more problem(s), not listed"},
         {"unknown-keymap", "more-problems"}},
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
                const nlohmann::json error = nlohmann::json::parse(result.out)["error"];
                EXPECT_EQ(error["code"], "invalid-file") << c.name;
                std::vector<std::string> codes;
                for (const nlohmann::json& problem : error["problems"]) {
                    codes.push_back(problem["code"]);
                }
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

// Mixer as the sample's factory has it, with F6 added, and the top layer
// with the owner given for F1: an import that would write Mixer first.
std::string MixerAndTopLayer(unsigned f6, const std::string& f1Owner)
{
    const nlohmann::json document = {
        {"format", "keymap/1"},
        {"family", "keyboard"},
        {"keyMaps",
         {{{"name", "Mixer"},
           {"assignments",
            {{{"key", "M"}, {"command", 0x0201}},
             {{"modifiers", "Ctrl"}, {"key", "R"}, {"command", 0x0203}},
             {{"key", "F6"}, {"command", f6}}}}},
          {{"name", "TopLayer"},
           {"assignments",
            {{{"key", "F1"}, {"command", 0x0901}, {"owner", f1Owner}},
             {{"modifiers", "Ctrl"}, {"key", "S"}, {"command", 0x0801}, {"owner", "Project"}}}}}}}};
    return document.dump();
}

// Each owner that the key mapper refuses is refused by the dry run and by the
// import alike, whole: Mixer, which comes first in the file, is not written
// either. The import checks the file before it takes the settings lock, so
// it refuses at once while another program holds the lock.
TEST_F(KeymapExchange, OwnersTheKeyMapperRefusesAreRefusedWholeBeforeTheLock)
{
    Ok({"set", "Timeline", "F5", "0x0150"});
    const std::string before = kmtest::ReadFileBytes(UserFile());
    struct Case {
        const char* name;
        std::string owner;
    };
    const Case cases[] = {
        {"blank", "He lp"},
        {"tab", "He\tlp"},
        {"CR", "He\rlp"},
        {"LF", "He\nlp"},
        {"NUL", std::string("Mi\0xer", 6)},
        {"100 characters", std::string(100, 'H')},
    };
    const kmtest::HeldLockFile held(UserFile().string() + ".lock");
    ASSERT_TRUE(held.Held());
    for (const Case& c : cases) {
        const std::filesystem::path file = Write("hostile.json", MixerAndTopLayer(600, c.owner));
        for (const bool dryRun : {true, false}) {
            std::vector<std::string> arguments = {"import", file.string(), "--json"};
            if (dryRun) {
                arguments.push_back("--dry-run");
            }
            const auto start = std::chrono::steady_clock::now();
            const kmtest::ProcessResult result = Run(arguments);
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.name;
            EXPECT_EQ(result.status, 1) << c.name << (dryRun ? " dry run" : "");
            const nlohmann::json error = nlohmann::json::parse(result.out)["error"];
            EXPECT_EQ(error["code"], "invalid-file") << c.name;
            ASSERT_EQ(error["problems"].size(), 1u) << c.name;
            EXPECT_EQ(error["problems"][0]["code"], "unstorable-owner") << c.name;
            EXPECT_EQ(error["problems"][0]["where"], "/keyMaps/1/assignments/0/owner") << c.name;
            EXPECT_EQ(kmtest::ReadFileBytes(UserFile()), before) << c.name;
            EXPECT_FALSE(std::filesystem::exists(Backup())) << c.name;
        }
    }
    // The longest owner that the settings hold passes the dry run, which takes no lock.
    const std::filesystem::path file = Write("longest.json", MixerAndTopLayer(600, std::string(99, 'H')));
    EXPECT_THAT(Ok({"import", file.string(), "--dry-run"}), HasSubstr("would import TopLayer: 2 assignments"));
}

TEST_F(KeymapExchange, TheLongestOwnerImportsAndLoadsBack)
{
    const std::string longest(99, 'H');
    Ok({"import", Write("longest.json", MixerAndTopLayer(600, longest)).string()});
    EXPECT_THAT(Ok({"show", "TopLayer"}), HasSubstr(longest));
    EXPECT_THAT(Ok({"show", "Mixer"}), HasSubstr("F6 "));
}

// An import that changes several key maps is one edit: its own save of the
// first does not pass for another program's change of the file at the next.
TEST_F(KeymapExchange, AnImportOfSeveralKeyMapsWarnsOfNoChangeOfItsOwn)
{
    const kmtest::ProcessResult result = Run({"import", Write("mixer.json", MixerAndTopLayer(600, "Project")).string()});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_THAT(result.out, HasSubstr("imported TopLayer"));
    EXPECT_THAT(result.err, Not(HasSubstr("warning"))) << result.err;
    EXPECT_THAT(Ok({"show", "TopLayer"}), HasSubstr("Project"));
    EXPECT_THAT(Ok({"show", "Mixer"}), HasSubstr("F6 "));
}

// Each import that changes something keeps the settings before it as backup 1
// and moves the older ones on, up to five; one that changes nothing writes
// nothing, so the backup of the import before stays the newest.
TEST_F(KeymapExchange, ImportsKeepTheLastFiveBackupsAndOneThatChangesNothingWritesNothing)
{
    const std::string untouched = kmtest::ReadFileBytes(UserFile());
    std::vector<std::string> states = {untouched};  // the user's file after each import
    const auto import = [this, &states](unsigned f6) {
        Ok({"import", Write("mixer.json", MixerAndTopLayer(f6, "Help")).string()});
        states.push_back(kmtest::ReadFileBytes(UserFile()));
    };
    import(601);
    EXPECT_EQ(kmtest::ReadFileBytes(Backup()), untouched);

    // The same file again, and a file of no key maps, change nothing.
    for (const std::string& text : {MixerAndTopLayer(601, "Help"),
                                    std::string(R"({"format": "keymap/1", "family": "keyboard", "keyMaps": []})")}) {
        const nlohmann::json told = kmtest::JsonResult(Ok({"import", Write("same.json", text).string(), "--json"}));
        EXPECT_EQ(told["action"], "unchanged");
        EXPECT_TRUE(told["backup"].is_null());
        EXPECT_EQ(kmtest::ReadFileBytes(UserFile()), states.back());
        EXPECT_EQ(kmtest::ReadFileBytes(Backup()), untouched);
        EXPECT_FALSE(std::filesystem::exists(Backup().string() + ".2"));
    }
    // Nor does a user who has no settings of his own get a file or a folder.
    Ok({"--user", "newcomer", "import", Write("factory.json", Ok({"--user", "newcomer", "export"})).string()});
    EXPECT_FALSE(std::filesystem::exists(UserFile("newcomer").parent_path().parent_path()));

    for (unsigned f6 = 602; f6 <= 606; ++f6) {
        import(f6);
    }
    // Six imports: the backups are the states before the last five, newest first.
    const nlohmann::json listed = kmtest::JsonResult(Ok({"restore-backup", "--list", "--json"}));
    ASSERT_EQ(listed.size(), 5u);
    for (std::size_t index = 0; index < listed.size(); ++index) {
        const std::string& kept = states[states.size() - 2 - index];
        EXPECT_EQ(listed[index]["number"], index + 1);
        EXPECT_EQ(listed[index]["size"], kept.size());
        EXPECT_EQ(kmtest::ReadFileBytes(listed[index]["file"].get<std::string>()), kept) << index;
        EXPECT_THAT(listed[index]["date"].get<std::string>(), ::testing::MatchesRegex("....-..-..T..:..:..Z"));
        if (index > 0) {
            EXPECT_LE(listed[index]["date"], listed[index - 1]["date"]);
        }
    }
    EXPECT_THAT(Ok({"restore-backup", "--list"}), HasSubstr("5  "));

    // Number 5 is put back and leaves the list; then the newest, by default.
    Ok({"restore-backup", "5"});
    EXPECT_EQ(kmtest::ReadFileBytes(UserFile()), states[1]);
    EXPECT_EQ(kmtest::JsonResult(Ok({"restore-backup", "--list", "--json"})).size(), 4u);
    Ok({"restore-backup"});
    EXPECT_EQ(kmtest::ReadFileBytes(UserFile()), states[5]);
    EXPECT_EQ(kmtest::ReadFileBytes(Backup()), states[4]);
    EXPECT_EQ(Run({"restore-backup", "6"}).status, 2);
    EXPECT_EQ(Run({"restore-backup", "4"}).status, 1);  // three are left
}

// Every file of the user's settings folder with its bytes: the settings
// file, the backups, and whatever else a run leaves there.
std::map<std::string, std::string> UserFolderFiles(const std::filesystem::path& userFile)
{
    std::map<std::string, std::string> files;
    std::error_code missing;
    for (const auto& entry : std::filesystem::directory_iterator(userFile.parent_path(), missing)) {
        files[entry.path().filename().string()] = kmtest::ReadFileBytes(entry.path());
    }
    return files;
}

// An import whose read or write fails leaves every file of the user's folder
// as it was, the backups included, and exits 1: the store's file layer fails
// the Nth read or replacement of the user's file that KEYMAP_FAIL_FILE_CALLS
// names. The import changes two key maps, so a write fails after the first
// key map was written, too. The list of backups is full, so a failed import
// must not lose the oldest. Past its last write, the import is made.
TEST_F(KeymapExchange, AnImportWhoseReadOrWriteFailsChangesNothing)
{
    for (unsigned f6 = 611; f6 <= 615; ++f6) {
        Ok({"import", Write("earlier.json", MixerAndTopLayer(f6, "Help")).string()});
    }
    ASSERT_TRUE(std::filesystem::exists(Backup().string() + ".5"));
    const std::string second = Write("second.json", MixerAndTopLayer(602, "Project")).string();
    const std::map<std::string, std::string> before = UserFolderFiles(UserFile());
    const auto import = [&](const std::string& fault) {
        const kmtest::ScopedEnvironment faults("KEYMAP_FAIL_FILE_CALLS", fault);
        return Run({"import", second, "--json"});
    };
    const auto expectNothingChanged = [&](const kmtest::ProcessResult& result, const std::string& fault) {
        EXPECT_EQ(result.status, 1) << fault;
        EXPECT_TRUE(nlohmann::json::parse(result.out)["error"].is_object()) << fault << result.out;
        EXPECT_EQ(UserFolderFiles(UserFile()), before) << fault << result.err;
    };
    expectNothingChanged(import("read:1"), "read:1");
    int failed = 0;
    for (int at = 1; at <= 20; ++at) {
        const std::string fault = "replace:" + std::to_string(at);
        const kmtest::ProcessResult result = import(fault);
        if (result.status == 0) {
            break;
        }
        ++failed;
        expectNothingChanged(result, fault);
    }
    EXPECT_GE(failed, 2);  // the second key map's write fails after the first one's
    EXPECT_THAT(Ok({"show", "Mixer"}), HasSubstr("0x025A"));  // 602: the import that went through
    EXPECT_THAT(Ok({"show", "TopLayer"}), HasSubstr("Project"));
    EXPECT_EQ(UserFolderFiles(UserFile()).size(), before.size());  // still five backups
    Ok({"restore-backup"});
    EXPECT_EQ(kmtest::ReadFileBytes(UserFile()), before.at("Settings.ini"));
}

// A removal entry (command 0) takes a factory key away: export writes it as a
// removal, import stores it, also where it empties a combination that would
// otherwise load the factory's list again (Timeline's Shift+Z and the top
// layer's F1 are the only keys of theirs). A removal of a key that the
// factory does not assign is left out with a note.
TEST_F(KeymapExchange, RemovalsRoundTripThroughExportAndImport)
{
    nlohmann::json exported = nlohmann::json::parse(Ok({"export", "Timeline", "TopLayer"}));
    for (nlohmann::json& keyMap : exported["keyMaps"]) {
        for (nlohmann::json& a : keyMap["assignments"]) {
            if (a["key"] == "Space" || a["key"] == "F1" || (a["key"] == "Z" && a["modifiers"] == "Shift")) {
                a.erase("command");
                a.erase("owner");
                a["removed"] = true;
            }
        }
    }
    exported["keyMaps"][0]["assignments"].push_back({{"key", "F9"}, {"removed", true}});
    const nlohmann::json told =
        kmtest::JsonResult(Ok({"import", Write("removals.json", exported.dump()).string(), "--json"}));
    ASSERT_EQ(told["notes"].size(), 1u);
    EXPECT_THAT(told["notes"][0].get<std::string>(), HasSubstr("Timeline F9"));
    const std::string stored = kmtest::ReadFileBytes(UserFile());
    EXPECT_THAT(stored, HasSubstr("SHIFT_DW=1\r\n"));
    EXPECT_THAT(stored, HasSubstr("SHIFT_SZ=0000005A:00000000;\r\n"));
    EXPECT_THAT(stored, HasSubstr("NONE_SZ=Help 00000070:00000000;\r\n"));  // with the factory's owner

    const nlohmann::json again = nlohmann::json::parse(Ok({"export", "Timeline", "TopLayer"}));
    std::vector<std::string> removals;
    for (const nlohmann::json& keyMap : again["keyMaps"]) {
        for (const nlohmann::json& a : keyMap["assignments"]) {
            if (a.contains("removed")) {
                EXPECT_FALSE(a.contains("command")) << a.dump();
                removals.push_back(keyMap["name"].get<std::string>() + " " + a.dump());
            }
        }
    }
    EXPECT_THAT(removals,
                ::testing::ElementsAre(R"(Timeline {"code":32,"key":"Space","modifiers":"","removed":true})",
                                       R"(Timeline {"code":90,"key":"Z","modifiers":"Shift","removed":true})",
                                       R"(TopLayer {"code":112,"key":"F1","modifiers":"","removed":true})"));

    // On to a user of his own, and from him back: nothing to change.
    const std::filesystem::path file = Write("removals-again.json", again.dump());
    Ok({"--user", "fresh", "import", file.string()});
    for (const std::string key : {"Space", "Shift+Z", "F1"}) {
        EXPECT_THAT(Ok({"--user", "fresh", "press", "Timeline", key}), HasSubstr(key + " fired nothing"));
    }
    EXPECT_THAT(Ok({"--user", "fresh", "press", "Timeline", "Ctrl+Z"}), HasSubstr("fired Timeline command 0x0111"));
    for (const char* keyMap : {"Timeline", "TopLayer"}) {
        EXPECT_EQ(Ok({"--user", "fresh", "show", keyMap, "--json"}), Ok({"show", keyMap, "--json"})) << keyMap;
    }
    EXPECT_EQ(nlohmann::json::parse(Ok({"--user", "fresh", "export", "Timeline", "TopLayer"})), again);
    EXPECT_EQ(kmtest::JsonResult(Ok({"import", file.string(), "--json"}))["action"], "unchanged");
}

}  // namespace

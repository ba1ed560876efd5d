// 'keymap render' run as a process over a settings folder that 'keymap init'
// lays out from the sample, edited through the tool as a user edits it; the
// written pages are read back key by key through their data- attributes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/process_runner.h"
#include "tests/tools/keymap_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr std::size_t kKeysOfTheKeyboard = 104;

// One drawn key: its class and its data- attributes by name ("key", "code", ...).
struct PageKey {
    std::string cls;
    std::map<std::string, std::string> data;
};

std::string AttributeValue(const std::string& tag, const std::string& name)
{
    const std::string opening = " " + name + "=\"";
    const std::size_t at = tag.find(opening);
    if (at == std::string::npos) {
        return "";
    }
    const std::size_t begin = at + opening.size();
    return tag.substr(begin, tag.find('"', begin) - begin);
}

// Every element that opens with the tag prefix, as drawn keys.
std::vector<PageKey> ElementsOf(const std::string& page, const std::string& prefix)
{
    std::vector<PageKey> keys;
    for (std::size_t at = page.find(prefix); at != std::string::npos; at = page.find(prefix, at + 1)) {
        const std::string tag = page.substr(at, page.find('>', at) - at);
        PageKey key{AttributeValue(tag, "class"), {}};
        for (const char* name : {"key", "code", "modifiers", "source", "command", "name", "owner", "own-command"}) {
            const std::string value = AttributeValue(tag, std::string("data-") + name);
            if (!value.empty()) {
                key.data[name] = value;
            }
        }
        keys.push_back(key);
    }
    return keys;
}

std::vector<PageKey> KeysOf(const std::string& page) { return ElementsOf(page, "<g class=\"key "); }

// The key of that name under that combination; fails the test when the page
// does not have exactly one.
PageKey KeyOf(const std::string& page, const std::string& key, const std::string& modifiers)
{
    std::vector<PageKey> found;
    for (const PageKey& each : KeysOf(page)) {
        if (each.data.at("key") == key && each.data.at("modifiers") == modifiers) {
            found.push_back(each);
        }
    }
    EXPECT_EQ(found.size(), 1u) << key << " under " << modifiers;
    return found.empty() ? PageKey{} : found.front();
}

// The drawings' headings, in page order.
std::vector<std::string> Headings(const std::string& page)
{
    std::vector<std::string> headings;
    for (std::size_t at = page.find("<h2>"); at != std::string::npos; at = page.find("<h2>", at + 1)) {
        headings.push_back(page.substr(at + 4, page.find("</h2>", at) - at - 4));
    }
    return headings;
}

class KeymapRender : public kmtest::KeymapFixture {
protected:
    // The page that render writes to a file for these arguments.
    std::string Render(std::vector<std::string> arguments) const
    {
        const std::filesystem::path file = Temp() / "page.html";
        arguments.insert(arguments.begin(), "render");
        arguments.insert(arguments.end(), {"--output", file.string()});
        Ok(arguments);
        return kmtest::TakeFileBytes(file);
    }

    // A user's edits that give every kind of key: the user's own (new, and in
    // place of the factory's), a factory key taken away, and a key of the
    // module's own that the top layer takes first.
    void EditLikeAUser() const
    {
        Ok({"set", "Timeline", "Ctrl+F5", "0x0150"});
        Ok({"set", "Timeline", "Shift+Z", "0x0120"});
        Ok({"set", "Timeline", "Ctrl+S", "0x0113"});
        Ok({"unset", "Timeline", "J"});
    }

    void AppendToFactoryFile(const std::string& bytes) const
    {
        kmtest::WriteFileBytes(FactoryFile(), kmtest::ReadFileBytes(FactoryFile()) + bytes);
    }

};

struct ShownKey {
    const char* key;
    const char* modifiers;
    const char* source;
    const char* command;  // "" for none
    const char* name;     // the command's name from the sample, "" for none
    const char* owner;
    const char* ownCommand;
};

void ExpectKeys(const std::string& page, const std::vector<ShownKey>& rows)
{
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const ShownKey& want = rows[row];
        SCOPED_TRACE("row " + std::to_string(row) + ": " + want.key + " under " + want.modifiers);
        PageKey key = KeyOf(page, want.key, want.modifiers);
        EXPECT_EQ(key.cls, std::string("key src-") + want.source);
        EXPECT_EQ(key.data["source"], want.source);
        EXPECT_EQ(key.data["command"], want.command);
        EXPECT_EQ(key.data["name"], want.name);
        EXPECT_EQ(key.data["owner"], want.owner);
        EXPECT_EQ(key.data["own-command"], want.ownCommand);
    }
}

TEST_F(KeymapRender, EachKeyShowsWhatItFiresAndWhereThatComesFrom)
{
    EditLikeAUser();
    const std::string page = Render({"Timeline", "--all"});
    ExpectKeys(page, {
                         {"Space", "none", "factory", "0x0101", "Play/stop", "", ""},
                         {"Z", "Ctrl", "factory", "0x0111", "Undo", "", ""},
                         {"F5", "Ctrl", "user", "0x0150", "", "", ""},
                         {"Z", "Shift", "user", "0x0120", "", "", ""},
                         {"J", "none", "removed", "0x0103", "Shuttle back", "", ""},
                         {"S", "Ctrl", "top-layer", "0x0801", "Save project", "Project", "0x0113"},
                         {"F1", "none", "top-layer", "0x0901", "Help", "Help", ""},
                         {"J", "Ctrl", "none", "", "", "", ""},
                         {"LeftShift", "Ctrl+Shift+Alt", "none", "", "", "", ""},
                     });
    EXPECT_THAT(page, HasSubstr("<title>Shift+Z: 0x0120 (the user&#39;s own, instead of the factory&#39;s 0x0110)"));
    EXPECT_THAT(page, HasSubstr("<title>J: nothing (the user removed the factory&#39;s 0x0103 Shuttle back)"));
    EXPECT_THAT(page, HasSubstr("<title>Ctrl+S: TopLayer&#39;s Project 0x0801 Save project fires first; Timeline&#39;s "
                                "own 0x0113 never fires</title>"));

    Ok({"set", "TopLayer", "F2", "0x0902", "--owner", "Help"});
    ExpectKeys(Render({"TopLayer", "--all"}), {
                                                  {"F1", "none", "factory", "0x0901", "Help", "Help", ""},
                                                  {"F2", "none", "user", "0x0902", "", "Help", ""},
                                                  {"S", "Ctrl", "factory", "0x0801", "Save project", "Project", ""},
                                              });
}

// A key the keyboard lacks still shows its assignment, below the drawing.
TEST_F(KeymapRender, AssignmentsOfKeysTheKeyboardLacksAreListed)
{
    Ok({"set", "Mixer", "F13", "0x0204"});
    const std::string page = Render({"Mixer"});
    EXPECT_EQ(KeysOf(page).size(), kKeysOfTheKeyboard);
    std::vector<PageKey> listed = ElementsOf(page, "<li class=\"off-board-key ");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].cls, "off-board-key src-user");
    EXPECT_EQ(listed[0].data["key"], "F13");
    EXPECT_EQ(listed[0].data["command"], "0x0204");
}

TEST_F(KeymapRender, OneKeyboardPerCombinationInTheLibrarysOrder)
{
    const std::vector<std::string> all = {"none",       "Shift",     "Ctrl",     "Alt",
                                          "Ctrl+Shift", "Shift+Alt", "Ctrl+Alt", "Ctrl+Shift+Alt"};
    const struct {
        std::vector<std::string> options;
        std::vector<std::string> headings;
    } cases[] = {
        {{}, {"none"}},
        {{"--modifiers", "none"}, {"none"}},
        {{"--modifiers", "shift+ctrl"}, {"Ctrl+Shift"}},
        {{"--modifiers", "Alt+Ctrl"}, {"Ctrl+Alt"}},
        {{"--all"}, all},
    };
    for (const auto& each : cases) {
        std::vector<std::string> arguments = {"Browser"};
        arguments.insert(arguments.end(), each.options.begin(), each.options.end());
        const std::string page = Render(arguments);
        SCOPED_TRACE(testing::PrintToString(each.options));
        EXPECT_THAT(Headings(page), ElementsAreArray(each.headings));
        const std::vector<PageKey> keys = KeysOf(page);
        ASSERT_EQ(keys.size(), kKeysOfTheKeyboard * each.headings.size());
        // Each drawing holds every physical key once, under its own combination.
        std::set<std::pair<std::string, std::string>> distinct;
        for (std::size_t at = 0; at < keys.size(); ++at) {
            EXPECT_EQ(keys[at].data.at("modifiers"), each.headings[at / kKeysOfTheKeyboard]);
            distinct.emplace(keys[at].data.at("key"), keys[at].data.at("modifiers"));
        }
        EXPECT_EQ(distinct.size(), keys.size());
    }
}

TEST_F(KeymapRender, JogGridShowsTheCodesThatMatterUnderEachCombination)
{
    Ok({"set", "--jog", "Timeline", "Jog 0x40", "0x0130"});
    const std::string page = Render({"--jog", "Timeline", "--all"});
    EXPECT_THAT(Headings(page), ElementsAre("none", "Shift", "Ctrl", "Ctrl+Shift"));
    ExpectKeys(page, {
                         {"Jog 0x01", "none", "factory", "0x0121", "Step forward", "", ""},
                         {"Jog 0x01", "Shift", "factory", "0x0124", "", "", ""},
                         {"Jog 0x03", "Ctrl", "factory", "0x0126", "", "", ""},
                         {"Jog 0x10", "none", "top-layer", "0x0105", "Stop", "Timeline", ""},
                         {"Jog 0x40", "none", "user", "0x0130", "", "", ""},
                         {"Jog 0x20", "Ctrl+Shift", "none", "", "", "", ""},
                     });
    // 0x01 to 0x20 everywhere, and 0x40 where it is assigned.
    EXPECT_EQ(KeysOf(page).size(), 33u + 32u * 3u);
    EXPECT_EQ(KeyOf(page, "Jog 0x01", "none").data["code"], "0x01");
    // Another key map's grid shows the code too, assigned there or not.
    ExpectKeys(Render({"--jog", "Mixer"}), {{"Jog 0x40", "none", "none", "", "", "", ""}});
}

TEST_F(KeymapRender, AllModulesWritesAPagePerKeyMapAndAnIndexLinkingThem)
{
    // A module whose name holds a letter beyond ASCII and a character that no file name may hold.
    AppendToFactoryFile("\r\n[KEYBOARD_FACTORY_\xDC"
                        "ber/Mix]\r\nNONE_DW=1\r\nNONE_SZ=00000041:00000401;\r\n");
    const std::filesystem::path folder = Temp() / "pages";
    Ok({"render", "--all-modules", "--output", folder.string()});
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        written.push_back(reinterpret_cast<const char*>(entry.path().filename().u8string().c_str()));
    }
    std::sort(written.begin(), written.end());
    EXPECT_THAT(written, ElementsAre("index.html", "keyboard-Browser.html", "keyboard-Mixer.html",
                                     "keyboard-Timeline.html", "keyboard-TopLayer.html",
                                     "keyboard-\xC3\x9C"
                                     "ber_Mix.html"));
    const std::string index = kmtest::ReadFileBytes(folder / "index.html");
    for (const char* link : {"href=\"keyboard-Timeline.html\">Timeline</a>", "href=\"keyboard-TopLayer.html\">TopLayer</a>",
                             "href=\"keyboard-%C3%9Cber_Mix.html\">\xC3\x9C" "ber/Mix</a>"}) {
        EXPECT_THAT(index, HasSubstr(link));
    }
    const std::string page =
        kmtest::ReadFileBytes(folder / std::filesystem::path(u8"keyboard-\u00DCber_Mix.html"));
    EXPECT_THAT(page, HasSubstr("<meta charset=\"utf-8\">"));
    EXPECT_THAT(page, HasSubstr("<h1>\xC3\x9C" "ber/Mix</h1>"));
    ExpectKeys(page, {{"A", "none", "factory", "0x0401", "", "", ""}});
    ExpectKeys(kmtest::ReadFileBytes(folder / "keyboard-Timeline.html"),
               {{"Space", "none", "factory", "0x0101", "Play/stop", "", ""}});
}

// A module name longer than a file name may be (99 euro signs are 297 bytes
// of UTF-8) still gets its page and its line in the index: the file name is
// cut at a whole character and ends with a hash of the whole name, so that
// two long names that differ only past the cut get two pages, and a second
// run writes the same files.
TEST_F(KeymapRender, AllModulesShortensNamesTooLongForAFileAndKeepsThemApart)
{
    const std::string euros(99, '\x80');
    // Two names that differ only in their last letter, far past the cut.
    const std::string longNames[] = {euros, euros.substr(1) + "x"};
    for (const std::string& name : longNames) {
        AppendToFactoryFile("\r\n[KEYBOARD_FACTORY_" + name + "]\r\nNONE_DW=1\r\nNONE_SZ=00000041:00000401;\r\n");
    }
    std::string euroUtf8;
    for (int i = 0; i < 99; ++i) {
        euroUtf8 += "\xE2\x82\xAC";
    }
    const std::filesystem::path folder = Temp() / "pages";
    std::vector<std::set<std::string>> runs;
    for (int run = 0; run < 2; ++run) {
        Ok({"render", "--all-modules", "--output", folder.string()});
        std::set<std::string> written;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            written.insert(reinterpret_cast<const char*>(entry.path().filename().u8string().c_str()));
        }
        runs.push_back(written);
    }
    EXPECT_EQ(runs[0], runs[1]);
    // The index, the sample's four key maps and both long ones.
    ASSERT_EQ(runs[0].size(), 7u);
    const std::string index = kmtest::ReadFileBytes(folder / "index.html");
    std::set<std::string> headings;
    for (const std::string& file : runs[0]) {
        SCOPED_TRACE(file);
        EXPECT_LE(file.size(), 160u);
        // Whole characters only: the name reads back as UTF-8.
        EXPECT_TRUE(file.starts_with("keyboard-") || file == "index.html");
        if (file.size() > 100) {
            EXPECT_THAT(file, HasSubstr("keyboard-\xE2\x82\xAC"));
            EXPECT_EQ((file.size() - std::string("keyboard-~12345678.html").size()) % 3, 0u);
            const std::string page = kmtest::ReadFileBytes(folder / std::filesystem::path(
                std::u8string(reinterpret_cast<const char8_t*>(file.data()), file.size())));
            const std::size_t begin = page.find("<h1>") + 4;
            headings.insert(page.substr(begin, page.find("</h1>") - begin));
            ExpectKeys(page, {{"A", "none", "factory", "0x0401", "", "", ""}});
            EXPECT_THAT(index, HasSubstr(">" + page.substr(begin, page.find("</h1>") - begin) + "</a>"));
        }
    }
    EXPECT_THAT(headings, ElementsAre(euroUtf8.substr(3) + "x", euroUtf8));
}

TEST_F(KeymapRender, ArgumentsThatDoNotFitAreUsageErrorsThatSayTheFix)
{
    const std::string folder = (Temp() / "pages").string();
    const struct {
        std::vector<std::string> arguments;
        const char* says;
    } cases[] = {
        {{"render"}, "name the MODULE to draw, or draw every key map with --all-modules --output DIR"},
        {{"render", "--all-modules"}, "name it with --output DIR"},
        {{"render", "Timeline", "--all-modules", "--output", folder}, "give a MODULE or --all-modules, not both"},
        {{"render", "Timeline", "--all", "--modifiers", "Ctrl"}, "give only one of them"},
        {{"render", "Timeline", "--modifiers", "Ctrl+Hyper"}, "cannot read the modifiers 'Ctrl+Hyper'; write them like"},
        {{"render", "Timeline", "--modifiers", "F5"}, "cannot read the modifiers 'F5'"},
        {{"render", "--jog", "Timeline", "--modifiers", "Alt"}, "the jog controller's keys carry only Shift and Ctrl"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(testing::PrintToString(each.arguments));
        const kmtest::ProcessResult result = Run(each.arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_THAT(result.err, HasSubstr(each.says));
        EXPECT_THAT(result.err, HasSubstr("see 'keymap render --help'"));
        EXPECT_EQ(result.out, "");
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
    const kmtest::ProcessResult unknown = Run({"render", "Timelin"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_THAT(unknown.err, HasSubstr("did you mean 'Timeline'?"));
}

// The names come from the factory file as text that anyone may have written:
// they reach the page as text, never as markup. The section is the tool's
// own, and 'check' leaves it alone.
TEST_F(KeymapRender, CommandNamesAreEscapedAndCheckLetsTheirSectionBe)
{
    AppendToFactoryFile("\r\n[COMMAND_NAMES_Browser]\r\n0x0301=<script>alert(\"x\")</script> & 'co'\r\n");
    const kmtest::ProcessResult checked = Run({"check"});
    EXPECT_EQ(checked.status, 0) << checked.out;
    EXPECT_EQ(checked.out, "both settings files are sound\n");
    const std::string page = Render({"Browser"});
    EXPECT_THAT(page, Not(HasSubstr("<script")));
    const std::string escaped = "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; &#39;co&#39;";
    EXPECT_THAT(page, HasSubstr("data-name=\"" + escaped + "\""));
    EXPECT_THAT(page, HasSubstr("<title>Enter: 0x0301 " + escaped + " (factory)</title>"));
}

// The page is the same bytes from every build for the same settings: both
// builds compare it with one committed page. To write that page anew after a
// deliberate change, run this test once with KM_UPDATE_RENDER_GOLDEN=1 (the
// Linux build), and look at the difference before committing it.
TEST_F(KeymapRender, PageIsTheCommittedBytesOnEverySystem)
{
    EditLikeAUser();
    // A name beyond ASCII, as code page 1252 spells it in the settings file.
    std::string factory = kmtest::ReadFileBytes(FactoryFile());
    const std::string undo = "0x0111=Undo";
    factory.replace(factory.find(undo), undo.size(), "0x0111=R\xFC" "ckg\xE4ngig \x96 undo");
    kmtest::WriteFileBytes(FactoryFile(), factory);
    const std::string page = Render({"Timeline", "--modifiers", "Ctrl"});
    if (const char* update = std::getenv("KM_UPDATE_RENDER_GOLDEN"); update != nullptr && *update == '1') {
        kmtest::WriteFileBytes(KM_RENDER_GOLDEN_PAGE, page);
    }
    const std::string golden = kmtest::ReadFileBytes(KM_RENDER_GOLDEN_PAGE);
    ASSERT_FALSE(golden.empty()) << "cannot read " << KM_RENDER_GOLDEN_PAGE;
    EXPECT_TRUE(page == golden) << "the page differs from " << KM_RENDER_GOLDEN_PAGE;
    EXPECT_THAT(page, HasSubstr("data-name=\"R\xC3\xBC" "ckg\xC3\xA4ngig \xE2\x80\x93 undo\""));
    // Standard output carries the same page.
    const kmtest::ProcessResult printed = Run({"render", "Timeline", "--modifiers", "Ctrl"});
    EXPECT_EQ(printed.status, 0) << printed.err;
    EXPECT_TRUE(printed.out == page);
}

}  // namespace

// The comparison behind the tool's warning that the user's settings file
// changed between its load and its save.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"
#include "tools/keymap/file_snapshot.h"

namespace {

TEST(FileSnapshot, TellsWhetherTheFileHoldsOtherBytesSince)
{
    struct Case {
        const char* what;
        std::optional<std::string> before;  // nothing: no file
        std::optional<std::string> after;
        bool changed;
    };
    const std::string file = "[KEYBOARD_Mixer]\r\nNONE_DW=1\r\nNONE_SZ=0000004D:00000201;\r\n";
    std::string oneByte = file;
    oneByte[oneByte.find("201")] = '3';  // same size, written at once: a time stamp may not tell
    const std::vector<Case> cases = {
        {"rewritten with the same bytes", file, file, false},
        {"one byte other", file, oneByte, true},
        {"cut short", file, file.substr(0, 20), true},
        {"emptied", file, "", true},
        {"removed", file, std::nullopt, true},
        {"created", std::nullopt, file, true},
        {"absent throughout", std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const kmtest::TempFolder temp;
        const std::filesystem::path path = temp.Path() / "Settings.ini";
        if (c.before) {
            kmtest::WriteFileBytes(path, *c.before);
        }
        const keymap_tool::FileSnapshot snapshot = keymap_tool::FileSnapshot::Take(path);
        EXPECT_FALSE(snapshot.Changed());
        std::filesystem::remove(path);
        if (c.after) {
            kmtest::WriteFileBytes(path, *c.after);
        }
        EXPECT_EQ(snapshot.Changed(), c.changed);
    }
}

}  // namespace

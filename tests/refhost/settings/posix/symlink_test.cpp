// A Settings.ini that is a symbolic link: saves go to the file the link names.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/refhost/settings/settings_store_fixture.h"

namespace {

namespace fs = std::filesystem;
using kmtest::kUser;
using kmtest::SettingsStoreTest;

// One hop of a chain. Targets with a leading slash are moved under UserFolder() before the link is
// made, so "/elsewhere/real.ini" does not reach the root of the real file system.
struct Link {
    fs::path at;      // relative to the test's folder
    fs::path target;  // as the link holds it; an absolute one relative to the test's folder
};

TEST_F(SettingsStoreTest, SaveWritesThroughASymbolicLinkAndKeepsIt)
{
    const fs::path links = UserFolder() / "Settings";
    const struct {
        const char* label;
        std::vector<Link> chain;  // the first link is Settings.ini
        fs::path finalFile;       // the file that the chain names, relative to the test's folder
        bool exists;
    } cases[] = {
        {"relative link beside it", {{"Settings.ini", "real.ini"}}, "real.ini", true},
        {"absolute link to another folder", {{"Settings.ini", "/elsewhere/real.ini"}}, "../elsewhere/real.ini", true},
        {"chain, each hop read from its own link's folder",
         {{"Settings.ini", "../chain/hop.ini"}, {"../chain/hop.ini", "real.ini"}},
         "../chain/real.ini",
         true},
        {"link to a file not yet there", {{"Settings.ini", "../made/new.ini"}}, "../made/new.ini", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        fs::remove_all(UserFolder());
        fs::create_directories(links);
        fs::create_directories(UserFolder() / "chain");
        fs::create_directories(UserFolder() / "made");
        fs::create_directories(UserFolder() / "elsewhere");
        const auto resolve = [&](const fs::path& target) {
            return target.is_absolute() ? UserFolder() / target.relative_path() : target;
        };
        for (const Link& link : row.chain) {
            fs::create_symlink(resolve(link.target), links / link.at);
        }
        const fs::path finalFile = links / row.finalFile;
        const std::string old = row.exists ? "; kept\r\n[S]\r\nOLD_DW=1\r\n" : "";
        if (row.exists) {
            WriteBytes(finalFile, old);
        }

        ASSERT_EQ(1, WriteNumber(kUser, TEXT("S"), TEXT("N"), 2));
        EXPECT_EQ(old + (row.exists ? "N_DW=2\r\n" : "[S]\r\nN_DW=2\r\n"), ReadBytes(finalFile));
        for (const Link& link : row.chain) {
            EXPECT_TRUE(fs::is_symlink(links / link.at)) << link.at << " was replaced";
            EXPECT_EQ(resolve(link.target), fs::read_symlink(links / link.at));
        }
        EXPECT_EQ(std::optional<DWORD>(2), ReadNumber(kUser, TEXT("S"), TEXT("N")));
        for (const fs::path& folder : {finalFile.parent_path(), links}) {
            for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
                EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path() << " is left behind";
            }
        }
        EXPECT_TRUE(fs::exists(LockFileOf(kUser))) << "the lock file stays beside the link";
        if (fs::weakly_canonical(finalFile).parent_path() != fs::weakly_canonical(links)) {
            EXPECT_FALSE(fs::exists(kmtest::ToWide(finalFile) + TEXT(".lock")));
        }
    }
}

TEST_F(SettingsStoreTest, SaveThroughALoopOfLinksFailsAndKeepsThem)
{
    const fs::path links = UserFolder() / "Settings";
    fs::create_directories(links);
    fs::create_symlink("loop.ini", links / "Settings.ini");
    fs::create_symlink("Settings.ini", links / "loop.ini");
    EXPECT_EQ(0, WriteNumber(kUser, TEXT("S"), TEXT("N"), 2));
    EXPECT_TRUE(fs::is_symlink(links / "Settings.ini"));
    EXPECT_TRUE(fs::is_symlink(links / "loop.ini"));
    for (const fs::directory_entry& entry : fs::directory_iterator(links)) {
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path() << " is left behind";
    }
}

}  // namespace

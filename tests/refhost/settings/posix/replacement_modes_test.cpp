// What a replacement gives the file on a system of permission bits: the old
// file's mode, or that of the file named as its model, and names that a
// planted link cannot catch.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "refhost/file_system.h"
#include "tests/refhost/settings/settings_store_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using kmtest::SettingsStoreTest;
using kmtest::ToWide;
using kmtest::kUser;

mode_t ModeOf(const fs::path& file)
{
    struct stat status {};
    return ::stat(file.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// The mode a new file gets from the process's mask.
mode_t DefaultMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

TEST(ReplacementModes, TheReplacementKeepsTheModeOrTakesItsModels)
{
    const kmtest::TempFolder temp;
    const fs::path model = temp.Path() / "model.ini";
    kmtest::WriteFileBytes(model, "model");
    ::chmod(model.c_str(), 0640);
    const struct {
        const char* label;
        std::optional<mode_t> before;  // nothing: no file yet
        bool withModel;
        mode_t after;
    } cases[] = {
        {"private file", 0600, false, 0600},
        {"group-readable file", 0640, false, 0640},
        {"file others may write", 0666, false, 0666},
        {"new file", std::nullopt, false, DefaultMode()},
        {"new file after its model", std::nullopt, true, 0640},
        {"old file after the model", 0600, true, 0640},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path file = temp.Path() / "f.ini";
        fs::remove(file);
        if (c.before) {
            kmtest::WriteFileBytes(file, "old");
            ASSERT_EQ(::chmod(file.c_str(), *c.before), 0);
        }
        ASSERT_TRUE(refhost::ReplaceFileAtomically(ToWide(file), "new", c.withModel ? ToWide(model) : ToWide(fs::path())));
        EXPECT_EQ(kmtest::ReadFileBytes(file), "new");
        EXPECT_EQ(ModeOf(file), c.after);
    }
}

// The store's save of a private settings file leaves it private, also
// through a link, whose target keeps its mode and the link its own.
TEST_F(SettingsStoreTest, SaveKeepsAPrivateSettingsFilePrivate)
{
    ASSERT_EQ(1, WriteNumber(kUser, TEXT("S"), TEXT("N"), 1));
    ASSERT_EQ(::chmod(UserFile().c_str(), 0600), 0);
    ASSERT_EQ(1, WriteNumber(kUser, TEXT("S"), TEXT("N"), 2));
    EXPECT_EQ(ModeOf(UserFile()), 0600u);

    const fs::path real = UserFolder() / "kept" / "real.ini";
    fs::create_directories(real.parent_path());
    fs::rename(UserFile(), real);
    fs::create_symlink(real, UserFile());
    ASSERT_EQ(1, WriteNumber(kUser, TEXT("S"), TEXT("N"), 3));
    EXPECT_TRUE(fs::is_symlink(UserFile()));
    EXPECT_EQ(ModeOf(real), 0600u);
    EXPECT_EQ(std::optional<DWORD>(3), ReadNumber(kUser, TEXT("S"), TEXT("N")));
}

// A link planted at the name earlier versions wrote to, pointing at a file of
// someone else's, is neither followed nor removed by a save.
TEST_F(SettingsStoreTest, SaveNeverWritesThroughALinkAtTheOldTemporaryName)
{
    ASSERT_EQ(1, WriteNumber(kUser, TEXT("S"), TEXT("N"), 1));
    const fs::path victim = UserFolder() / "victim.txt";
    kmtest::WriteFileBytes(victim, "not the settings");
    const fs::path planted = UserFile().string() + ".tmp";
    fs::create_symlink(victim, planted);
    ASSERT_EQ(1, WriteNumber(kUser, TEXT("S"), TEXT("N"), 2));
    EXPECT_EQ(kmtest::ReadFileBytes(victim), "not the settings");
    EXPECT_TRUE(fs::is_symlink(planted));
    EXPECT_EQ(std::optional<DWORD>(2), ReadNumber(kUser, TEXT("S"), TEXT("N")));
}

}  // namespace

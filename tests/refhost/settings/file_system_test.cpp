#include "refhost/file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "tests/refhost/settings/settings_store_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using kmtest::ToWide;
using refhost::WideString;

// The names of a folder's entries, links and hidden files included.
std::set<std::filesystem::path> NamesIn(const std::filesystem::path& folder)
{
    std::set<std::filesystem::path> names;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename());
    }
    return names;
}

TEST(FileSystemTest, ReplacementIsWholeAndGetsANewStamp)
{
    const kmtest::TempFolder temp;
    const WideString path = ToWide(temp.Path() / u8"f\u00E4.ini");
    ASSERT_TRUE(refhost::ReplaceFileAtomically(path, "first"));
    const std::optional<refhost::FileStamp> first = refhost::GetFileStamp(path);
    ASSERT_TRUE(first);
    EXPECT_EQ(5u, first->size);
    ASSERT_TRUE(refhost::ReplaceFileAtomically(path, std::string("sec\0nd", 6)));
    EXPECT_EQ(std::string("sec\0nd", 6), refhost::ReadWholeFile(path));
    EXPECT_EQ(std::string("sec\0nd", 6), kmtest::ReadFileBytes(temp.Path() / u8"f\u00E4.ini")) << "the wide path names that file";
    EXPECT_NE(first, refhost::GetFileStamp(path));
    EXPECT_EQ(NamesIn(temp.Path()), std::set<std::filesystem::path>{u8"f\u00E4.ini"}) << "no temporary file is left";
}

TEST(FileSystemTest, FailedReplacementLeavesNoTemporaryFile)
{
    const kmtest::TempFolder temp;
    const WideString folderInTheWay = ToWide(temp.Path() / "Settings.ini");
    std::filesystem::create_directories(temp.Path() / "Settings.ini" / "inside");
    EXPECT_FALSE(refhost::ReplaceFileAtomically(folderInTheWay, "new"));
    EXPECT_EQ(NamesIn(temp.Path()), std::set<std::filesystem::path>{"Settings.ini"});
    EXPECT_TRUE(std::filesystem::is_directory(temp.Path() / "Settings.ini" / "inside"));
    EXPECT_FALSE(refhost::ReplaceFileAtomically(ToWide(temp.Path() / "missing" / "f.ini"), "x"));
}

// The temporary file is a hidden one beside the file, in the same folder
// whichever separator names it, and another token gives another name.
TEST(FileSystemTest, TemporaryNamesAreHiddenBesideTheFileAndDifferByToken)
{
    struct Case {
        WideString path;
        WideString folderPart;  // what the temporary path starts with
    };
    const Case cases[] = {
        {TEXT("/u/Settings/Settings.ini"), TEXT("/u/Settings/.Settings.ini.")},
        {TEXT("C:\\u\\Settings.ini"), TEXT("C:\\u\\.Settings.ini.")},
        {TEXT("a/b\\keys.json"), TEXT("a/b\\.keys.json.")},
        {TEXT("keys.json"), TEXT(".keys.json.")},
    };
    for (const Case& c : cases) {
        const WideString first = refhost::TemporaryPathFor(c.path, 1);
        EXPECT_EQ(first.substr(0, c.folderPart.size()), c.folderPart);
        EXPECT_EQ(first.size(), c.folderPart.size() + 12);
        EXPECT_NE(first, refhost::TemporaryPathFor(c.path, 2));
        EXPECT_NE(first, refhost::TemporaryPathFor(c.path, 1ull << 60)) << "every part of the token counts";
    }
    EXPECT_NE(refhost::UnpredictableToken(), refhost::UnpredictableToken());
}

TEST(FileSystemTest, MissingFileHasNoStampAndNoContent)
{
    const kmtest::TempFolder temp;
    const WideString path = ToWide(temp.Path() / "none.ini");
    EXPECT_EQ(std::nullopt, refhost::GetFileStamp(path));
    EXPECT_EQ(std::nullopt, refhost::ReadWholeFile(path));
    // An empty path is treated like a missing file.
    EXPECT_EQ(std::nullopt, refhost::ReadWholeFile(WideString()));
}

TEST(FileSystemTest, BothSeparatorsWorkInPaths)
{
    const kmtest::TempFolder temp;
    const WideString folder = refhost::JoinPath(temp.WidePath(), TEXT("a\\b/c"));
    // One call has to create all three levels, since none of them exists yet.
    ASSERT_TRUE(refhost::CreateFolders(folder));
    EXPECT_TRUE(std::filesystem::is_directory(temp.Path() / "a" / "b" / "c"));
    ASSERT_TRUE(refhost::ReplaceFileAtomically(refhost::JoinPath(folder, TEXT("f.ini")), "x"));
    // The separators here are swapped compared with the path used for writing, yet both must reach
    // the same file.
    EXPECT_EQ(std::string("x"), refhost::ReadWholeFile(temp.WidePath() + TEXT("/a\\b\\c/f.ini")));
    // A separator already at the end is kept as written and not doubled.
    EXPECT_EQ(WideString(TEXT("x/y")), refhost::JoinPath(TEXT("x/"), TEXT("y")));
    EXPECT_EQ(WideString(TEXT("x\\y")), refhost::JoinPath(TEXT("x\\"), TEXT("y")));
}

// Two holders in one process conflict as two processes do: each attempt
// opens the lock file on its own.
TEST(FileSystemTest, LockIsExclusiveUntilReleased)
{
    const kmtest::TempFolder temp;
    const WideString lockPath = ToWide(temp.Path() / "f.lock");
    // This attempt isn't const because its lock is reset below to release it.
    refhost::LockAttempt held = refhost::ExclusiveFileLock::TryAcquire(lockPath);
    ASSERT_TRUE(held.lock);
    EXPECT_FALSE(held.busy);
    const refhost::LockAttempt second = refhost::ExclusiveFileLock::TryAcquire(lockPath);
    EXPECT_FALSE(second.lock) << "a second holder got the lock while the first held it";
    EXPECT_TRUE(second.busy);
    // Destroying the lock object is what releases the lock; the third attempt depends on it.
    held.lock.reset();
    const refhost::LockAttempt third = refhost::ExclusiveFileLock::TryAcquire(lockPath);
    EXPECT_TRUE(third.lock);

    // The folder "no" doesn't exist, so the lock file can't be created there.
    const refhost::LockAttempt impossible = refhost::ExclusiveFileLock::TryAcquire(ToWide(temp.Path() / "no" / "f.lock"));
    EXPECT_FALSE(impossible.lock);
    EXPECT_FALSE(impossible.busy) << "a lock file that cannot be made is a failure, not a holder";
}

}  // namespace

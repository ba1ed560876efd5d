#include "refhost/file_system.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/refhost/settings/settings_store_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using kmtest::ToWide;
using refhost::WideString;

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
    EXPECT_FALSE(std::filesystem::exists(refhost::TemporaryPathFor(path)));
}

TEST(FileSystemTest, FailedReplacementLeavesNoTemporaryFile)
{
    const kmtest::TempFolder temp;
    const WideString folderInTheWay = ToWide(temp.Path() / "Settings.ini");
    std::filesystem::create_directories(temp.Path() / "Settings.ini" / "inside");
    EXPECT_FALSE(refhost::ReplaceFileAtomically(folderInTheWay, "new"));
    EXPECT_FALSE(std::filesystem::exists(refhost::TemporaryPathFor(folderInTheWay)));
    EXPECT_TRUE(std::filesystem::is_directory(temp.Path() / "Settings.ini" / "inside"));
    EXPECT_FALSE(refhost::ReplaceFileAtomically(ToWide(temp.Path() / "missing" / "f.ini"), "x"));
}

TEST(FileSystemTest, MissingFileHasNoStampAndNoContent)
{
    const kmtest::TempFolder temp;
    const WideString path = ToWide(temp.Path() / "none.ini");
    EXPECT_EQ(std::nullopt, refhost::GetFileStamp(path));
    EXPECT_EQ(std::nullopt, refhost::ReadWholeFile(path));
    EXPECT_EQ(std::nullopt, refhost::ReadWholeFile(WideString()));
}

TEST(FileSystemTest, BothSeparatorsWorkInPaths)
{
    const kmtest::TempFolder temp;
    const WideString folder = refhost::JoinPath(temp.WidePath(), TEXT("a\\b/c"));
    ASSERT_TRUE(refhost::CreateFolders(folder));
    EXPECT_TRUE(std::filesystem::is_directory(temp.Path() / "a" / "b" / "c"));
    ASSERT_TRUE(refhost::ReplaceFileAtomically(refhost::JoinPath(folder, TEXT("f.ini")), "x"));
    EXPECT_EQ(std::string("x"), refhost::ReadWholeFile(temp.WidePath() + TEXT("/a\\b\\c/f.ini")));
    EXPECT_EQ(WideString(TEXT("x/y")), refhost::JoinPath(TEXT("x/"), TEXT("y")));
    EXPECT_EQ(WideString(TEXT("x\\y")), refhost::JoinPath(TEXT("x\\"), TEXT("y")));
}

TEST(FileSystemTest, LockIsExclusiveUntilReleased)
{
    const kmtest::TempFolder temp;
    const WideString lockPath = ToWide(temp.Path() / "f.lock");
    std::optional<refhost::ExclusiveFileLock> held = refhost::ExclusiveFileLock::Acquire(lockPath);
    ASSERT_TRUE(held);
    std::atomic<bool> acquired{false};
    std::thread contender([&] {
        const std::optional<refhost::ExclusiveFileLock> second = refhost::ExclusiveFileLock::Acquire(lockPath);
        acquired = second.has_value();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(acquired.load()) << "a second holder got the lock while the first held it";
    held.reset();
    contender.join();
    EXPECT_TRUE(acquired.load());
}

}  // namespace

// The copy of a settings file that the store keeps between calls: trusted
// while the file keeps its stamp, compared byte for byte while the file's
// last change is too recent for its stamp to tell, and never a reason to
// lose a change made by someone else.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "refhost/file_system.h"
#include "tests/refhost/settings/settings_store_fixture.h"

namespace {

using kmtest::SettingsStoreTest;
using kmtest::kUser;

std::optional<refhost::FileStamp> StampNow(const std::filesystem::path& file)
{
    return refhost::GetFileStamp(kmtest::ToWide(file));
}

// Another holder of the file's lock, for as long as it exists: a call that
// takes the lock would wait for it and then fail.
class ForeignLock {
public:
    explicit ForeignLock(const std::filesystem::path& lockFile)
        : m_lock(refhost::ExclusiveFileLock::TryAcquire(kmtest::ToWide(lockFile)).lock)
    {
    }
    bool Held() const { return m_lock.has_value(); }

private:
    std::optional<refhost::ExclusiveFileLock> m_lock;
};

// Waits until the file's last change lies far enough back for its stamp to
// be trusted.
void LetTheFileSettle()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(2200));
}

// A write that the file holds already is answered from the copy: no lock,
// no byte written, whatever the age of the file.
void ExpectUnchangedWritesTouchNothing(SettingsStoreTest& test)
{
    const std::string before = test.ReadBytes(test.UserFile());
    const std::optional<refhost::FileStamp> stamp = StampNow(test.UserFile());
    const ForeignLock lock(test.LockFileOf(kUser));
    ASSERT_TRUE(lock.Held());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(1, test.WriteNumber(kUser, TEXT("S"), TEXT("N"), 1));
    EXPECT_EQ(1, test.WriteText(kUser, TEXT("S"), TEXT("T"), TEXT("same")));
    EXPECT_EQ(1, CSiteManager::DeleteSetting(kUser, nullptr, TEXT("S"), TEXT("MISSING"), SETTINGS_KIND_TEXT));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "a call waited for the lock";
    EXPECT_EQ(before, test.ReadBytes(test.UserFile()));
    EXPECT_EQ(stamp, StampNow(test.UserFile()));
}

const std::string kSaved = "[S]\r\nN_DW=1\r\nT_SZ=same\r\n";

TEST_F(SettingsStoreTest, CopyOfAFileJustChangedIsComparedByteForByte)
{
    ASSERT_EQ(1, WriteNumber(kUser, TEXT("S"), TEXT("N"), 1));
    ASSERT_EQ(1, WriteText(kUser, TEXT("S"), TEXT("T"), TEXT("same")));
    ASSERT_EQ(kSaved, ReadBytes(UserFile()));
    ExpectUnchangedWritesTouchNothing(*this);

    // Same size, same time: a read sees the new bytes, and so does a change,
    // which keeps them.
    ChangeInPlaceKeepingTheTime(UserFile(), "[S]\r\nN_DW=2\r\nT_SZ=same\r\n");
    EXPECT_EQ(std::optional<DWORD>(2), ReadNumber(kUser, TEXT("S"), TEXT("N")));
    ChangeInPlaceKeepingTheTime(UserFile(), "[S]\r\nN_DW=3\r\nT_SZ=same\r\n");
    EXPECT_EQ(1, WriteNumber(kUser, TEXT("S"), TEXT("M"), 4));
    EXPECT_EQ("[S]\r\nN_DW=3\r\nT_SZ=same\r\nM_DW=4\r\n", ReadBytes(UserFile()));

    // A write of the value that the file holds after such a change is no change.
    ChangeInPlaceKeepingTheTime(UserFile(), "[S]\r\nN_DW=5\r\nT_SZ=same\r\nM_DW=4\r\n");
    const std::optional<refhost::FileStamp> stamp = StampNow(UserFile());
    EXPECT_EQ(1, WriteNumber(kUser, TEXT("S"), TEXT("N"), 5));
    EXPECT_EQ(stamp, StampNow(UserFile()));
    EXPECT_EQ(1, WriteNumber(kUser, TEXT("S"), TEXT("N"), 3));
    EXPECT_EQ("[S]\r\nN_DW=3\r\nT_SZ=same\r\nM_DW=4\r\n", ReadBytes(UserFile()));
}

TEST_F(SettingsStoreTest, SettledCopyIsTrustedOnlyWhileTheFileKeepsItsStamp)
{
    ASSERT_EQ(1, WriteNumber(kUser, TEXT("S"), TEXT("N"), 1));
    ASSERT_EQ(1, WriteText(kUser, TEXT("S"), TEXT("T"), TEXT("same")));
    LetTheFileSettle();
    ASSERT_EQ(std::optional<DWORD>(1), ReadNumber(kUser, TEXT("S"), TEXT("N")));
    ExpectUnchangedWritesTouchNothing(*this);

    // A change from the trusted copy, then one by another program that the
    // next read sees at once, and a change that keeps it.
    ASSERT_EQ(1, WriteNumber(kUser, TEXT("S"), TEXT("N"), 2));
    EXPECT_EQ("[S]\r\nN_DW=2\r\nT_SZ=same\r\n", ReadBytes(UserFile()));
    LetTheFileSettle();
    ASSERT_EQ(std::optional<DWORD>(2), ReadNumber(kUser, TEXT("S"), TEXT("N")));
    WriteBytes(UserFile(), "[S]\r\nN_DW=10\r\nT_SZ=other\r\n");
    EXPECT_EQ(std::optional<DWORD>(0x10), ReadNumber(kUser, TEXT("S"), TEXT("N")));
    WriteBytes(UserFile(), "[S]\r\nN_DW=11\r\nT_SZ=another\r\n");
    EXPECT_EQ(1, WriteNumber(kUser, TEXT("S"), TEXT("M"), 3));
    EXPECT_EQ("[S]\r\nN_DW=11\r\nT_SZ=another\r\nM_DW=3\r\n", ReadBytes(UserFile()));

    // A file replaced behind the store's back, at the same size.
    LetTheFileSettle();
    ASSERT_EQ(std::optional<DWORD>(3), ReadNumber(kUser, TEXT("S"), TEXT("M")));
    const std::filesystem::path replacement = UserFile().parent_path() / "replacement.ini";
    WriteBytes(replacement, "[S]\r\nN_DW=12\r\nT_SZ=another\r\nM_DW=3\r\n");
    std::filesystem::last_write_time(replacement, std::filesystem::last_write_time(UserFile()));
    std::filesystem::rename(replacement, UserFile());
    EXPECT_EQ(std::optional<DWORD>(0x12), ReadNumber(kUser, TEXT("S"), TEXT("N")));
    EXPECT_EQ(std::nullopt, ReadNumber(kUser, TEXT("S"), TEXT("MISSING")));
    std::filesystem::remove(UserFile());
    EXPECT_EQ(std::nullopt, ReadNumber(kUser, TEXT("S"), TEXT("N")));
    EXPECT_EQ(1, CSiteManager::DeleteSetting(kUser, nullptr, TEXT("S"), TEXT("N"), SETTINGS_KIND_NUMBER));
    EXPECT_FALSE(std::filesystem::exists(UserFile())) << "deleting from no file creates one";
}

}  // namespace

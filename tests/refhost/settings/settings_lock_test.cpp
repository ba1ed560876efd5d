// LockSettings holds within one process: nesting, the store's own writes
// inside a hold, and which file a hold belongs to. Holders in other processes
// are in writer_processes_test.cpp.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "tests/refhost/settings/settings_store_fixture.h"

namespace {

using kmtest::SettingsStoreTest;
using kmtest::WideString;

const DWORD kBothScopes[] = {SETTINGS_SCOPE_ALL_USERS, SETTINGS_SCOPE_CURRENT_USER};

// Every write below would wait for the hold, and fail after the wait, if the
// store took a second lock of its own inside it.
TEST_F(SettingsStoreTest, HoldsNestAndTheLastUnlockReleases)
{
    for (const DWORD scope : kBothScopes) {
        SCOPED_TRACE("scope " + std::to_string(scope));
        ASSERT_EQ(1, CSiteManager::LockSettings(scope));
        EXPECT_TRUE(IsLocked(LockFileOf(scope)));
        ASSERT_EQ(1, CSiteManager::LockSettings(scope));
        EXPECT_EQ(1, WriteNumber(scope, TEXT("S"), TEXT("A"), 1));
        EXPECT_EQ(1, WriteNumber(scope, TEXT("S"), TEXT("GONE"), 1));
        EXPECT_EQ(1, CSiteManager::DeleteSetting(scope, nullptr, TEXT("S"), TEXT("GONE"), SETTINGS_KIND_NUMBER));
        CSiteManager::UnlockSettings(scope);
        EXPECT_TRUE(IsLocked(LockFileOf(scope))) << "the outer hold goes on";
        EXPECT_EQ(1, WriteNumber(scope, TEXT("S"), TEXT("B"), 2));
        CSiteManager::UnlockSettings(scope);
        EXPECT_FALSE(IsLocked(LockFileOf(scope)));
        CSiteManager::UnlockSettings(scope);  // one more than were taken: nothing happens
        EXPECT_EQ(1, WriteNumber(scope, TEXT("S"), TEXT("C"), 3));
        EXPECT_EQ("[S]\r\nA_DW=1\r\nB_DW=2\r\nC_DW=3\r\n", ReadBytes(FileOf(scope)));
    }
}

// A hold keeps other programs' writes out, not every program's edits: a
// change made inside the hold starts from the file as it is on disk then.
TEST_F(SettingsStoreTest, WriteInsideAHoldStartsFromTheFileOnDisk)
{
    ASSERT_EQ(1, CSiteManager::LockSettings(kmtest::kUser));
    ASSERT_EQ(1, WriteNumber(kmtest::kUser, TEXT("S"), TEXT("A"), 1));
    WriteBytes(UserFile(), "[S]\r\nA_DW=1\r\nH_DW=5\r\n");
    EXPECT_EQ(1, WriteNumber(kmtest::kUser, TEXT("S"), TEXT("B"), 2));
    WriteBytes(UserFile(), "[S]\r\nA_DW=1\r\nH_DW=6\r\nB_DW=2\r\n");  // same size, at once
    EXPECT_EQ(1, WriteNumber(kmtest::kUser, TEXT("S"), TEXT("C"), 3));
    CSiteManager::UnlockSettings(kmtest::kUser);
    EXPECT_EQ("[S]\r\nA_DW=1\r\nH_DW=6\r\nB_DW=2\r\nC_DW=3\r\n", ReadBytes(UserFile()));
}

TEST_F(SettingsStoreTest, HoldStaysWithTheFileItWasTakenFor)
{
    const std::filesystem::path firstLock = LockFileOf(kmtest::kUser);
    ASSERT_EQ(1, CSiteManager::LockSettings(kmtest::kUser));
    CSessionManager::SetCurrentUserPath(kmtest::ToWide(UserFolder() / "other").c_str());
    const std::filesystem::path secondLock = UserFolder() / "other" / "Settings" / "Settings.ini.lock";
    ASSERT_EQ(1, CSiteManager::LockSettings(kmtest::kUser));
    EXPECT_TRUE(IsLocked(firstLock));
    EXPECT_TRUE(IsLocked(secondLock));
    EXPECT_EQ(1, WriteNumber(kmtest::kUser, TEXT("S"), TEXT("N"), 1));

    CSiteManager::UnlockSettings(kmtest::kUser);  // the latest hold of the scope
    EXPECT_TRUE(IsLocked(firstLock));
    EXPECT_FALSE(IsLocked(secondLock));
    CSiteManager::UnlockSettings(kmtest::kUser);
    EXPECT_FALSE(IsLocked(firstLock));
}

// When both scopes name one folder they share one file and one lock, which
// this process must not wait for twice.
TEST_F(SettingsStoreTest, ScopesNamingOneFileShareItsHold)
{
    CSessionManager::SetCurrentUserPath(kmtest::ToWide(BaseFolder() / "All users").c_str());
    ASSERT_EQ(1, CSiteManager::LockSettings(SETTINGS_SCOPE_ALL_USERS));
    ASSERT_EQ(1, CSiteManager::LockSettings(SETTINGS_SCOPE_CURRENT_USER));
    EXPECT_EQ(1, WriteNumber(SETTINGS_SCOPE_CURRENT_USER, TEXT("S"), TEXT("N"), 1));
    CSiteManager::UnlockSettings(SETTINGS_SCOPE_ALL_USERS);
    EXPECT_TRUE(IsLocked(LockFileOf(SETTINGS_SCOPE_ALL_USERS)));
    CSiteManager::UnlockSettings(SETTINGS_SCOPE_CURRENT_USER);
    EXPECT_FALSE(IsLocked(LockFileOf(SETTINGS_SCOPE_ALL_USERS)));
}

// The hold belongs to the process: another thread's write goes through it.
TEST_F(SettingsStoreTest, HoldServesEveryThreadOfTheProcess)
{
    ASSERT_EQ(1, CSiteManager::LockSettings(kmtest::kUser));
    LONG written = 0;
    std::thread writer([&] { written = WriteNumber(kmtest::kUser, TEXT("S"), TEXT("N"), 4); });
    writer.join();
    EXPECT_EQ(1, written);
    CSiteManager::UnlockSettings(kmtest::kUser);
    EXPECT_EQ(std::optional<DWORD>(4), ReadNumber(kmtest::kUser, TEXT("S"), TEXT("N")));
}

// Reads never take the lock: another holder keeps writers waiting, not readers.
TEST_F(SettingsStoreTest, ReadsDoNotWaitForTheLock)
{
    ASSERT_EQ(1, WriteNumber(kmtest::kUser, TEXT("S"), TEXT("N"), 9));
    const refhost::LockAttempt other = refhost::ExclusiveFileLock::TryAcquire(kmtest::ToWide(LockFileOf(kmtest::kUser)));
    ASSERT_TRUE(other.lock);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(std::optional<DWORD>(9), ReadNumber(kmtest::kUser, TEXT("S"), TEXT("N")));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// Nor does a read wait behind a writer thread of this process that waits for
// another program's lock: the writer is seen reading the file on its way to
// the lock, and the read must come back while that lock is still taken.
TEST_F(SettingsStoreTest, ReadsDoNotWaitBehindAWriterWaitingForTheLock)
{
    WriteBytes(UserFile(), "[S]\r\nN_DW=9\r\n");  // no copy kept yet: the writer's look reads it
    refhost::LockAttempt other = refhost::ExclusiveFileLock::TryAcquire(kmtest::ToWide(LockFileOf(kmtest::kUser)));
    ASSERT_TRUE(other.lock);

    struct WriterSeen {
        std::thread::id reader = std::this_thread::get_id();
        std::promise<void> reading;
        std::atomic<bool> told{false};
    } seen;
    RefHost_SetFileFaultHook(
        [](void* context, RefHostFileCall call, const WCHAR*) -> BOOL {
            auto* writer = static_cast<WriterSeen*>(context);
            if (call == REFHOST_FILE_READ && std::this_thread::get_id() != writer->reader &&
                !writer->told.exchange(true)) {
                writer->reading.set_value();
            }
            return TRUE;
        },
        &seen);
    std::atomic<bool> writerDone{false};
    LONG written = 0;
    std::thread writer([&] {
        written = WriteNumber(kmtest::kUser, TEXT("S"), TEXT("M"), 1);
        writerDone = true;
    });
    seen.reading.get_future().wait();

    EXPECT_EQ(std::optional<DWORD>(9), ReadNumber(kmtest::kUser, TEXT("S"), TEXT("N")));
    EXPECT_FALSE(writerDone) << "the read waited until the writer gave up";
    other.lock.reset();
    writer.join();
    RefHost_SetFileFaultHook(nullptr, nullptr);
    EXPECT_EQ(1, written) << "the writer gets the lock once the other program lets it go";
    EXPECT_EQ("[S]\r\nN_DW=9\r\nM_DW=1\r\n", ReadBytes(UserFile()));
}

TEST_F(SettingsStoreTest, LockOfAScopeWithoutAFileIsRefused)
{
    CSessionManager::SetCurrentUserPath(nullptr);
    for (const DWORD scope : {DWORD{0}, DWORD{3}, SETTINGS_SCOPE_CURRENT_USER}) {
        SCOPED_TRACE("scope " + std::to_string(scope));
        SetLastError(ERROR_TIMEOUT);
        EXPECT_EQ(0, CSiteManager::LockSettings(scope));
        EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
        CSiteManager::UnlockSettings(scope);
    }
    EXPECT_EQ(1, CSiteManager::LockSettings(SETTINGS_SCOPE_ALL_USERS)) << "the other scope is not affected";
    CSiteManager::UnlockSettings(SETTINGS_SCOPE_ALL_USERS);
    EXPECT_FALSE(IsLocked(LockFileOf(SETTINGS_SCOPE_ALL_USERS)));
}

}  // namespace

// Other processes writing the same settings file at the same time as this
// one, or holding its lock.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/refhost/settings/settings_store_fixture.h"
#include "tests/support/start_retry.h"

namespace {

using kmtest::SettingsStoreTest;
using kmtest::WideString;

// The helper program, built beside this test program.
WideString WriterProgram()
{
    std::vector<WCHAR> self(32768);
    const DWORD length = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
    WideString path(self.data(), length);
    return path.substr(0, path.find_last_of(TEXT("\\/")) + 1) + TEXT("km_settings_writer.exe");
}

// A started process, closed when it goes (ended first when it still runs).
class WriterProcess {
public:
    // km_settings_writer BASE_FOLDER MODE NUMBER: MODE a name prefix, with
    // NUMBER the count of values, or --hold with NUMBER milliseconds.
    WriterProcess(const WideString& baseFolder, const WideString& mode, int number)
    {
        const WideString program = WriterProgram();
        WideString commandLine = TEXT("\"") + program + TEXT("\" \"") + baseFolder + TEXT("\" ") + mode + TEXT(" ") +
                                 std::to_wstring(number);
        STARTUPINFOW startup {};
        startup.cb = sizeof startup;
        m_outcome = kmtest::StartRetrying(
            [&]() -> unsigned long {
                return CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                      nullptr, &startup, &m_process)
                           ? 0
                           : GetLastError();
            },
            [] { Sleep(kmtest::kStartPauseMilliseconds); });
        m_started = m_outcome.error == 0;
    }
    ~WriterProcess()
    {
        if (m_started) {
            if (IsRunning()) {
                End();
            }
            CloseHandle(m_process.hThread);
            CloseHandle(m_process.hProcess);
        }
    }
    WriterProcess(const WriterProcess&) = delete;
    WriterProcess& operator=(const WriterProcess&) = delete;

    bool Started() const { return m_started; }
    // Why it did not start, with the error code.
    std::string Failure() const { return kmtest::StartFailure("km_settings_writer.exe", m_outcome); }
    bool IsRunning() const { return m_started && WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT; }

    // Ends it at once, as a crash would, and waits until it has gone.
    void End() const
    {
        TerminateProcess(m_process.hProcess, 99);
        WaitForSingleObject(m_process.hProcess, 60000);
    }

    // The exit code, or STILL_ACTIVE when it did not end within a minute.
    DWORD Wait() const
    {
        DWORD exitCode = STILL_ACTIVE;
        if (WaitForSingleObject(m_process.hProcess, 60000) == WAIT_OBJECT_0) {
            GetExitCodeProcess(m_process.hProcess, &exitCode);
        }
        return exitCode;
    }

private:
    PROCESS_INFORMATION m_process {};
    kmtest::StartOutcome m_outcome;
    bool m_started = false;
};

TEST_F(SettingsStoreTest, TwoWriterProcessesLoseNoValue)
{
    constexpr int valuesPerWriter = 200;
    const WideString prefixes[] = {TEXT("A"), TEXT("B")};
    {
        const WriterProcess first(kmtest::ToWide(BaseFolder()), prefixes[0], valuesPerWriter);
        const WriterProcess second(kmtest::ToWide(BaseFolder()), prefixes[1], valuesPerWriter);
        ASSERT_TRUE(first.Started()) << first.Failure();
        ASSERT_TRUE(second.Started()) << second.Failure();
        EXPECT_EQ(0u, first.Wait());
        EXPECT_EQ(0u, second.Wait());
    }
    for (const WideString& prefix : prefixes) {
        for (int index = 0; index < valuesPerWriter; ++index) {
            EXPECT_EQ(std::optional<DWORD>(static_cast<DWORD>(index)),
                      ReadNumber(SETTINGS_SCOPE_ALL_USERS, TEXT("Shared"), prefix + std::to_wstring(index)))
                << index;
        }
    }
}

constexpr DWORD kAll = SETTINGS_SCOPE_ALL_USERS;

// Waits until the holder has written HELD inside its hold; reads do not wait
// for its lock.
bool HolderHasTheLock(const WriterProcess& holder)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!SettingsStoreTest::ReadNumber(kAll, TEXT("Shared"), TEXT("HELD"))) {
        if (!holder.IsRunning() || std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST_F(SettingsStoreTest, WriterGivesUpAfterTenSecondsWhileAnotherProcessKeepsTheLock)
{
    const WriterProcess holder(kmtest::ToWide(BaseFolder()), TEXT("--hold"), 120000);
    ASSERT_TRUE(holder.Started()) << holder.Failure();
    ASSERT_TRUE(HolderHasTheLock(holder));
    ExpectWritesGiveUpWhileAnotherProgramHoldsTheLock();

    // The lock goes with its process, even one that is ended from outside.
    holder.End();
    EXPECT_EQ(1, WriteNumber(kAll, TEXT("Shared"), TEXT("MINE"), 3));
    EXPECT_EQ("[Shared]\r\nHELD_DW=1\r\nMINE_DW=3\r\n", ReadBytes(AllUsersFile()));
}

// The waiting write starts from the file as the holder left it.
TEST_F(SettingsStoreTest, LockReleasedWithinTheWaitLetsTheWriteThrough)
{
    const WriterProcess holder(kmtest::ToWide(BaseFolder()), TEXT("--hold"), 1000);
    ASSERT_TRUE(holder.Started()) << holder.Failure();
    ASSERT_TRUE(HolderHasTheLock(holder));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(1, WriteNumber(kAll, TEXT("Shared"), TEXT("MINE"), 3));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500)) << "it did not wait";
    EXPECT_EQ(0u, holder.Wait());
    EXPECT_EQ("[Shared]\r\nHELD_DW=1\r\nLATE_DW=2\r\nMINE_DW=3\r\n", ReadBytes(AllUsersFile()));
}

TEST_F(SettingsStoreTest, OtherProcessesWriteOnlyAfterThisOneEndsItsHold)
{
    ASSERT_EQ(1, CSiteManager::LockSettings(kAll));
    const WriterProcess writer(kmtest::ToWide(BaseFolder()), TEXT("OTHER"), 1);
    ASSERT_TRUE(writer.Started()) << writer.Failure();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // time to start and try
    EXPECT_TRUE(writer.IsRunning()) << "the other process did not wait for the hold";
    EXPECT_EQ(std::nullopt, ReadNumber(kAll, TEXT("Shared"), TEXT("OTHER0")));
    EXPECT_EQ(1, WriteNumber(kAll, TEXT("Shared"), TEXT("MINE"), 3));
    CSiteManager::UnlockSettings(kAll);
    EXPECT_EQ(0u, writer.Wait());
    EXPECT_EQ("[Shared]\r\nMINE_DW=3\r\nOTHER0_DW=0\r\n", ReadBytes(AllUsersFile()));
}

}  // namespace

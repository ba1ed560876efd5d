// Other processes writing the same settings file: killed in the middle of a
// save, writing at the same time as this one, or holding its lock.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/refhost/settings/settings_store_fixture.h"

namespace {

using kmtest::SettingsStoreTest;
using kmtest::WideString;

using kmtest::kUser;
const std::string kForeign = "; foreign\r\n[Keep]\r\nK_DW=7\r\n";

// Version n of the saved text: its number, then a few KB that only n gives.
std::string Version(unsigned n)
{
    std::string text = std::to_string(n) + ":";
    while (text.size() < 6000) {
        text += std::to_string(n * 2654435761u) + "-";
    }
    return text;
}

std::string FileHolding(unsigned n)
{
    return kForeign + "\r\n[Save]\r\nV_SZ=" + Version(n) + "\r\n";
}

// The version number the file says it holds.
unsigned VersionIn(const std::string& file)
{
    const std::size_t value = file.find("V_SZ=");
    return value == std::string::npos ? 0 : static_cast<unsigned>(std::stoul(file.substr(value + 5, 12)));
}

int WaitForExit(pid_t child)
{
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    return status;
}

WideString Ascii(const std::string& text)
{
    return WideString(text.begin(), text.end());
}

// How long one save of a version takes here (sanitizers slow it a lot).
std::chrono::microseconds TimeOfOneSave()
{
    const auto start = std::chrono::steady_clock::now();
    constexpr int saves = 5;
    for (unsigned n = 2; n < 2 + saves; ++n) {
        SettingsStoreTest::WriteText(kUser, TEXT("Save"), TEXT("V"), Ascii(Version(n)));
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return std::chrono::duration_cast<std::chrono::microseconds>(elapsed / saves) + std::chrono::microseconds(1);
}

// A child saves distinct versions without end; it is killed at a random moment
// within its first few saves, and the file must be one whole version each time.
TEST_F(SettingsStoreTest, ProcessKilledWhileSavingLeavesTheOldOrTheNewFileWhole)
{
    WriteBytes(UserFile(), kForeign);
    const std::chrono::microseconds saveTime = TimeOfOneSave();
    std::mt19937 random(20240611);
    std::uniform_int_distribution<long long> delay(0, 2 * saveTime.count());
    const pid_t parent = ::getpid();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    unsigned completedSaves = 0;
    for (unsigned round = 1; round <= 300 && std::chrono::steady_clock::now() < deadline; ++round) {
        const unsigned first = round * 1'000'000u;
        int started[2];
        ASSERT_EQ(0, ::pipe(started));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const char ready = 1;
            (void)!::write(started[1], &ready, 1);
            for (unsigned n = first; ::getppid() == parent; ++n) {
                WriteText(kUser, TEXT("Save"), TEXT("V"), Ascii(Version(n)));
            }
            ::_exit(0);
        }
        char ready = 0;
        (void)!::read(started[0], &ready, 1);
        ::close(started[0]);
        ::close(started[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(child, SIGKILL);
        WaitForExit(child);

        const std::string file = ReadBytes(UserFile());
        const unsigned version = VersionIn(file);
        ASSERT_EQ(FileHolding(version), file) << "round " << round << ": not one whole version";
        if (version >= first) {
            completedSaves += version - first + 1;
        }
    }
    EXPECT_GT(completedSaves, 0u) << "no child finished a save before it was killed";
    EXPECT_EQ(std::optional<DWORD>(7), ReadNumber(kUser, TEXT("Keep"), TEXT("K")));
}

TEST_F(SettingsStoreTest, TwoWriterProcessesLoseNoValue)
{
    constexpr int valuesPerWriter = 200;
    const std::string writers[] = {"A", "B"};
    std::vector<pid_t> children;
    for (const std::string& writer : writers) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int failures = 0;
            for (int index = 0; index < valuesPerWriter; ++index) {
                const WideString name = kmtest::Widen(writer + std::to_string(index));
                failures += WriteNumber(SETTINGS_SCOPE_ALL_USERS, TEXT("Shared"), name, static_cast<DWORD>(index)) != 1;
            }
            ::_exit(failures == 0 ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        const int status = WaitForExit(child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer reported a failed write";
    }
    for (const std::string& writer : writers) {
        for (int index = 0; index < valuesPerWriter; ++index) {
            const WideString name = kmtest::Widen(writer + std::to_string(index));
            EXPECT_EQ(std::optional<DWORD>(static_cast<DWORD>(index)),
                      ReadNumber(SETTINGS_SCOPE_ALL_USERS, TEXT("Shared"), name))
                << writer << index;
        }
    }
}

constexpr DWORD kAll = SETTINGS_SCOPE_ALL_USERS;

// A child process that holds the all-users lock: inside its hold it writes
// HELD, waits for holdFor (or until this process ends), writes LATE and
// ends the hold. It exits with 0 when all of that succeeded.
pid_t StartHolder(std::chrono::milliseconds holdFor)
{
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        bool done = CSiteManager::LockSettings(kAll) == 1 &&
                    SettingsStoreTest::WriteNumber(kAll, TEXT("Shared"), TEXT("HELD"), 1) == 1;
        const auto until = std::chrono::steady_clock::now() + holdFor;
        while (std::chrono::steady_clock::now() < until && ::getppid() == parent) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        done = done && SettingsStoreTest::WriteNumber(kAll, TEXT("Shared"), TEXT("LATE"), 2) == 1;
        CSiteManager::UnlockSettings(kAll);
        ::_exit(done ? 0 : 1);
    }
    return child;
}

// Waits until the holder has written HELD; reads do not wait for its lock.
bool HolderHasTheLock()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!SettingsStoreTest::ReadNumber(kAll, TEXT("Shared"), TEXT("HELD"))) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool ExitedWithZero(int status)
{
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(SettingsStoreTest, WriterGivesUpAfterTenSecondsWhileAnotherProcessKeepsTheLock)
{
    const pid_t holder = StartHolder(std::chrono::seconds(120));
    ASSERT_GT(holder, 0);
    ASSERT_TRUE(HolderHasTheLock());
    ExpectWritesGiveUpWhileAnotherProgramHoldsTheLock();

    // The lock goes with its process, even one that is killed.
    ::kill(holder, SIGKILL);
    WaitForExit(holder);
    EXPECT_EQ(1, WriteNumber(kAll, TEXT("Shared"), TEXT("MINE"), 3));
    EXPECT_EQ("[Shared]\r\nHELD_DW=1\r\nMINE_DW=3\r\n", ReadBytes(AllUsersFile()));
}

// The waiting write starts from the file as the holder left it.
TEST_F(SettingsStoreTest, LockReleasedWithinTheWaitLetsTheWriteThrough)
{
    const pid_t holder = StartHolder(std::chrono::seconds(1));
    ASSERT_GT(holder, 0);
    ASSERT_TRUE(HolderHasTheLock());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(1, WriteNumber(kAll, TEXT("Shared"), TEXT("MINE"), 3));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500)) << "it did not wait";
    EXPECT_TRUE(ExitedWithZero(WaitForExit(holder)));
    EXPECT_EQ("[Shared]\r\nHELD_DW=1\r\nLATE_DW=2\r\nMINE_DW=3\r\n", ReadBytes(AllUsersFile()));
}

TEST_F(SettingsStoreTest, OtherProcessesWriteOnlyAfterThisOneEndsItsHold)
{
    int go[2];
    ASSERT_EQ(0, ::pipe(go));
    const pid_t writer = ::fork();  // before the hold, so that the child has none of its own
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        char signal = 0;
        (void)!::read(go[0], &signal, 1);
        ::_exit(WriteNumber(kAll, TEXT("Shared"), TEXT("OTHER"), 1) == 1 ? 0 : 1);
    }
    ASSERT_EQ(1, CSiteManager::LockSettings(kAll));
    const char signal = 1;
    (void)!::write(go[1], &signal, 1);
    ::close(go[0]);
    ::close(go[1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    int status = 0;
    EXPECT_EQ(0, ::waitpid(writer, &status, WNOHANG)) << "the other process did not wait for the hold";
    EXPECT_EQ(std::nullopt, ReadNumber(kAll, TEXT("Shared"), TEXT("OTHER")));
    EXPECT_EQ(1, WriteNumber(kAll, TEXT("Shared"), TEXT("MINE"), 3));
    CSiteManager::UnlockSettings(kAll);
    EXPECT_TRUE(ExitedWithZero(WaitForExit(writer)));
    EXPECT_EQ("[Shared]\r\nMINE_DW=3\r\nOTHER_DW=1\r\n", ReadBytes(AllUsersFile()));
}

}  // namespace

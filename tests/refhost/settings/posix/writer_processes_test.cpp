// Other processes writing the same settings file: killed in the middle of a
// save, or writing at the same time as this one.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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

}  // namespace

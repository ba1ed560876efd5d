// A settings store with both scopes pointed into a fresh folder, and helpers
// that read and write its files byte for byte around it, probe their locks
// and collect the host's trace lines.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/settings_store.h"
#include "refhost/file_system.h"
#include "refhost/reference_host.h"
#include "tests/support/file_bytes.h"
#include "tests/support/settings_folder.h"
#include "tests/support/trace_capture.h"

namespace kmtest {

constexpr DWORD kUser = SETTINGS_SCOPE_CURRENT_USER;

class SettingsStoreTest : public ::testing::Test {
public:
    std::filesystem::path UserFolder() const { return m_folder.UserFolder(); }
    std::filesystem::path BaseFolder() const { return m_folder.BaseFolder(); }
    std::filesystem::path UserFile() const { return m_folder.UserFile(); }
    std::filesystem::path AllUsersFile() const { return m_folder.FactoryFile(); }
    std::filesystem::path FileOf(DWORD scope) const { return m_folder.FileOf(scope); }
    std::filesystem::path LockFileOf(DWORD scope) const { return ToWide(FileOf(scope)) + TEXT(".lock"); }

    // While another program holds the all-users file's lock: a write and a
    // LockSettings each give up after about 10 s with ERROR_TIMEOUT and one
    // trace line naming the lock file, and nothing is written.
    void ExpectWritesGiveUpWhileAnotherProgramHoldsTheLock();

    // Whether a holder other than the caller has the lock, asked through a
    // handle of the caller's own (which conflicts even within one process).
    static bool IsLocked(const std::filesystem::path& lockFile)
    {
        return refhost::ExclusiveFileLock::TryAcquire(ToWide(lockFile)).busy;
    }

    static std::string ReadBytes(const std::filesystem::path& file) { return ReadFileBytes(file); }
    static void WriteBytes(const std::filesystem::path& file, const std::string& bytes)
    {
        WriteFileBytes(file, bytes);
    }

    // Overwrites the file's bytes where they stand, at the same size, and
    // gives it back its modification time: only its content, and its change
    // time where the system keeps one, tell the change.
    static void ChangeInPlaceKeepingTheTime(const std::filesystem::path& file, const std::string& bytes)
    {
        const auto time = std::filesystem::last_write_time(file);
        ASSERT_EQ(std::filesystem::file_size(file), bytes.size());
        {
            std::ofstream inPlace(file, std::ios::binary | std::ios::in | std::ios::out);
            inPlace << bytes;
        }
        std::filesystem::last_write_time(file, time);
    }

    static LONG WriteNumber(DWORD scope, const WideString& section, const WideString& name, DWORD number)
    {
        return CSiteManager::WriteSetting(scope, nullptr, section.c_str(), name.c_str(), SETTINGS_KIND_NUMBER,
                                          &number, sizeof number);
    }

    static LONG WriteText(DWORD scope, const WideString& section, const WideString& name, const WideString& text)
    {
        return CSiteManager::WriteSetting(scope, nullptr, section.c_str(), name.c_str(), SETTINGS_KIND_TEXT,
                                          text.data(), static_cast<DWORD>(text.size()));
    }

    static std::optional<DWORD> ReadNumber(DWORD scope, const WideString& section, const WideString& name)
    {
        DWORD number = 0xDEADBEEF;
        if (!CSiteManager::ReadSetting(scope, 0, nullptr, section.c_str(), name.c_str(), SETTINGS_KIND_NUMBER,
                                       &number, sizeof number, nullptr, 0)) {
            return std::nullopt;
        }
        return number;
    }

    static std::optional<WideString> ReadText(DWORD scope, const WideString& section, const WideString& name)
    {
        std::vector<WCHAR> buffer(65536);
        if (!CSiteManager::ReadSetting(scope, 0, nullptr, section.c_str(), name.c_str(), SETTINGS_KIND_TEXT,
                                       buffer.data(), static_cast<DWORD>(buffer.size() * sizeof(WCHAR)), nullptr,
                                       0)) {
            return std::nullopt;
        }
        return WideString(buffer.data());
    }

private:
    SettingsFolder m_folder;  // created nothing: the store lays out its folders itself
};

inline void SettingsStoreTest::ExpectWritesGiveUpWhileAnotherProgramHoldsTheLock()
{
    const TraceCapture trace;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(0, WriteNumber(SETTINGS_SCOPE_ALL_USERS, TEXT("Shared"), TEXT("MINE"), 3));
    EXPECT_EQ(static_cast<DWORD>(ERROR_TIMEOUT), GetLastError());
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(9900));
    EXPECT_LT(waited, std::chrono::seconds(15));
    EXPECT_EQ(0, CSiteManager::LockSettings(SETTINGS_SCOPE_ALL_USERS));
    EXPECT_EQ(static_cast<DWORD>(ERROR_TIMEOUT), GetLastError());

    const WideString expected = TEXT("Settings store: ") + ToWide(LockFileOf(SETTINGS_SCOPE_ALL_USERS)) +
                                TEXT(" is locked by another program; gave up after 10 s\r\n");
    const std::vector<TraceCapture::Line> lines = trace.Lines();
    ASSERT_EQ(2u, lines.size()) << "one line for each call that gave up";
    for (const TraceCapture::Line& line : lines) {
        EXPECT_EQ(10u, line.channel);
        EXPECT_EQ(2u, line.level);
        EXPECT_EQ(expected, line.text);
    }
    EXPECT_EQ(std::nullopt, ReadNumber(SETTINGS_SCOPE_ALL_USERS, TEXT("Shared"), TEXT("MINE")));
}

}  // namespace kmtest

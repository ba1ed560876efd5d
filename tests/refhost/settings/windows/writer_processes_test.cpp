// Two other processes writing the same settings file at the same time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/refhost/settings/settings_store_fixture.h"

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

// A started process, waited for and closed when it goes.
class WriterProcess {
public:
    WriterProcess(const WideString& baseFolder, const WideString& prefix, int count)
    {
        const WideString program = WriterProgram();
        WideString commandLine = TEXT("\"") + program + TEXT("\" \"") + baseFolder + TEXT("\" ") + prefix + TEXT(" ") +
                                 std::to_wstring(count);
        STARTUPINFOW startup {};
        startup.cb = sizeof startup;
        m_started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                   &startup, &m_process) != FALSE;
    }
    ~WriterProcess()
    {
        if (m_started) {
            CloseHandle(m_process.hThread);
            CloseHandle(m_process.hProcess);
        }
    }
    WriterProcess(const WriterProcess&) = delete;
    WriterProcess& operator=(const WriterProcess&) = delete;

    bool Started() const { return m_started; }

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
    bool m_started = false;
};

TEST_F(SettingsStoreTest, TwoWriterProcessesLoseNoValue)
{
    constexpr int valuesPerWriter = 200;
    const WideString prefixes[] = {TEXT("A"), TEXT("B")};
    {
        const WriterProcess first(kmtest::ToWide(BaseFolder()), prefixes[0], valuesPerWriter);
        const WriterProcess second(kmtest::ToWide(BaseFolder()), prefixes[1], valuesPerWriter);
        ASSERT_TRUE(first.Started() && second.Started()) << "cannot start km_settings_writer.exe";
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

}  // namespace

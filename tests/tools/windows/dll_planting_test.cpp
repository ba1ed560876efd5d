// A kmhost.dll planted where a careless program would look for its DLLs: in
// the current folder and in a folder of PATH. keymap must take its DLLs from
// its own folder only: copied away from them it refuses to start and says
// why, and beside them it runs on its own, the planted copies untouched.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "tests/support/process_runner.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPlantedExit = 86;  // planted_library.cpp ends a process that loads it so

fs::path TestProgramFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    return fs::path(path).parent_path();
}

// PATH of the test process, with one folder in front, for the programs the
// test starts meanwhile.
class PathInFront {
public:
    explicit PathInFront(const fs::path& folder)
    {
        const DWORD needed = GetEnvironmentVariableW(L"PATH", nullptr, 0);
        if (needed != 0) {
            std::wstring value(needed, L'\0');
            value.resize(GetEnvironmentVariableW(L"PATH", value.data(), needed));
            m_old = value;
        }
        const std::wstring changed = folder.wstring() + (m_old ? L";" + *m_old : std::wstring());
        SetEnvironmentVariableW(L"PATH", changed.c_str());
    }
    ~PathInFront() { SetEnvironmentVariableW(L"PATH", m_old ? m_old->c_str() : nullptr); }
    PathInFront(const PathInFront&) = delete;
    PathInFront& operator=(const PathInFront&) = delete;

private:
    std::optional<std::wstring> m_old;
};

// A path as the process runner takes its arguments: UTF-8.
std::string Utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

class DllPlanting : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const fs::path& folder : {Current(), OnPath(), Away()}) {
            fs::create_directories(folder);
        }
        ASSERT_TRUE(fs::exists(Planted())) << Planted().string();
    }

    static fs::path Planted() { return TestProgramFolder() / L"planted" / L"kmhost.dll"; }

    void Plant(const fs::path& folder) const
    {
        fs::copy_file(Planted(), folder / L"kmhost.dll", fs::copy_options::overwrite_existing);
    }

    // Where the planted copies were loaded ("" when nowhere).
    std::string PlantedLoads() const
    {
        std::string loads;
        for (const fs::path& folder : {Current(), OnPath()}) {
            if (fs::exists(folder / L"kmhost.dll.loaded")) {
                loads += folder.string() + " ";
            }
        }
        return loads;
    }

    fs::path Current() const { return m_temp.Path() / L"current"; }
    fs::path OnPath() const { return m_temp.Path() / L"on-path"; }
    fs::path Away() const { return m_temp.Path() / L"away"; }
    fs::path Settings() const { return m_temp.Path() / L"settings"; }

private:
    kmtest::TempFolder m_temp;
};

TEST_F(DllPlanting, ProgramAwayFromItsDllsRefusesToStartAndSaysWhy)
{
    const fs::path copied = Away() / L"keymap.exe";
    fs::copy_file(TestProgramFolder() / L"keymap.exe", copied);
    const PathInFront path(OnPath());
    struct Case {
        const char* planted;
        std::vector<fs::path> folders;
    };
    const Case cases[] = {
        {"in the current folder", {Current()}},
        {"in a folder of PATH", {OnPath()}},
        {"in both", {Current(), OnPath()}},
    };
    const std::vector<std::vector<std::string>> commands = {{"--version"}, {"--settings", Utf8(Settings()), "list"}};
    for (const Case& row : cases) {
        for (const fs::path& folder : row.folders) {
            Plant(folder);
        }
        for (const std::vector<std::string>& arguments : commands) {
            SCOPED_TRACE(std::string("planted ") + row.planted + ", arguments " + arguments.back());
            const kmtest::ProcessResult run = kmtest::RunProgramIn(copied, arguments, Current());
            EXPECT_EQ(PlantedLoads(), "") << "exit status " << run.status;
            EXPECT_NE(run.status, kPlantedExit);
            EXPECT_EQ(run.status, 1) << run.err;
            EXPECT_NE(run.err.find("kmhost.dll"), std::string::npos) << run.err;
            EXPECT_NE(run.err.find(Away().string()), std::string::npos) << "names the program's folder: " << run.err;
        }
        for (const fs::path& folder : {Current(), OnPath()}) {
            fs::remove(folder / L"kmhost.dll");
            fs::remove(folder / L"kmhost.dll.loaded");
        }
    }
}

TEST_F(DllPlanting, ProgramBesideItsDllsTakesThemAndLeavesThePlantedOnes)
{
    const fs::path installed = TestProgramFolder() / L"keymap.exe";
    Plant(Current());
    Plant(OnPath());
    const PathInFront path(OnPath());
    const std::vector<std::vector<std::string>> runs = {
        {"--version"},
        {"--settings", Utf8(Settings()), "--user", "tester", "init"},
        {"--settings", Utf8(Settings()), "--user", "tester", "list"},
    };
    for (const std::vector<std::string>& arguments : runs) {
        const kmtest::ProcessResult run = kmtest::RunProgramIn(installed, arguments, Current());
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(PlantedLoads(), "");
    }
}

}  // namespace

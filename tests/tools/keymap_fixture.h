// The keymap tool run as a process on a settings folder of the test's own,
// laid out by 'keymap init' from the sample, as the user "tester" unless the
// arguments name another.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/process_runner.h"
#include "tests/support/temp_folder.h"

namespace kmtest {

class KeymapFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        const ProcessResult init = Run({"init"});
        ASSERT_EQ(init.status, 0) << init.err;
    }

    // A command line with this test's settings folder and user.
    std::vector<std::string> WithFolder(std::vector<std::string> arguments) const
    {
        arguments.insert(arguments.begin(), {"--settings", Folder().string(), "--user", "tester"});
        return arguments;
    }

    ProcessResult Run(const std::vector<std::string>& arguments) const
    {
        return RunProgram(KM_KEYMAP_FILE_NAME, WithFolder(arguments));
    }

    // Runs a command that must succeed and gives its output.
    std::string Ok(const std::vector<std::string>& arguments) const
    {
        const ProcessResult result = Run(arguments);
        EXPECT_EQ(result.status, 0) << result.err;
        return result.out;
    }

    const std::filesystem::path& Temp() const { return m_temp.Path(); }
    std::filesystem::path Folder() const { return Temp() / "settings"; }
    std::filesystem::path UserFile(const std::string& user = "tester") const
    {
        return Folder() / "Users" / user / "Settings" / "Settings.ini";
    }
    std::filesystem::path FactoryFile() const { return Folder() / "All users" / "Settings" / "Settings.ini"; }

private:
    TempFolder m_temp;
};

}  // namespace kmtest

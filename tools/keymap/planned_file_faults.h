// Failures of the settings store's file calls that a failure test asks a
// run of the tool for, through the environment: KEYMAP_FAIL_FILE_CALLS
// lists "read:N" or "replace:N", separated by commas, and the Nth read or
// replacement of the user's settings file in this run (counted from 1)
// fails as a failure on disk would. Without the variable every call goes
// ahead and nothing is installed.
#pragma once

#include <filesystem>
#include <memory>

namespace keymap_tool {

class PlannedFileFaults {
public:
    // Installs the reference host's fault hook when the variable asks for any.
    explicit PlannedFileFaults(const std::filesystem::path& userFile);
    // Removes the hook again.
    ~PlannedFileFaults();
    PlannedFileFaults(const PlannedFileFaults&) = delete;
    PlannedFileFaults& operator=(const PlannedFileFaults&) = delete;

private:
    struct Plan;
    std::unique_ptr<Plan> m_plan;
};

}  // namespace keymap_tool

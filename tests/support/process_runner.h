// Runs a program that stands beside the running test program as a separate
// process and collects what it printed (lines ending in LF on every system)
// and its exit status.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kmtest {

struct ProcessResult {
    int status = -1;  // the exit status; -1 when the program could not run
    std::string out;  // standard output
    std::string err;  // standard error
};

ProcessResult RunProgram(const std::string& fileName, const std::vector<std::string>& arguments);

// Runs the program at that path, wherever it lies, in the working folder
// given, with the test process's environment.
ProcessResult RunProgramIn(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                           const std::filesystem::path& workingFolder);

// Starts the program once per argument list, all before waiting for any, so
// that the runs overlap; gives each run's result in the order of the lists.
std::vector<ProcessResult> RunProgramsTogether(const std::string& fileName,
                                               const std::vector<std::vector<std::string>>& argumentLists);

}  // namespace kmtest

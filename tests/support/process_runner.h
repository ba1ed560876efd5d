// Runs a program that stands beside the running test program as a separate
// process and collects what it printed (lines ending in LF on every system)
// and its exit status.
#pragma once

#include <string>
#include <vector>

namespace kmtest {

struct ProcessResult {
    int status = -1;  // the exit status; -1 when the program could not run
    std::string out;  // standard output
    std::string err;  // standard error
};

ProcessResult RunProgram(const std::string& fileName, const std::vector<std::string>& arguments);

}  // namespace kmtest

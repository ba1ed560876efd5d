// The keymap tool run as a process over a benchmark folder, as a user runs
// it, with what it printed: the commands that read the whole settings are
// measured from start to exit.
#pragma once

#include <string>
#include <vector>

#include "bench/settings_generator.h"

namespace kmbench {

struct ToolRun {
    int status = -1;  // the exit status; -1 when it did not start or end
    std::string out;  // standard output
};

// keymap --settings BASE --user bench ARGUMENTS..., from the folder of this
// program; standard error is dropped.
ToolRun RunKeymap(const BenchFolder& folder, const std::vector<std::string>& arguments);

}  // namespace kmbench

// The keymap tool run as a process over a benchmark folder, as a user runs
// it, with what it printed: the commands that read the whole settings are
// measured from start to exit.
#pragma once

#include <string>
#include <vector>

#include "bench/settings_generator.h"

namespace kmbench {

struct ToolRun {
    int status = -1;          // the exit status; -1 when it did not start or end
    std::string out;          // standard output
    long peakKilobytes = 0;   // the child's peak resident memory (VmHWM), as sampled
};

// keymap --settings BASE --user bench ARGUMENTS..., from the folder of this
// program; standard error is dropped.
ToolRun RunKeymap(const BenchFolder& folder, const std::vector<std::string>& arguments);

// A program of this program's folder (this one among them) with the
// arguments, its output kept in the folder's keymap-run.out as RunKeymap's.
ToolRun RunBeside(const std::string& program, const BenchFolder& folder, std::vector<std::string> arguments);

}  // namespace kmbench

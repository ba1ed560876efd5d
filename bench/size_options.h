// The options that both benchmark programs take: which module counts to
// measure, and how long the runs of one count may take at most.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kmbench {

struct SizeOptions {
    std::vector<std::size_t> sizes = {10, 100, 1000, 10000};
    double maxSeconds = 180;
};

// Takes --quick (sizes 10 and 100), --sizes=N,N,... and --max-seconds=S into
// the options; false when the argument is none of them.
bool TakeSizeOption(const std::string& arg, SizeOptions& options);

// Sorts the sizes and drops repeats; false, told on standard error, when
// none is left or one is below 3.
bool CheckSizes(SizeOptions& options);

}  // namespace kmbench

/*
 * Reads the shared options one argument at a time into SizeOptions, then brings the sizes into
 * order. CheckSizes belongs after the last argument, since a later size option replaces the whole
 * list.
 */
#include "bench/size_options.h"

#include <algorithm>
#include <cstdio>

namespace kmbench {

bool TakeSizeOption(const std::string& arg, SizeOptions& options)
{
    const std::string sizes = "--sizes=";
    const std::string maxSeconds = "--max-seconds=";
    if (arg == "--quick") {
        options.sizes = {10, 100};
    } else if (arg.rfind(sizes, 0) == 0) {
        options.sizes.clear();
        const std::string list = arg.substr(sizes.size());
        for (std::size_t at = 0; at < list.size();) {
            // For "10,100" the first comma is at 2, giving "10"; the next search finds none, so
            // the end at 6 gives "100". A field without a number makes stoul throw.
            const std::size_t comma = std::min(list.find(',', at), list.size());
            options.sizes.push_back(std::stoul(list.substr(at, comma - at)));
            at = comma + 1;
        }
    } else if (arg.rfind(maxSeconds, 0) == 0) {
        options.maxSeconds = std::stod(arg.substr(maxSeconds.size()));
    } else {
        return false;
    }
    return true;
}

bool CheckSizes(SizeOptions& options)
{
    // unique drops only neighbours, and front() must be the smallest.
    std::sort(options.sizes.begin(), options.sizes.end());
    options.sizes.erase(std::unique(options.sizes.begin(), options.sizes.end()), options.sizes.end());
    if (options.sizes.empty() || options.sizes.front() < 3) {
        std::fprintf(stderr, "kmbench: --sizes needs module counts of 3 or more\n");
        return false;
    }
    return true;
}

}  // namespace kmbench

// Timing without a benchmark framework: a step run again and again until
// the time spent reaches a minimum, and the mean time of one run.
#pragma once

#include <chrono>
#include <cstddef>

namespace kmbench {

struct Timing {
    double seconds = 0;  // mean per run
    std::size_t runs = 0;
};

// Runs step at least once and until minSeconds have passed in all; a step
// that returns false stops the timing (its run still counts). prepare runs
// before each step, untimed.
template <typename Prepare, typename Step>
Timing TimeRuns(double minSeconds, Prepare&& prepare, Step&& step)
{
    using Clock = std::chrono::steady_clock;
    Timing timing;
    double total = 0;
    do {
        prepare();
        const Clock::time_point start = Clock::now();
        const bool more = step();
        total += std::chrono::duration<double>(Clock::now() - start).count();
        ++timing.runs;
        if (!more) {
            break;
        }
    } while (total < minSeconds);
    timing.seconds = total / static_cast<double>(timing.runs);
    return timing;
}

template <typename Step>
Timing TimeRuns(double minSeconds, Step&& step)
{
    return TimeRuns(minSeconds, [] {}, step);
}

}  // namespace kmbench

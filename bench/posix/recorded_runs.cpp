/*
 * Sorts finished benchmark runs into passed, failed and skipped counts, keeps time and counters of
 * the passed ones under their function name for later lookup, then hands the whole batch to the
 * console reporter, so that aggregates and errors are printed too.
 */
#include "bench/posix/recorded_runs.h"

#include <unistd.h>

namespace kmbench {

RecordingReporter::RecordingReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

void RecordingReporter::ReportRuns(const std::vector<Run>& runs)
{
    for (const Run& run : runs) {
        if (run.run_type != Run::RT_Iteration) {
            continue;
        }
        if (run.error_occurred) {
            ++(run.error_message.rfind("skipped", 0) == 0 ? m_skipped : m_failed);
            continue;
        }
        ++m_passed;
        // Counted as passed, yet not stored: the division below needs at least one iteration.
        if (run.iterations == 0) {
            continue;
        }
        RecordedRun recorded;
        recorded.seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
        for (const auto& [name, counter] : run.counters) {
            recorded.counters[name] = counter.value;
        }
        // The registered name, without the "/iterations:1" that a fixed count adds.
        m_runs[run.run_name.function_name] = recorded;
    }
    ConsoleReporter::ReportRuns(runs);
}

std::optional<RecordedRun> RecordingReporter::Find(const std::string& name) const
{
    const auto found = m_runs.find(name);
    if (found == m_runs.end()) {
        return std::nullopt;
    }
    return found->second;
}

}  // namespace kmbench

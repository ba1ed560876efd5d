// The console reporter of Google Benchmark that also keeps every run's time
// and counters by name, for the ratios printed after the last benchmark and
// for benchmarks that decide from an earlier one's time.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kmbench {

struct RecordedRun {
    double seconds = 0;  // real time per iteration
    std::map<std::string, double> counters;
};

class RecordingReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal.
    RecordingReporter();

    void ReportRuns(const std::vector<Run>& runs) override;

    // The run of that name; nothing when it did not run or stopped with an error.
    std::optional<RecordedRun> Find(const std::string& name) const;

    // Benchmarks that ran and checked their results, that stopped on a wrong
    // result, and that were skipped (an error text starting with "skipped").
    std::size_t Passed() const { return m_passed; }
    std::size_t Failed() const { return m_failed; }
    std::size_t Skipped() const { return m_skipped; }

private:
    std::map<std::string, RecordedRun> m_runs;
    std::size_t m_passed = 0;
    std::size_t m_failed = 0;
    std::size_t m_skipped = 0;
};

}  // namespace kmbench

// Starting a helper program again when the system refuses it for a passing
// reason: Wine under load fails CreateProcessW now and then with error 1359
// (ERROR_INTERNAL_ERROR), and a later try succeeds. Only that error is tried
// again, so that a missing or broken program still fails at once.
#pragma once

#include <functional>
#include <string>

namespace kmtest {

inline constexpr unsigned long kStartRefusedUnderLoad = 1359;
inline constexpr int kStartTries = 5;
inline constexpr unsigned kStartPauseMilliseconds = 200;

struct StartOutcome {
    unsigned long error = 0;  // 0: started; else the last try's error code
    int tries = 0;
};

// Calls start (0 when started, else its error code) until it starts or fails
// with another error than kStartRefusedUnderLoad, at most kStartTries times,
// calling pause between two tries.
StartOutcome StartRetrying(const std::function<unsigned long()>& start, const std::function<void()>& pause);

// "cannot start PROGRAM: error 1359 after 5 tries", for a test's failure.
std::string StartFailure(const std::string& program, const StartOutcome& outcome);

}  // namespace kmtest

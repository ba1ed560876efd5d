#include "tests/support/start_retry.h"

namespace kmtest {

StartOutcome StartRetrying(const std::function<unsigned long()>& start, const std::function<void()>& pause)
{
    StartOutcome outcome;
    while (true) {
        outcome.error = start();
        ++outcome.tries;
        if (outcome.error != kStartRefusedUnderLoad || outcome.tries == kStartTries) {
            return outcome;
        }
        pause();
    }
}

std::string StartFailure(const std::string& program, const StartOutcome& outcome)
{
    return "cannot start " + program + ": error " + std::to_string(outcome.error) + " after " +
           std::to_string(outcome.tries) + (outcome.tries == 1 ? " try" : " tries");
}

}  // namespace kmtest

// The rule for starting a helper again, with starts that fail on demand: only
// the error that Wine gives under load is tried again, a few times, and the
// failure names the last error.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/start_retry.h"

namespace {

TEST(StartRetrying, TriesAgainOnlyWhileWineRefusesUnderLoad)
{
    constexpr unsigned long kRefused = kmtest::kStartRefusedUnderLoad;
    constexpr unsigned long kNotFound = 2;  // ERROR_FILE_NOT_FOUND
    const struct {
        std::vector<unsigned long> errors;  // per try; past the end every try starts
        unsigned long error;
        int tries;
    } cases[] = {
        {{}, 0, 1},
        {{kRefused}, 0, 2},
        {{kRefused, kRefused, kRefused, kRefused}, 0, 5},
        {{kRefused, kRefused, kRefused, kRefused, kRefused, kRefused}, kRefused, 5},
        {{kNotFound}, kNotFound, 1},
        {{kRefused, kNotFound}, kNotFound, 2},
    };
    for (std::size_t row = 0; row < std::size(cases); ++row) {
        SCOPED_TRACE(row);
        const auto& c = cases[row];
        std::size_t started = 0;
        int pauses = 0;
        const kmtest::StartOutcome outcome = kmtest::StartRetrying(
            [&] { return started < c.errors.size() ? c.errors[started++] : 0ul; }, [&] { ++pauses; });
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(outcome.tries, c.tries);
        EXPECT_EQ(pauses, c.tries - 1);
    }
}

TEST(StartRetrying, TheFailureNamesTheProgramAndTheErrorCode)
{
    EXPECT_EQ(kmtest::StartFailure("km_settings_writer.exe", {1359, 5}),
              "cannot start km_settings_writer.exe: error 1359 after 5 tries");
    EXPECT_EQ(kmtest::StartFailure("keymap.exe", {2, 1}), "cannot start keymap.exe: error 2 after 1 try");
}

}  // namespace

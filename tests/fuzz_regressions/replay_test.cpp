// Every saved input through the fuzz harness it belongs to, built with the
// ordinary compilers, so that no fault a fuzz run once found can come back
// unnoticed in any build, Windows included.
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>

#include "fuzz/differential_harness.h"
#include "fuzz/harness_failure.h"
#include "fuzz/reader_harness.h"
#include "fuzz/store_harness.h"
#include "tests/fuzz_regressions/saved_input.h"

namespace kmtest {

// Test names already say which input; a failure says it once more.
void PrintTo(const SavedInput& input, std::ostream* out)
{
    *out << input.name;
}

namespace {

struct HarnessFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void ThrowFailure(const std::string& message)
{
    throw HarnessFailure(message);
}

void Replay(const SavedInput& input)
{
    const unsigned char* const data = input.bytes.data();
    if (input.harness == "reader") {
        kmfuzz::RunReaderInput(data, input.bytes.size());
    } else if (input.harness == "differential") {
        kmfuzz::RunDifferentialInput(data, input.bytes.size());
    } else {
        kmfuzz::RunStoreInput(data, input.bytes.size());
    }
}

class FuzzRegressionTest : public ::testing::TestWithParam<SavedInput> {
protected:
    void SetUp() override { kmfuzz::SetFailureHandler(&ThrowFailure); }
    void TearDown() override { kmfuzz::SetFailureHandler(nullptr); }
};

TEST_P(FuzzRegressionTest, PassesItsHarness)
{
    try {
        Replay(GetParam());
    } catch (const HarnessFailure& failure) {
        ADD_FAILURE() << GetParam().name << ": " << failure.what();
    }
}

std::string CaseName(const ::testing::TestParamInfo<SavedInput>& info)
{
    std::string name = std::to_string(info.index) + "_" + info.param.name;
    for (char& ch : name) {
        const bool plain = (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
        ch = plain ? ch : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(SavedInputs, FuzzRegressionTest, ::testing::ValuesIn(SavedInputs()), CaseName);

TEST(FuzzRegressionInputs, EveryHarnessHasSavedInputs)
{
    for (const char* harness : {"reader", "differential", "store"}) {
        bool found = false;
        for (const SavedInput& input : SavedInputs()) {
            found = found || input.harness == harness;
        }
        EXPECT_TRUE(found) << harness;
    }
}

}  // namespace
}  // namespace kmtest

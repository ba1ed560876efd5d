// The inputs that the replay runs through the fuzz harnesses: every input
// that ever made a harness fail (inputs/<harness>/), and the seed corpora of
// fuzz/corpus/<harness>/. The build embeds their bytes (embed_inputs.cmake),
// so that the test program needs no file at run time, under Wine neither.
#pragma once

#include <string>
#include <vector>

namespace kmtest {

struct SavedInput {
    std::string harness;  // "reader", "differential" or "store"
    std::string name;     // where it comes from, e.g. "inputs/store/owner_with_equals"
    std::vector<unsigned char> bytes;
};

const std::vector<SavedInput>& SavedInputs();

}  // namespace kmtest

// A run of registrations and unregistrations with the list order each one
// leaves: modules stand ahead of the top layer in registration order, and a
// new module fills the first gap. Both managers must follow it.
#pragma once

#include <string>
#include <vector>

namespace kmtest {

struct RegistrationStep {
    bool registers;
    const char* name;
    std::vector<std::string> expected;
};

inline const std::vector<RegistrationStep>& RegistrationSteps()
{
    static const std::vector<RegistrationStep> steps = {
        {true, "A", {"A", "TopLayer"}},
        {true, "B", {"A", "B", "TopLayer"}},
        {true, "C", {"A", "B", "C", "TopLayer"}},
        {false, "B", {"A", "C", "TopLayer"}},
        {true, "D", {"A", "D", "C", "TopLayer"}},
        {false, "A", {"D", "C", "TopLayer"}},
        {true, "E", {"E", "D", "C", "TopLayer"}},
    };
    return steps;
}

}  // namespace kmtest

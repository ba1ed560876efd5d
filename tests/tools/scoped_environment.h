// An environment variable of the test process set for a while, so that the
// programs the test starts meanwhile inherit it.
#pragma once

#include <optional>
#include <string>

namespace kmtest {

class ScopedEnvironment {
public:
    // Sets the variable (ASCII name and value).
    ScopedEnvironment(std::string name, const std::string& value);
    ~ScopedEnvironment();  // removes it again
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string m_name;
};

}  // namespace kmtest

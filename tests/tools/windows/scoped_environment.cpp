#include "tests/tools/scoped_environment.h"

#include <utility>

#include "platform/win32.h"

namespace kmtest {

// The programs that the test starts inherit the process's environment block.
ScopedEnvironment::ScopedEnvironment(std::string name, const std::string& value) : m_name(std::move(name))
{
    SetEnvironmentVariableA(m_name.c_str(), value.c_str());
}

ScopedEnvironment::~ScopedEnvironment() { SetEnvironmentVariableA(m_name.c_str(), nullptr); }

}  // namespace kmtest

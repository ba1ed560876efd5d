#include "tests/tools/scoped_environment.h"

#include <cstdlib>
#include <utility>

namespace kmtest {

ScopedEnvironment::ScopedEnvironment(std::string name, const std::string& value) : m_name(std::move(name))
{
    setenv(m_name.c_str(), value.c_str(), 1);
}

ScopedEnvironment::~ScopedEnvironment() { unsetenv(m_name.c_str()); }

}  // namespace kmtest

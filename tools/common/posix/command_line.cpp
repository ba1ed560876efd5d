#include "tools/common/utf8_text.h"

#include <cstdlib>

namespace kmtools {

// Arguments and environment already come as the bytes the user typed; the
// terminal decides their encoding, which is UTF-8 here.
std::vector<std::string> Utf8Arguments(int argc, char** argv)
{
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

std::optional<std::string> Utf8Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

void UseUtf8Console() {}

}  // namespace kmtools

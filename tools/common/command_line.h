// The program's arguments and environment as UTF-8 text on every system.
// Windows hands a narrow main() its arguments in the ANSI code page, which
// cannot hold every folder name; the wide originals can.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kmtools {

// The arguments after the program's name.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// An environment variable's value; nothing when it is unset.
std::optional<std::string> Utf8Environment(const char* name);

// Makes a console show the UTF-8 that the program prints; pipes and files
// get the bytes as they are on every system.
void UseUtf8Console();

}  // namespace kmtools

// The peer that a host would pick instead of the key mapper's reader: inih
// (Debian's libinih) parsing both settings files into a map of values, then
// the same lookups that loading the key maps makes, entries decoded.
//
// Debian builds inih with its default line limit of 200 bytes, fixed in the
// shared library, and a list line of 20 entries is longer. So the parse runs
// through ini_parse_stream with a reader that joins the pieces of a long line
// onto the value that inih took from its first piece and hands inih a blank
// line for the rest (putting back the blanks that inih trims off a piece's
// end); everything else is inih's own parsing.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "bench/settings_generator.h"

namespace kmbench {

struct InihLoad {
    bool parsed = false;
    std::size_t assignments = 0;  // decoded from the tables that loading takes
};

InihLoad LoadWithInih(const BenchFolder& folder, const std::vector<std::string>& keyMaps);

}  // namespace kmbench

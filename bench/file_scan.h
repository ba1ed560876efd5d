// The floor of any load: both settings files read with one read each and
// passed over once with memchr, counting lines.
#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

namespace kmbench {

// The number of line ends in the files; 0 for a file that cannot be read.
std::size_t ScanLines(const std::vector<std::filesystem::path>& files);

}  // namespace kmbench

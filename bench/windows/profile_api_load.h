// The system's own profile API as the peer of the key mapper's settings
// reader and the host's store: every value read (or written) on its own with
// GetPrivateProfileStringW (WritePrivateProfileStringW), as a host without the
// key mapper would keep its shortcuts in the same files.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "bench/settings_generator.h"

namespace kmbench {

// The lookups that loading the key maps makes: per key map and modifier the
// user's count, its list when the count is not 0, else the factory's count
// and list; entries decoded. Gives the number of assignments loaded.
std::size_t LoadWithProfileApi(const BenchFolder& folder, const std::vector<std::string>& keyMaps);

// Writes all sixteen values of the key map's user section, as a save of one
// key map does; false when the system refused one.
bool SaveWithProfileApi(const BenchFolder& folder, const ExpectedKeyMap& map);

}  // namespace kmbench

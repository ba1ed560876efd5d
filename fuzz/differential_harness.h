// The profile cache against the settings store: two well-formed settings
// files built from the input (settings_file_builder.h), each value line read
// through the cache and straight from the store, and a key map loaded with
// the cache on and off. Both must give the same value for every name and
// kind, and the same tables in the same order; any difference stops the run.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kmfuzz {

void RunDifferentialInput(const std::uint8_t* data, std::size_t size);

}  // namespace kmfuzz

// The benchmark's guard against a fast wrong result: a sample of the loaded
// key maps compared, key by key, with what the generator wrote.
#pragma once

#include <cstddef>
#include <string>

#include "bench/settings_generator.h"

class CKeyMapManager;

namespace kmbench {

struct CheckResult {
    bool ok = true;
    std::size_t probes = 0;  // lookups made
    std::string problem;     // the first mismatch, when not ok
};

// Asks GetCmdFromVKeyCode, in every modifier table, for each key that the
// generator assigned and for keys it left free, in the first, a middle and
// the last module, about ten more spread over the list, and the top layer
// (whose lookups must also name the owning module).
CheckResult CheckLoaded(CKeyMapManager& keys, const GeneratedSettings& expected);

}  // namespace kmbench

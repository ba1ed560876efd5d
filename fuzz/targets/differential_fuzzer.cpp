// libFuzzer entry of the differential harness (fuzz/differential_harness.h).
#include <cstddef>
#include <cstdint>

#include "fuzz/differential_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kmfuzz::RunDifferentialInput(data, size);
    return 0;
}

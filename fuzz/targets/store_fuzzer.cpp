// libFuzzer entry of the store harness (fuzz/store_harness.h).
#include <cstddef>
#include <cstdint>

#include "fuzz/store_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kmfuzz::RunStoreInput(data, size);
    return 0;
}

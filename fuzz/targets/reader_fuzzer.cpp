// libFuzzer entry of the reader harness (fuzz/reader_harness.h).
#include <cstddef>
#include <cstdint>

#include "fuzz/reader_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kmfuzz::RunReaderInput(data, size);
    return 0;
}

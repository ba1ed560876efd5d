#include "bench/posix/heap_in_use.h"

#include <malloc.h>

namespace kmbench {

std::size_t HeapBytesInUse()
{
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

}  // namespace kmbench

// The bytes of the process's heap in use, as the C library's allocator
// counts them (mallinfo2: blocks of its arenas and blocks it mapped on their
// own). Every heap block of the key mapper and the reference host goes
// through it: operator new (which the program replaces with malloc), and
// HeapAlloc, which the POSIX stand-in serves from malloc and calloc.
#pragma once

#include <cstddef>

namespace kmbench {

std::size_t HeapBytesInUse();

}  // namespace kmbench

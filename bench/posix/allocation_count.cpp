#include "bench/posix/allocation_count.h"

#include <cstdlib>
#include <new>

namespace kmbench {

namespace {

// One thread calls the key mapper, as a host's user-interface thread does;
// the counters need no atomics.
CallSide g_side = CallSide::None;
AllocationCounts g_counts;

void Count()
{
    if (g_side == CallSide::Library) {
        ++g_counts.library;
    } else if (g_side == CallSide::Host) {
        ++g_counts.host;
    }
}

void* Allocate(std::size_t size)
{
    Count();
    if (void* block = std::malloc(size ? size : 1)) {
        return block;
    }
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment)
{
    Count();
    const auto align = static_cast<std::size_t>(alignment);
    const std::size_t rounded = (size + align - 1) / align * align;
    if (void* block = std::aligned_alloc(align, rounded ? rounded : align)) {
        return block;
    }
    throw std::bad_alloc();
}

}  // namespace

AllocationCounts CountedAllocations() { return g_counts; }

CallScope::CallScope(CallSide side) : m_outer(g_side) { g_side = side; }

CallScope::~CallScope() { g_side = m_outer; }

}  // namespace kmbench

// The replaced global allocation functions, every form of them, so that no
// block from another allocator (a sanitizer's, say) meets these deletes.
void* operator new(std::size_t size) { return kmbench::Allocate(size); }
void* operator new[](std::size_t size) { return kmbench::Allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return kmbench::AllocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return kmbench::AllocateAligned(size, alignment);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    kmbench::Count();
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try {
        return kmbench::AllocateAligned(size, alignment);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept
{
    return operator new(size, alignment, tag);
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free(block); }

// Heap allocations of the process, told apart by who asked: the key mapper,
// or the host's services that it calls. The benchmark program replaces the
// global operator new, which the shared libraries bind to as well; calls that
// enter the key mapper mark their scope with LibraryCall, and the host's
// command service, as the key mapper reaches it, marks its own (HostCall).
#pragma once

#include <cstdint>

namespace kmbench {

struct AllocationCounts {
    std::uint64_t library = 0;
    std::uint64_t host = 0;
};

// True when the dynamic linker binds the host's command service to the
// program's marking definitions, without which host allocations would count
// as the key mapper's.
bool HostCallsInterposed();

// Allocations counted so far (outside any marked scope nothing is counted).
AllocationCounts CountedAllocations();

enum class CallSide { None, Library, Host };

// Marks a scope as the key mapper's or the host's; scopes nest, the inner one counts.
class CallScope {
public:
    explicit CallScope(CallSide side);
    ~CallScope();
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

private:
    CallSide m_outer;
};

}  // namespace kmbench

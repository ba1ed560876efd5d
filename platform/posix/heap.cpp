#include "platform/win32.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The one heap there is; its handle only has to be distinct from null.
int g_processHeap = 0;

}  // namespace

extern "C" {

HANDLE WINAPI GetProcessHeap(void)
{
    return &g_processHeap;
}

LPVOID WINAPI HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes)
{
    if (hHeap == nullptr) {
        return nullptr;
    }
    // A request of 0 bytes still gives a block of its own, as on Windows.
    const SIZE_T size = std::max<SIZE_T>(dwBytes, 1);
    return (dwFlags & HEAP_ZERO_MEMORY) != 0 ? std::calloc(1, size) : std::malloc(size);
}

BOOL WINAPI HeapFree(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem)
{
    static_cast<void>(hHeap);
    static_cast<void>(dwFlags);
    std::free(lpMem);
    return TRUE;
}

}  // extern "C"

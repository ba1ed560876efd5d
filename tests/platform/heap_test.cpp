/*
 * Takes blocks from the process heap with HeapAlloc and gives them back with HeapFree, checking
 * fresh contents, writability, the addresses of zero-byte blocks and the result of freeing null.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/win32.h"

namespace {

TEST(ProcessHeap, ZeroedBlocksAreZeroAndEveryBlockIsWritable)
{
    constexpr SIZE_T kSize = 4096;
    for (const DWORD flags : {DWORD{0}, DWORD{HEAP_ZERO_MEMORY}}) {
        SCOPED_TRACE(flags);
        auto* block = static_cast<unsigned char*>(HeapAlloc(GetProcessHeap(), flags, kSize));
        ASSERT_NE(nullptr, block);
        if (flags == HEAP_ZERO_MEMORY) {
            EXPECT_TRUE(std::all_of(block, block + kSize, [](unsigned char byte) { return byte == 0; }));
        }
        // Runs after the zero check, which it would spoil, and touches all 4096 bytes to show the
        // whole block is usable.
        std::memset(block, 0xA5, kSize);
        EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, block));
    }
}

TEST(ProcessHeap, EmptyBlocksAreDistinctAndFreeingNullSucceeds)
{
    void* first = HeapAlloc(GetProcessHeap(), 0, 0);
    void* second = HeapAlloc(GetProcessHeap(), 0, 0);
    ASSERT_NE(nullptr, first);
    EXPECT_NE(first, second);
    EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, first));
    EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, second));
    EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, nullptr));
}

}  // namespace

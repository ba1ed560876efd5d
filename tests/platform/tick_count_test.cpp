/*
 * Reads the tick count in a tight loop, where each step must be under a second, then checks its
 * advance across a sleep.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/win32.h"

namespace {

TEST(TickCount, NeverGoesBackAndFollowsTheClock)
{
    const DWORD start = GetTickCount();
    DWORD previous = start;
    for (int read = 0; read < 10000; ++read) {
        const DWORD now = GetTickCount();
        // Unsigned differences stay right across the 32-bit wrap.
        ASSERT_LT(now - previous, 1000U) << "went back from " << previous << " to " << now;
        previous = now;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const DWORD elapsed = GetTickCount() - start;
    // The 10 ms of slack allows for the counter's coarse steps.
    EXPECT_GE(elapsed, 90U);
    EXPECT_LT(elapsed, 10000U);
}

}  // namespace

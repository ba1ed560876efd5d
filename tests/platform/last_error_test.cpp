#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/win32.h"

namespace {

// Starting and joining a thread may itself change the last error on Windows,
// so the two threads compare their values while both run, handing over the
// turn through atomics alone.
TEST(LastError, BelongsToTheCallingThread)
{
    std::atomic<int> turn{0};
    DWORD otherAtStart = 1;
    DWORD otherAfterMainSet = 0;
    std::thread other([&] {
        otherAtStart = GetLastError();
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        turn = 1;
        while (turn.load() != 2) {
        }
        otherAfterMainSet = GetLastError();
        turn = 3;
    });
    while (turn.load() != 1) {
    }
    SetLastError(ERROR_INVALID_FLAGS);
    turn = 2;
    while (turn.load() != 3) {
    }
    const DWORD mainAfterOtherSet = GetLastError();
    other.join();

    EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), otherAtStart);
    EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), otherAfterMainSet);
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_FLAGS), mainAfterOtherSet);
}

}  // namespace

#include "refhost/settings/settings_lock.h"

#include <algorithm>
#include <thread>

#include "host/utility_library.h"

namespace refhost::settings {

namespace {

// Short enough that a writer barely notices a lock held for one save, long
// enough that a writer waiting the whole time costs nothing.
constexpr std::chrono::milliseconds kRetryPause{20};

}  // namespace

void TraceGivingUp(const WideString& lockPath, std::chrono::milliseconds patience)
{
    const auto seconds = static_cast<unsigned>(std::chrono::duration_cast<std::chrono::seconds>(patience).count());
    wPrintf(10, 2, TEXT("Settings store: %s is locked by another program; gave up after %u s\r\n"), lockPath.c_str(),
            seconds);
}

WaitedLock AcquireSettingsLock(const WideString& lockPath, std::chrono::milliseconds patience)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        LockAttempt attempt = ExclusiveFileLock::TryAcquire(lockPath);
        if (!attempt.busy) {
            return WaitedLock{std::move(attempt.lock), false};
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            return WaitedLock{std::nullopt, true};
        }
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kRetryPause, deadline - now));
    }
}

}  // namespace refhost::settings

// The wait of a settings writer for the lock file of a settings file.
#pragma once

#include <chrono>
#include <optional>

#include "refhost/file_system.h"

namespace refhost::settings {

// How long a writer waits for a lock that another program holds.
constexpr std::chrono::seconds kLockPatience{10};

struct WaitedLock {
    std::optional<ExclusiveFileLock> lock;  // set when held
    bool timedOut = false;                  // not held because another holder kept it for the whole wait
};

// Takes the lock of lockPath, trying again in short pauses while another
// holder has it, for at most patience.
WaitedLock AcquireSettingsLock(const WideString& lockPath, std::chrono::milliseconds patience = kLockPatience);

// The trace line of a writer that gave up waiting for lockPath. Send it
// holding none of the store's guards: the host's trace sink may use the store.
void TraceGivingUp(const WideString& lockPath, std::chrono::milliseconds patience = kLockPatience);

}  // namespace refhost::settings

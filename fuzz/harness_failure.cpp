/*
 * Holds the process-wide failure handler; without one, a failure prints its message and traps.
 */
#include "fuzz/harness_failure.h"

#include <cstdio>
#include <cstdlib>

namespace kmfuzz {

namespace {

FailureHandler g_handler = nullptr;

}  // namespace

void SetFailureHandler(FailureHandler handler)
{
    g_handler = handler;
}

void Fail(const std::string& message)
{
    // A handler that returns falls through to the trap, so callers never resume.
    if (g_handler != nullptr) {
        g_handler(message);
    }
    std::fprintf(stderr, "harness failure: %s\n", message.c_str());
    std::fflush(stderr);
    __builtin_trap();
}

}  // namespace kmfuzz

// How a harness reports a broken expectation. A fuzz target stops at once so
// that libFuzzer keeps the input; the regression tests install a handler that
// throws, so one failing input fails one test case with the message.
#pragma once

#include <string>

namespace kmfuzz {

using FailureHandler = void (*)(const std::string& message);

// Null restores the default: print the message and trap.
void SetFailureHandler(FailureHandler handler);

// Reports the failure; returns only by an exception of the handler.
[[noreturn]] void Fail(const std::string& message);

// describe() gives the message; it runs only when the expectation is broken.
template <typename Describe>
void Check(bool holds, Describe&& describe)
{
    if (!holds) {
        Fail(describe());
    }
}

inline void Check(bool holds, const char* message)
{
    if (!holds) {
        Fail(message);
    }
}

}  // namespace kmfuzz

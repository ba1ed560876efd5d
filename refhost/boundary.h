// Exported functions never let an exception out to the caller: the body runs
// here and any exception becomes the function's failure result.
#pragma once

#include <utility>

namespace refhost {

template <typename Result, typename Body>
Result CallGuarded(Result onFailure, Body&& body) noexcept
{
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        return onFailure;
    }
}

template <typename Body>
void CallGuarded(Body&& body) noexcept
{
    try {
        std::forward<Body>(body)();
    } catch (...) {
        // Nothing to report to: the caller expects no result.
    }
}

}  // namespace refhost

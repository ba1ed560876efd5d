// Reading back a text that the code under test wrote into a buffer: only up
// to the buffer's end, so that a missing terminator fails the test instead of
// making it read past the buffer.
#pragma once

#include <algorithm>
#include <optional>

#include "tests/support/temp_folder.h"

namespace kmtest {

// The text before the first terminator in [begin, end); nothing without one.
inline std::optional<WideString> TerminatedText(const WCHAR* begin, const WCHAR* end)
{
    const WCHAR* const terminator = std::find(begin, end, WCHAR(0));
    if (terminator == end) {
        return std::nullopt;
    }
    return WideString(begin, terminator);
}

}  // namespace kmtest

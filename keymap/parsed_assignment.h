// One assignment as read from a stored list.
#pragma once

#include <cstddef>

#include "platform/win32.h"

namespace keymap {

template <class Stored>
struct ParsedAssignment {
    DWORD key;
    Stored value;
    std::size_t length;  // characters to the next entry
};

}  // namespace keymap

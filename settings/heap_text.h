// Ownership of a text that the host allocated on the process heap for us,
// such as the file contents that ReadStringFromFileA returns.
#pragma once

#include <memory>

#include "platform/win32.h"

namespace kmsettings {

struct ProcessHeapFree {
    void operator()(char* text) const noexcept { HeapFree(GetProcessHeap(), 0, text); }
};

using HeapText = std::unique_ptr<char, ProcessHeapFree>;

}  // namespace kmsettings

/*
 * Fits a name of any length into a caller's fixed buffer.
 */
#include "keymap/wide_text.h"

#include <algorithm>

namespace keymap {

void CopyNameToBuffer(WideView name, WCHAR* buffer, UINT capacity) noexcept
{
    // Returning here also keeps capacity - 1u below from wrapping round to the largest UINT.
    if (buffer == nullptr || capacity == 0) {
        return;
    }
    const std::size_t copied = std::min<std::size_t>(name.size(), capacity - 1u);
    std::copy_n(name.data(), copied, buffer);
    std::fill(buffer + copied, buffer + capacity, WCHAR(0));
}

}  // namespace keymap

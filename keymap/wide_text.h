// Wide text as the key maps keep it, and the copy into a caller's name buffer.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32.h"

namespace keymap {

using WideString = std::basic_string<WCHAR>;
using WideView = std::basic_string_view<WCHAR>;

// A caller's terminated text, or an empty one for null.
inline WideString CopyText(const WCHAR* text)
{
    return text ? WideString(text) : WideString();
}

// Writes name into a caller's buffer of capacity characters, always terminated
// when capacity is not 0: a name that does not fit is cut one character short
// of the capacity; otherwise the rest of the buffer is filled with zeros.
// Nothing is written for a null buffer or a capacity of 0. Never allocates.
void CopyNameToBuffer(WideView name, WCHAR* buffer, UINT capacity) noexcept;

}  // namespace keymap

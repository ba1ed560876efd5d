// Wide text as the reference host keeps it internally.
#pragma once

#include <string>

#include "platform/win32.h"

namespace refhost {

using WideString = std::basic_string<WCHAR>;

// A caller's terminated text, or an empty one for null.
inline WideString CopyText(const WCHAR* text)
{
    return text ? WideString(text) : WideString();
}

}  // namespace refhost

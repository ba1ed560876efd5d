// What a value text of the settings files can hold: the one rule that the key
// map layer (for the owner names of global entries) and the settings store
// (for every text it writes) both apply, so that nothing the library accepts
// is refused when it is saved.
//
// A text stands on one line after "NAME=" and is read up to the line's end;
// the profile cache copies a file up to its first NUL. So CR, LF and NUL are
// the characters a text cannot hold. Every other character must also be held
// exactly by code page 1252 (checked by the conversion to the file's bytes).
#pragma once

#include <algorithm>
#include <string_view>

#include "platform/win32.h"

namespace kmsettings {

constexpr bool IsStorableTextChar(WCHAR ch)
{
    return ch != WCHAR('\r') && ch != WCHAR('\n') && ch != WCHAR('\0');
}

constexpr bool HoldsOnlyStorableTextChars(std::basic_string_view<WCHAR> text)
{
    return std::all_of(text.begin(), text.end(), IsStorableTextChar);
}

}  // namespace kmsettings

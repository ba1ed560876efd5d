// What the settings store refuses to write or look up, so that no name or text
// can break a line, open a section or change the meaning of another line.
// Code page 1252 exactness is checked by the conversion (code_page_1252.h).
#pragma once

#include <string_view>

#include "platform/win32.h"

namespace refhost::settings {

// Not empty; no '[', ']', CR or LF.
bool IsSafeSectionName(std::basic_string_view<WCHAR> name);

// Not empty; no '[', ']', '=', blank, tab, CR or LF.
bool IsSafeValueName(std::basic_string_view<WCHAR> name);

// No CR, LF or NUL: the rule that the library applies to the texts it saves
// (settings/storable_text.h). A text stands after "NAME=" to the line's end, so
// blanks, tabs and '=' in it are plain text, also where they look like
// "NAME=" of another value: a value is named only where a line begins.
bool IsSafeText(std::basic_string_view<WCHAR> text);

}  // namespace refhost::settings

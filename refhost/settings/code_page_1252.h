// Exact conversions between wide text and code page 1252, the encoding of the
// settings files, as the store makes them: over the stored format's own
// conversions (stored_format/stored_text.h), into texts of their own, and
// checked once more on the way back before anything is written.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/win32.h"
#include "refhost/wide_string.h"

namespace refhost::settings {

using refhost::WideString;
using WideView = std::basic_string_view<WCHAR>;

// The text in code page 1252, or nothing when the code page cannot hold every
// character exactly: no best fit, no default character, so two different
// names never become one.
std::optional<std::string> ToCodePage1252(WideView text);

// Code page 1252 bytes as wide text; nothing when the conversion fails.
std::optional<WideString> FromCodePage1252(std::string_view bytes);

}  // namespace refhost::settings

// How the store's two kinds of value travel between the caller's memory and
// the text of a settings file: kind 0 a 32-bit number as upper-case
// hexadecimal digits, kind 1 a wide text as its code page 1252 bytes.
// Caller memory is copied byte-wise, so no alignment is assumed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/win32.h"

namespace refhost::settings {

// The file text of a caller's value, or nothing when it is refused: kind 0
// needs a number at data and size 4; kind 1 a text of size characters that
// stored_format/stored_text.h takes into a value and code page 1252 holds exactly.
std::optional<std::string> EncodeValue(DWORD kind, const void* data, DWORD size);

// Whether a buffer of size bytes can take a value of the kind at all.
bool BufferCanHold(DWORD kind, DWORD size);

// Writes the value into buffer (size bytes; BufferCanHold is true): kind 0 its
// number, read as the profile cache reads it; kind 1 its text cut to the
// longest prefix that fits, and terminated. False when the text cannot be converted.
bool DeliverValue(DWORD kind, std::string_view value, void* buffer, DWORD size);

}  // namespace refhost::settings

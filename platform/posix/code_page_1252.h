// Windows code page 1252 (Western European), with Windows' own table.
#pragma once

#include <string_view>

#include "platform/posix/output_buffer.h"
#include "platform/win32.h"

namespace kmplatform {

// Writes text in code page 1252, character by character; one without a byte of
// its own becomes defaultByte. True when that happened. Nothing is replaced by
// a look-alike.
bool EncodeCp1252(std::basic_string_view<WCHAR> text, OutputBuffer<char>& output, char defaultByte) noexcept;

// Every byte has a character; the five bytes that the code page leaves free
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the control characters of the same number.
void DecodeCp1252(std::string_view bytes, OutputBuffer<WCHAR>& output) noexcept;

}  // namespace kmplatform

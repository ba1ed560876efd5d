// Reading a number the way the format "%x" scans it.
#pragma once

#include <optional>
#include <string_view>

#include "platform/win32.h"

namespace keyboard {

// Skips leading white space, takes an optional sign and an optional "0x" or
// "0X", then hexadecimal digits in either case up to the first other
// character; a '-' negates the value. The value modulo 2^32, or nothing when
// no digit was read.
std::optional<DWORD> ScanHexNumber(std::basic_string_view<WCHAR> text) noexcept;

}  // namespace keyboard

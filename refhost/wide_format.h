// The formatter of the host's trace lines.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "refhost/wide_string.h"

namespace refhost {

// Longest trace line in characters, terminator included; longer output is cut.
constexpr std::size_t kTraceLineCapacity = 1024;

// Formats one line. Conversions, each with an optional '-' (left-justify), '0'
// (zero fill) and a width: %s takes a WCHAR text (null prints "(null)"), %d an
// int, %u %x %X an unsigned int; %% prints '%'. Any other conversion is copied
// as written and takes no argument.
WideString FormatWide(const WCHAR* format, std::va_list arguments);

}  // namespace refhost

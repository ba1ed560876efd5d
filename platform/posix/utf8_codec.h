// UTF-8 from and to the 16-bit WCHAR text, with Windows' treatment of
// malformed input.
#pragma once

#include <string_view>

#include "platform/posix/output_buffer.h"
#include "platform/win32.h"

namespace kmplatform {

// Writes text as UTF-8. An unpaired surrogate becomes U+FFFD, or, with
// rejectInvalid, ends the conversion with false.
bool EncodeUtf8(std::basic_string_view<WCHAR> text, OutputBuffer<char>& output, bool rejectInvalid) noexcept;

// Reads UTF-8 into WCHARs. Each malformed sequence (its longest valid start,
// or a single byte) becomes U+FFFD, or, with rejectInvalid, ends the
// conversion with false. Overlong forms, surrogates and code points beyond
// U+10FFFF are malformed.
bool DecodeUtf8(std::string_view bytes, OutputBuffer<WCHAR>& output, bool rejectInvalid) noexcept;

}  // namespace kmplatform

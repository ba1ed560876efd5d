// Hands a value found in a settings text to the caller's buffer in the form
// the store delivers it, so that a read answers alike from memory or from the
// store. Both return 1 when the value was delivered and 0 otherwise.
#pragma once

#include <string_view>

#include "platform/win32.h"

namespace settings {

// A NUL-terminated wide text of at most bufferSize / 2 characters, terminator
// included. A longer value is cut to the longest prefix that fits; a buffer
// that cannot hold even the terminator receives nothing.
LONG DeliverText(std::string_view value, void* buffer, DWORD bufferSize);

// The value read as a hexadecimal number into a DWORD; a value without digits
// delivers 0. Nothing is written to a buffer smaller than a DWORD.
LONG DeliverNumber(std::string_view value, void* buffer, DWORD bufferSize);

}  // namespace settings

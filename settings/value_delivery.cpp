/*
 * Writes a value's bytes into the caller's buffer, as wide text or as a DWORD, after checking that
 * the buffer can take the result.
 */
#include "settings/value_delivery.h"

#include <algorithm>
#include <cstring>

#include "stored_format/hex_numbers.h"
#include "stored_format/stored_text.h"

namespace settings {

LONG DeliverText(std::string_view value, void* buffer, DWORD bufferSize)
{
    const DWORD capacity = bufferSize / DWORD{sizeof(WCHAR)};
    if (buffer == nullptr || capacity == 0) {
        return 0;
    }
    auto* const text = static_cast<WCHAR*>(buffer);
    // One character is kept for the terminator: a 10-byte buffer has capacity 5, so an 8-byte
    // value is cut to 4 characters.
    const std::size_t count = std::min<std::size_t>(value.size(), capacity - 1);
    if (!stored_format::DecodeStoredText(value.substr(0, count), text)) {
        // A failed conversion leaves the caller an empty text, not a partial one.
        text[0] = 0;
        return 0;
    }
    text[count] = 0;
    return 1;
}

LONG DeliverNumber(std::string_view value, void* buffer, DWORD bufferSize)
{
    if (buffer == nullptr || bufferSize < sizeof(DWORD)) {
        return 0;
    }
    const DWORD number = stored_format::ReadStoredNumber(value);
    // memcpy: the store's callers may hand any byte buffer of that size.
    std::memcpy(buffer, &number, sizeof number);
    return 1;
}

}  // namespace settings

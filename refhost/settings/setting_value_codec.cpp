/*
 * Converts values between raw caller memory and settings file text, with one path for numbers and
 * one for text. EncodeValue checks its own input, while DeliverValue relies on BufferCanHold
 * having accepted the same kind and size first. Text size is counted in characters when encoding
 * but in bytes when delivering.
 */
#include "refhost/settings/setting_value_codec.h"

#include <algorithm>
#include <cstring>

#include "host/settings_store.h"
#include "refhost/settings/code_page_1252.h"
#include "stored_format/hex_numbers.h"
#include "stored_format/stored_text.h"

namespace refhost::settings {

namespace {

std::optional<std::string> EncodeText(const void* data, DWORD length)
{
    // length counts characters, so data must provide length times sizeof(WCHAR) readable bytes;
    // zero gives an empty text.
    WideString text(length, WCHAR(0));
    std::memcpy(text.data(), data, std::size_t{length} * sizeof(WCHAR));
    if (!stored_format::HoldsOnlyStorableTextChars(text)) {
        return std::nullopt;
    }
    return ToCodePage1252(text);
}

bool DeliverText(std::string_view value, void* buffer, DWORD size)
{
    const std::size_t capacity = size / sizeof(WCHAR);  // room for the terminator at least
    // The cut can precede the conversion because each byte becomes one character. With 2-byte
    // characters, a size of 9 gives capacity 4, so "Hello" arrives as "Hel" plus terminator. A
    // capacity of zero would wrap here, which BufferCanHold rules out.
    const std::optional<WideString> text = FromCodePage1252(value.substr(0, capacity - 1));
    if (!text) {
        return false;
    }
    const std::size_t count = std::min(text->size(), capacity - 1);
    const WCHAR terminator = 0;
    std::memcpy(buffer, text->data(), count * sizeof(WCHAR));
    std::memcpy(static_cast<char*>(buffer) + count * sizeof(WCHAR), &terminator, sizeof terminator);
    return true;
}

}  // namespace

std::optional<std::string> EncodeValue(DWORD kind, const void* data, DWORD size)
{
    if (data == nullptr) {
        return std::nullopt;
    }
    if (kind == SETTINGS_KIND_NUMBER && size == sizeof(DWORD)) {
        DWORD number = 0;
        std::memcpy(&number, data, sizeof number);
        return stored_format::FormatStoredNumber(number);
    }
    if (kind == SETTINGS_KIND_TEXT) {
        return EncodeText(data, size);
    }
    return std::nullopt;
}

bool BufferCanHold(DWORD kind, DWORD size)
{
    return (kind == SETTINGS_KIND_NUMBER && size >= sizeof(DWORD)) ||
           (kind == SETTINGS_KIND_TEXT && size >= sizeof(WCHAR));
}

bool DeliverValue(DWORD kind, std::string_view value, void* buffer, DWORD size)
{
    if (kind == SETTINGS_KIND_NUMBER) {
        const DWORD number = stored_format::ReadStoredNumber(value);
        // Writes only the number's own bytes, even into a larger buffer.
        std::memcpy(buffer, &number, sizeof number);
        return true;
    }
    return DeliverText(value, buffer, size);
}

}  // namespace refhost::settings

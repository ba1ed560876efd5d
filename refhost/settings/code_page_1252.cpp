#include "refhost/settings/code_page_1252.h"

#include <algorithm>

#include "stored_format/stored_text.h"

namespace refhost::settings {

namespace {

bool IsAscii(WideView text)
{
    return std::all_of(text.begin(), text.end(), [](WCHAR ch) { return ch < 0x80u; });
}

}  // namespace

std::optional<std::string> ToCodePage1252(WideView text)
{
    std::string bytes(text.size(), '\0');  // one byte per character in a single-byte code page
    if (!stored_format::EncodeStoredText(text, bytes.data())) {
        return std::nullopt;
    }
    // The way back must give the same text; whatever the conversion did
    // silently (a substitution it did not report) is caught here. ASCII is
    // its own code and converts without the system.
    if (!IsAscii(text) && FromCodePage1252(bytes) != WideString(text)) {
        return std::nullopt;
    }
    return bytes;
}

std::optional<WideString> FromCodePage1252(std::string_view bytes)
{
    WideString text(bytes.size(), WCHAR(0));  // every byte is one character
    if (!stored_format::DecodeStoredText(bytes, text.data())) {
        return std::nullopt;
    }
    return text;
}

}  // namespace refhost::settings

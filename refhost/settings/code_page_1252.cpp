#include "refhost/settings/code_page_1252.h"

#include <algorithm>
#include <climits>

namespace refhost::settings {

namespace {

constexpr UINT kCodePage1252 = 1252;

// Code page 1252 holds the ASCII characters as their own codes, so names and
// values of plain ASCII, nearly all of them, need no system conversion.
template <typename Char>
bool IsAscii(std::basic_string_view<Char> text)
{
    return std::all_of(text.begin(), text.end(), [](Char ch) { return static_cast<unsigned>(ch) < 0x80u; });
}

std::optional<std::string> NarrowExactly(WideView text)
{
    const int length = static_cast<int>(text.size());
    std::string bytes(text.size(), '\0');  // one byte per character in a single-byte code page
    BOOL usedDefault = FALSE;
    const int written = WideCharToMultiByte(kCodePage1252, WC_NO_BEST_FIT_CHARS, text.data(), length, bytes.data(),
                                            length, nullptr, &usedDefault);
    if (written != length || usedDefault) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

std::optional<std::string> ToCodePage1252(WideView text)
{
    if (text.empty()) {
        return std::string();
    }
    if (IsAscii(text)) {
        std::string bytes(text.size(), '\0');
        std::transform(text.begin(), text.end(), bytes.begin(), [](WCHAR ch) { return static_cast<char>(ch); });
        return bytes;
    }
    if (text.size() > INT_MAX) {
        return std::nullopt;
    }
    std::optional<std::string> bytes = NarrowExactly(text);
    // The way back must give the same text; whatever the conversion did
    // silently (a substitution it did not report) is caught here.
    if (!bytes || FromCodePage1252(*bytes) != WideString(text)) {
        return std::nullopt;
    }
    return bytes;
}

std::optional<WideString> FromCodePage1252(std::string_view bytes)
{
    if (bytes.empty()) {
        return WideString();
    }
    if (IsAscii(bytes)) {
        return WideString(bytes.begin(), bytes.end());
    }
    if (bytes.size() > INT_MAX) {
        return std::nullopt;
    }
    const int length = static_cast<int>(bytes.size());
    WideString text(bytes.size(), WCHAR(0));  // every byte is one character
    const int written = MultiByteToWideChar(kCodePage1252, 0, bytes.data(), length, text.data(), length);
    if (written <= 0) {
        return std::nullopt;
    }
    text.resize(static_cast<std::size_t>(written));
    return text;
}

}  // namespace refhost::settings

// Only what is the same on every system; the arguments, the environment and
// the console are in the platform's folder.
#include "tools/common/utf8_text.h"

#include "stored_format/stored_text.h"

#include <limits>
#include <stdexcept>

namespace kmtools {

namespace {

int Length(std::size_t size)
{
    // The Windows conversions take lengths as int. A larger size would turn negative, and -1 tells
    // them to look for a terminating NUL instead.
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw std::length_error("a text too long to convert");
    }
    return static_cast<int>(size);
}

WideString Widened(UINT codePage, std::string_view bytes)
{
    // A length of zero makes the conversion call fail, so empty input is answered before it.
    if (bytes.empty()) {
        return {};
    }
    // The call without a buffer only measures; the second one fills exactly that many units. With
    // an explicit length no terminator is counted, and a failed measurement gives an empty text.
    const int needed = MultiByteToWideChar(codePage, 0, bytes.data(), Length(bytes.size()), nullptr, 0);
    WideString wide(static_cast<std::size_t>(needed > 0 ? needed : 0), WCHAR{0});
    if (needed > 0) {
        MultiByteToWideChar(codePage, 0, bytes.data(), Length(bytes.size()), wide.data(), needed);
    }
    return wide;
}

}  // namespace

std::string ToUtf8(const WCHAR* text)
{
    return text == nullptr ? std::string("(none)") : ToUtf8(WideView(text));
}

std::string ToUtf8(WideView text)
{
    if (text.empty()) {
        return {};
    }
    const int length = Length(text.size());
    const int needed = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(needed > 0 ? needed : 0), '\0');
    if (needed > 0) {
        WideCharToMultiByte(CP_UTF8, 0, text.data(), length, utf8.data(), needed, nullptr, nullptr);
    }
    return utf8;
}

WideString FromUtf8(std::string_view text) { return Widened(CP_UTF8, text); }

std::optional<std::string> ToCodePage1252(WideView text)
{
    // Code page 1252 has one byte for each character it can hold, so the output is sized from the
    // input before encoding.
    std::string bytes(text.size(), '\0');
    if (!stored_format::EncodeStoredText(text, bytes.data())) {
        return std::nullopt;
    }
    return bytes;
}

WideString FromCodePage1252(std::string_view bytes)
{
    WideString text(bytes.size(), WCHAR{0});
    if (!stored_format::DecodeStoredText(bytes, text.data())) {
        return {};
    }
    return text;
}

WideString ToWide(const std::filesystem::path& path)
{
    const std::u16string text = path.u16string();
    return WideString(text.begin(), text.end());
}

std::filesystem::path PathFromUtf8(const std::string& text)
{
    // The detour through char8_t makes the path class read the bytes as UTF-8 instead of the
    // platform's narrow encoding.
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string Utf8Path(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace kmtools

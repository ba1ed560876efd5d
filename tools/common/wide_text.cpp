/*
 * Converts null-terminated wide text and file paths to UTF-8 and back, going through char8_t and
 * char16_t strings so that the path class never applies a narrow code page.
 */
#include "tools/common/wide_text.h"

#include <vector>

namespace kmtools {

std::string ToUtf8(const WCHAR* text)
{
    if (text == nullptr) {
        return "(none)";
    }
    // With length -1 the result counts the terminator, so 1 means an empty text and 0 a failure.
    const int needed = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (needed <= 1) {
        return {};
    }
    std::vector<char> buffer(static_cast<std::size_t>(needed));
    WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer.data(), needed, nullptr, nullptr);
    return std::string(buffer.data());
}

WideString ToWide(const std::filesystem::path& path)
{
    const std::u16string text = path.u16string();
    return WideString(text.begin(), text.end());
}

std::filesystem::path PathFromUtf8(const std::string& text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string Utf8Path(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace kmtools

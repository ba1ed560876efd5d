#include "stored_format/stored_text.h"

#include <algorithm>
#include <climits>
#include <optional>

namespace stored_format {

namespace {

// Code page 1252 holds the ASCII characters as their own codes, so names and
// values of plain ASCII, nearly all of them, need no system conversion: the
// text copied character for character, or false, copying nothing, when it
// holds any other character.
template <typename From, typename To>
bool CopyAscii(std::basic_string_view<From> text, To* out) noexcept
{
    if (!std::all_of(text.begin(), text.end(), [](From ch) { return static_cast<unsigned>(ch) < 0x80u; })) {
        return false;
    }
    std::transform(text.begin(), text.end(), out, [](From ch) { return static_cast<To>(ch); });
    return true;
}

// A text's length as the system's conversions take it, or nothing when it does not fit an int.
std::optional<int> SystemLength(std::size_t size) noexcept
{
    return size <= static_cast<std::size_t>(INT_MAX) ? std::optional(static_cast<int>(size)) : std::nullopt;
}

}  // namespace

bool EncodeStoredText(std::basic_string_view<WCHAR> text, char* bytes) noexcept
{
    if (CopyAscii(text, bytes)) {
        return true;
    }
    const std::optional<int> length = SystemLength(text.size());
    BOOL usedDefault = FALSE;
    return length && WideCharToMultiByte(kStoredCodePage, WC_NO_BEST_FIT_CHARS, text.data(), *length, bytes, *length,
                                         nullptr, &usedDefault) == *length && !usedDefault;
}

bool DecodeStoredText(std::string_view bytes, WCHAR* text) noexcept
{
    if (CopyAscii(bytes, text)) {
        return true;
    }
    const std::optional<int> length = SystemLength(bytes.size());
    return length && MultiByteToWideChar(kStoredCodePage, 0, bytes.data(), *length, text, *length) == *length;
}

bool NarrowName::Assign(const WCHAR* name, std::size_t maxBytes)
{
    m_size = 0;
    if (name == nullptr) {
        return false;
    }
    const std::size_t limit = std::min(maxBytes, kCapacity);
    // Code page 1252 gives one byte per character, so the wide length bounds
    // the converted one, and looking one past the limit is enough to refuse.
    const WCHAR* const end = std::find(name, name + limit + 1, WCHAR(0));
    if (end == name + limit + 1) {
        return false;
    }
    const auto length = static_cast<std::size_t>(end - name);
    if (length == 0) {
        return true;
    }
    if (!EncodeStoredText(std::basic_string_view<WCHAR>(name, length), m_bytes.data())) {
        return false;
    }
    m_size = length;
    return true;
}

bool NarrowName::Append(std::string_view suffix)
{
    if (suffix.size() > kCapacity - m_size) {
        return false;
    }
    std::copy(suffix.begin(), suffix.end(), m_bytes.begin() + static_cast<std::ptrdiff_t>(m_size));
    m_size += suffix.size();
    return true;
}

}  // namespace stored_format

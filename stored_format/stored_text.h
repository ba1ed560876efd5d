// The text of the settings files: single bytes of code page 1252, and the
// texts that a value can hold.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "platform/win32.h"

namespace stored_format {

// The code page of the settings files' bytes; names are converted to it for
// a lookup, and values back from it.
constexpr UINT kStoredCodePage = 1252;

// Converts text to the settings files' bytes, one byte per character into
// bytes (room for text.size() of them), exactly: false when a character has
// no byte of its own in code page 1252 (a best-fit or default character would
// name another entry, or change a text). Allocates nothing.
bool EncodeStoredText(std::basic_string_view<WCHAR> text, char* bytes) noexcept;

// The settings files' bytes as text, one character per byte into text (room
// for bytes.size() of them); false when the system cannot convert them.
// Allocates nothing.
bool DecodeStoredText(std::string_view bytes, WCHAR* text) noexcept;

// What a value text can hold: the one rule that the key map layer (for the
// owner names of global entries) and the settings store (for every text it
// writes) both apply, so that nothing the library accepts is refused when it
// is saved.
//
// A text stands on one line after "NAME=" and is read up to the line's end;
// the profile cache copies a file up to its first NUL. So CR, LF and NUL are
// the characters a text cannot hold. Every other character must also be held
// exactly by code page 1252 (checked by the conversion to the file's bytes).
constexpr bool IsStorableTextChar(WCHAR ch)
{
    return ch != WCHAR('\r') && ch != WCHAR('\n') && ch != WCHAR('\0');
}

constexpr bool HoldsOnlyStorableTextChars(std::basic_string_view<WCHAR> text)
{
    return std::all_of(text.begin(), text.end(), IsStorableTextChar);
}

namespace detail {

// Every forbidden character is ASCII: a mask of the 128 answers for each
// character of the text at once.
template <class Char>
constexpr bool HoldsNoneOf(std::basic_string_view<Char> text, std::string_view forbidden)
{
    std::uint64_t mask[2] = {0, 0};
    for (const char ch : forbidden) {
        const auto code = static_cast<unsigned char>(ch);
        mask[code / 64u] |= std::uint64_t{1} << (code % 64u);
    }
    return std::none_of(text.begin(), text.end(), [&mask](Char ch) {
        const auto code = static_cast<std::make_unsigned_t<Char>>(ch);
        return code < 128u && ((mask[code / 64u] >> (code % 64u)) & 1u) != 0;
    });
}

}  // namespace detail

// The names that the store writes and looks up, so that none can break a
// line, open a section or change the meaning of another line; Char is WCHAR
// for a caller's name, or char for a name read from a file. Code page 1252
// exactness is checked by the conversion to the file's bytes.
//   a section name: not empty; no '[', ']', CR or LF
//   a value name:   not empty; no '[', ']', '=', blank, tab, CR or LF
// A value text (above) stands after "NAME=" to the line's end, so blanks,
// tabs and '=' in it are plain text, also where they look like "NAME=" of
// another value: a value is named only where a line begins.
template <class Char>
constexpr bool IsStorableSectionName(std::basic_string_view<Char> name)
{
    return !name.empty() && detail::HoldsNoneOf(name, "[]\r\n");
}

template <class Char>
constexpr bool IsStorableValueName(std::basic_string_view<Char> name)
{
    return !name.empty() && detail::HoldsNoneOf(name, "[]= \t\r\n");
}

// A name converted to the settings files' code page, held in a fixed work
// buffer so that a read allocates nothing for it.
class NarrowName {
public:
    static constexpr std::size_t kCapacity = 128;

    // Converts name; false, leaving the name empty, when name is null, longer
    // than maxBytes, or holds a character that code page 1252 cannot represent
    // exactly (a best-fit or default character would find a different entry).
    bool Assign(const WCHAR* name, std::size_t maxBytes);

    // Appends ASCII text; false, leaving the name as it was, when it does not fit.
    bool Append(std::string_view suffix);

    std::string_view View() const { return {m_bytes.data(), m_size}; }

private:
    std::array<char, kCapacity> m_bytes{};
    std::size_t m_size = 0;
};

}  // namespace stored_format

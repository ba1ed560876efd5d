// A name of the settings store converted to code page 1252, the encoding of
// the settings files, held in a fixed work buffer so that a read allocates
// nothing for it.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/win32.h"

namespace kmsettings {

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

}  // namespace kmsettings

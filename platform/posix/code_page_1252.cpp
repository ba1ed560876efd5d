/*
 * Maps single characters to and from code page 1252 for the two public functions, which loop over
 * the text and put one unit into the output per unit read. Both directions share one table for
 * bytes 0x80 to 0x9F: decoding indexes it, encoding searches it.
 */
#include "platform/posix/code_page_1252.h"

#include <array>
#include <optional>

namespace kmplatform {
namespace {

constexpr unsigned char kFirstSpecialByte = 0x80;
constexpr unsigned char kLastSpecialByte = 0x9F;

// Bytes 0x80 to 0x9F; every other byte is the character of the same number.
constexpr std::array<WCHAR, 32> kSpecialBytes{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

bool IsSpecialByte(unsigned byte) noexcept
{
    return byte >= kFirstSpecialByte && byte <= kLastSpecialByte;
}

WCHAR CharacterFromCp1252(unsigned char byte) noexcept
{
    return IsSpecialByte(byte) ? kSpecialBytes[byte - kFirstSpecialByte] : static_cast<WCHAR>(byte);
}

std::optional<unsigned char> Cp1252FromCharacter(WCHAR character) noexcept
{
    // Characters 0x80 to 0x9F must go through the table as well: 0x0081 is found at index 1 and
    // gives byte 0x81, but 0x0080 is not in it and has no byte. 0x20AC sits at index 0 and gives
    // 0x80.
    if (character <= 0xFF && !IsSpecialByte(character)) {
        return static_cast<unsigned char>(character);
    }
    for (std::size_t index = 0; index < kSpecialBytes.size(); ++index) {
        if (kSpecialBytes[index] == character) {
            return static_cast<unsigned char>(kFirstSpecialByte + index);
        }
    }
    return std::nullopt;
}

}  // namespace

bool EncodeCp1252(std::basic_string_view<WCHAR> text, OutputBuffer<char>& output, char defaultByte) noexcept
{
    bool usedDefault = false;
    for (const WCHAR character : text) {
        const std::optional<unsigned char> byte = Cp1252FromCharacter(character);
        usedDefault = usedDefault || !byte;
        // Each WCHAR is looked up alone, so a surrogate pair becomes two default bytes.
        output.Put(byte ? static_cast<char>(*byte) : defaultByte);
    }
    return usedDefault;
}

void DecodeCp1252(std::string_view bytes, OutputBuffer<WCHAR>& output) noexcept
{
    for (const char byte : bytes) {
        output.Put(CharacterFromCp1252(static_cast<unsigned char>(byte)));
    }
}

}  // namespace kmplatform
